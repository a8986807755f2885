/*
 * Starts a separate process that books results into a temporary store, kills it with SIGKILL after
 * a random short delay and reopens the store to check that it holds a whole number of bookings.
 * `Child` owns the process and the pipe from its standard output, the fixture owns the folder, and
 * `bookingsHeld` does the checking. One store goes through all the kills, so the count found in
 * one round is the lower bound for the next. The child has to be reaped before the parent opens
 * the store, and the parent closes it again before the next child starts.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/core/Random.h"
#include "engine/services/Log.h"
#include "engine/services/Settings.h"
#include "persist/DataSync.h"
#include "support/KillRoundResult.h"

namespace {

constexpr int kKills = 300;
// Kills land up to this long after the child reports its store open: its first bookings.
constexpr int kMaxDelayMicroseconds = 4000;

// The child's process; killed and reaped when it goes out of scope.
class Child {
public:
    // A failed pipe or fork leaves m_pid at -1, which started() reports; the constructor itself
    // raises nothing.
    Child(const std::string& folder, bool init) {
        int out[2];
        if (pipe(out) != 0) {
            return;
        }
        m_pid = fork();
        if (m_pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            if (init) {
                execl(SAVE_KILL_CHILD, SAVE_KILL_CHILD, folder.c_str(), "--init",
                      static_cast<char*>(nullptr));
            } else {
                execl(SAVE_KILL_CHILD, SAVE_KILL_CHILD, folder.c_str(), static_cast<char*>(nullptr));
            }
            // Reached only if execl failed. _exit ends the forked copy at once, so it never runs
            // the rest of the test, and 127 is a status the test's check for 0 rejects.
            _exit(127);
        }
        // With the parent's copy of the write end closed, a child that dies early ends the stream,
        // so waitReady fails at once instead of sitting out its timeout.
        close(out[1]);
        m_out = out[0];
    }
    ~Child() {
        // After an explicit wait() m_pid is -1, so no signal goes to a process number the system
        // may have given away again.
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            wait();
        }
        if (m_out >= 0) {
            close(m_out);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return m_pid > 0; }
    // Whether the child said its store is open within `seconds`.
    bool waitReady(int seconds) {
        pollfd fd{m_out, POLLIN, 0};
        char byte = 0;
        // poll also returns 1 when the child has gone; read then gives 0 bytes, and the answer is
        // false.
        return poll(&fd, 1, seconds * 1000) == 1 && read(m_out, &byte, 1) == 1 && byte == 'R';
    }
    void killNow() { kill(m_pid, SIGKILL); }
    // The child's exit status as waitpid gives it.
    int wait() {
        int status = 0;
        if (m_pid > 0) {
            waitpid(m_pid, &status, 0);
            // Forgetting the process makes a second wait() return 0 without blocking.
            m_pid = -1;
        }
        return status;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
};

class KillDuringBookingTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "bingo-kill-XXXXXX").string();
        // mkdtemp writes the real name over the X's in place, so the pattern is the folder's path
        // only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        engine::setLogSink([](const std::string&) {});
    }
    void TearDown() override {
        engine::setLogSink(nullptr);
        std::filesystem::remove_all(m_folder);
    }

    // Reopens the store as the next launch would and checks it holds whole bookings only; returns how
    // many.
    int64_t bookingsHeld() {
        EXPECT_TRUE(engine::Settings::shared().open(m_folder));
        DataSync sync(KillRoundResult::kIdentifier);
        const ProfileInfo profile = sync.getCommBase();
        const PowerupsInfo powerups = sync.getCommPowerupsInfo();
        const CollectionInfo collections = sync.getCommCollectionInfo();
        engine::Settings::shared().close();

        // Each booking gives exactly 1 XP, so the XP is the count that the other records are
        // measured against. With 3 XP the profile must be {3, 821, 50} and the powerups must sum
        // to 27.
        const int64_t bookings = profile.m_xp;
        const KillRoundResult::Expected expected = KillRoundResult::afterBookings(bookings);
        EXPECT_EQ(profile, expected.profile) << "a part of a booking after " << bookings;
        const int64_t total = powerups.powerup_xp + powerups.powerup_coin + powerups.powerup_credit +
                              powerups.powerup_chest + powerups.powerup_payout2 + powerups.powerup_free1 +
                              powerups.powerup_free2 + powerups.powerup_free3 + powerups.powerup_free4 +
                              powerups.powerup_instantwin + powerups.powerup_timer;
        EXPECT_EQ(total, expected.powerups) << "powerups after " << bookings;
        for (int index = 0; index < KillRoundResult::kDistinctItems; ++index) {
            // Booking k adds item k % 120, so 3 bookings own items 0, 1 and 2 and no others; from
            // 120 on, every index is owned.
            EXPECT_EQ(KillRoundResult::owns(collections, index), index < bookings)
                << "item " << index << " after " << bookings;
        }
        return bookings;
    }

    std::string m_folder;
};

TEST_F(KillDuringBookingTest, AKilledBookingLeavesAllOrNoneOfTheResult) {
    {
        Child init(m_folder, true);
        ASSERT_TRUE(init.started());
        const int status = init.wait();
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    ASSERT_EQ(bookingsHeld(), 0);

    // The fixed seed repeats the same delays on each run, though where a kill lands still depends
    // on the machine's timing.
    engine::Rand48 random(20261224);
    int64_t held = 0;
    int killedWhileBooking = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    for (int kill = 0; kill < kKills && std::chrono::steady_clock::now() < deadline; ++kill) {
        Child child(m_folder, false);
        ASSERT_TRUE(child.started());
        ASSERT_TRUE(child.waitReady(20)) << "kill " << kill;
        std::this_thread::sleep_for(std::chrono::microseconds(random.next() % kMaxDelayMicroseconds));
        child.killNow();
        const int status = child.wait();
        killedWhileBooking += WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL ? 1 : 0;
        const int64_t now = bookingsHeld();
        // The checks in bookingsHeld do not stop the test by themselves; this ends it at the first
        // broken store, before another child writes over the evidence.
        ASSERT_FALSE(HasFailure()) << "after kill " << kill;
        EXPECT_GE(now, held) << "a booked result was lost";
        held = now;
    }
    // A child that ended by itself does not count. At least 150 must have died by the signal, so a
    // loop cut short by its deadline before that fails too.
    EXPECT_GE(killedWhileBooking, kKills / 2);
    EXPECT_GT(held, 0) << "no booking ever completed: the kills all came too early to test anything";
    std::printf("[ kills ] %d kills, %lld whole bookings held at the end\n", killedWhileBooking,
                static_cast<long long>(held));
}

}  // namespace
