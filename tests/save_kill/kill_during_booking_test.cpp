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

#include "BuildPaths.h"
#include "engine/core/Random.h"
#include "engine/services/Log.h"
#include "engine/services/Settings.h"
#include "persist/DataSync.h"
#include "support/KillRoundResult.h"

namespace {

constexpr int kKills = 300;
// Kills aimed into a booking: the run goes on past kKills until this many landed inside one (the
// child's last word was "B"), up to kMaxKills; a run that cannot land them says so instead of failing.
constexpr int kWantedInsideBooking = 150;
constexpr int kMaxKills = 1200;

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
        return poll(&fd, 1, seconds * 1000) == 1 && read(m_out, &byte, 1) == 1 && byte == 'R';
    }
    // Reads the child's report until its `count`-th "B" (a booking has begun); false when the child ends
    // or says nothing for `seconds`.
    bool waitBookingBegun(int count, int seconds) {
        for (int seen = 0; seen < count;) {
            char byte = 0;
            if (!readByte(seconds, byte)) {
                return false;
            }
            seen += byte == 'B' ? 1 : 0;
        }
        return true;
    }
    // After the kill: whether the child's last word was "B", a booking begun and not returned.
    bool diedInsideABooking() {
        char last = 0;
        char byte = 0;
        while (readByte(0, byte)) {
            last = byte;
        }
        return last == 'B';
    }
    void killNow() { kill(m_pid, SIGKILL); }
    // The child's exit status as waitpid gives it.
    int wait() {
        int status = 0;
        if (m_pid > 0) {
            waitpid(m_pid, &status, 0);
            m_pid = -1;
        }
        return status;
    }

private:
    bool readByte(int seconds, char& byte) {
        pollfd fd{m_out, POLLIN, 0};
        return poll(&fd, 1, seconds * 1000) == 1 && read(m_out, &byte, 1) == 1;
    }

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

    engine::Rand48 random(20261224);
    int64_t held = 0;
    int kills = 0;
    int insideBooking = 0;
    // How long a booking takes here, learnt from the kills so far: a slow machine (an emulator, a loaded
    // core) waits longer before its kill, so kills still land inside the writes.
    double bookingMicros = 200;
    // Only a guard against a hang; the kill count, not the time, ends a normal run.
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    for (; kills < kMaxKills && (kills < kKills || insideBooking < kWantedInsideBooking); ++kills) {
        if (std::chrono::steady_clock::now() > guard) {
            std::printf("[ kills ] stopped by the time guard after %d kills\n", kills);
            break;
        }
        Child child(m_folder, false);
        ASSERT_TRUE(child.started());
        ASSERT_TRUE(child.waitReady(20)) << "kill " << kills;
        // The first booking is left to finish: the kill comes during booking 2 to 4, up to one
        // booking's time after it began.
        const int booking = 2 + static_cast<int>(random.next() % 3);
        ASSERT_TRUE(child.waitBookingBegun(1, 20)) << "kill " << kills;
        const auto firstBegun = std::chrono::steady_clock::now();
        ASSERT_TRUE(child.waitBookingBegun(booking - 1, 20)) << "kill " << kills;
        const double perBooking =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - firstBegun).count() /
            (booking - 1);
        bookingMicros = 0.8 * bookingMicros + 0.2 * perBooking;
        std::this_thread::sleep_for(
            std::chrono::microseconds(random.next() % (static_cast<long>(bookingMicros) + 1)));
        child.killNow();
        child.wait();
        insideBooking += child.diedInsideABooking() ? 1 : 0;
        const int64_t now = bookingsHeld();
        ASSERT_FALSE(HasFailure()) << "after kill " << kills;
        EXPECT_GE(now, held) << "a booked result was lost";
        held = now;
    }
    EXPECT_GE(kills, kKills);
    // Each kill came after a booking had returned: every one of them is held.
    EXPECT_GE(held, kills);
    std::printf(
        "[ kills ] %d kills, %d inside a booking (a booking takes about %.0f us here), %lld whole "
        "bookings held at the end\n",
        kills, insideBooking, bookingMicros, static_cast<long long>(held));
    if (insideBooking < kWantedInsideBooking) {
        std::printf(
            "[ kills ] only %d of the %d kills wanted inside a booking landed there on this machine\n",
            insideBooking, kWantedInsideBooking);
    }
}

}  // namespace
