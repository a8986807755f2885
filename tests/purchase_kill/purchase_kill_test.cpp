// The game is killed with SIGKILL at random moments while a host thread reports purchases and free
// credits, a few hundred times over one data folder. After every start, each call that had returned
// before the kill is booked exactly once; a call still running at the kill is booked once or not at all;
// none is ever booked twice.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "BuildPaths.h"
#include "engine/core/Random.h"

namespace {

using Clock = std::chrono::steady_clock;

// The driver program, with a pipe to its standard input and one from its standard output.
class Driver {
public:
    explicit Driver(const std::string& folder) {
        int in[2];
        int out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
            return;
        }
        m_pid = fork();
        if (m_pid == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            int devNull = open("/dev/null", O_WRONLY);
            dup2(devNull, STDERR_FILENO);
            execl(GRANT_KILL_DRIVER, GRANT_KILL_DRIVER, folder.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        m_in = in[1];
        m_out = out[0];
    }
    ~Driver() {
        kill();
        close(m_in);
        close(m_out);
    }

    bool started() const { return m_pid > 0; }

    // The next line, or nullopt when none came before `deadline` (or the driver ended).
    std::optional<std::string> readLine(Clock::time_point deadline) {
        for (;;) {
            if (size_t end = m_buffer.find('\n'); end != std::string::npos) {
                std::string line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            pollfd fd{m_out, POLLIN, 0};
            if (left.count() < 0 || poll(&fd, 1, static_cast<int>(left.count()) + 1) <= 0) {
                return std::nullopt;
            }
            char chunk[256];
            ssize_t got = read(m_out, chunk, sizeof chunk);
            if (got <= 0) {
                return std::nullopt;
            }
            m_buffer.append(chunk, static_cast<size_t>(got));
        }
    }

    void send(const std::string& command) {
        const std::string line = command + "\n";
        ASSERT_EQ(write(m_in, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    }

    void closeInput() {
        close(m_in);
        m_in = -1;
    }

    void kill() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }

    // The exit code once the driver has ended by itself.
    int wait() {
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    std::string m_buffer;
};

struct Summary {
    unsigned long long credit = 0, coin = 0, power = 0;
};

std::optional<Summary> parseSummary(const std::string& line, const char* word) {
    Summary s;
    unsigned long long xp = 0;
    int level = 0;
    const std::string format = std::string(word) + " xp=%llu,coin=%llu,credit=%llu,level=%d,power=%llu";
    if (std::sscanf(line.c_str(), format.c_str(), &xp, &s.coin, &s.credit, &level, &s.power) != 5) {
        return std::nullopt;
    }
    return s;
}

// The calls made since the last start that was checked, and what they may have booked.
class Ledger {
public:
    // Free credits are sent as powers of four, one per call, so that the credit balance tells exactly how
    // often each call was booked (a digit of 2 would be a call booked twice).
    static constexpr int kMaxFreeCreditCalls = 15;

    enum class Call { FreeCredits, Coins, Powerups };
    struct Made {
        Call call;
        int digit;
        bool returned;
    };

    // The next call in the rotation, or nullopt when the credits' digits are used up.
    std::optional<Call> next() const {
        const Call call = static_cast<Call>(m_made.size() % 3);
        if (call == Call::FreeCredits && freeCreditCalls() >= kMaxFreeCreditCalls) {
            return std::nullopt;
        }
        return call;
    }

    std::string command(Call call) const {
        switch (call) {
            case Call::FreeCredits:
                return "b " + std::to_string(1L << (2 * freeCreditCalls()));
            case Call::Coins:
                return "a 11";  // 3000 coins
            case Call::Powerups:
                return "a 111";  // 15 elite powerups
        }
        return "";
    }

    void sent(Call call) {
        m_made.push_back(Made{call, call == Call::FreeCredits ? freeCreditCalls() : -1, false});
    }
    void returned() { m_made.back().returned = true; }

    // Checks a start's summary against the last checked one and the calls made in between.
    void check(const Summary& now, int run) {
        if (m_base) {
            SCOPED_TRACE("start of run " + std::to_string(run));
            unsigned long long credits = now.credit - m_base->credit;
            int coinsReturned = 0, coinsRunning = 0, powerupsReturned = 0, powerupsRunning = 0;
            for (const Made& made : m_made) {
                if (made.call == Call::FreeCredits) {
                    const unsigned long long digit = (credits >> (2 * made.digit)) & 3u;
                    EXPECT_LE(digit, 1u) << "free credits " << made.digit << " booked twice";
                    if (made.returned) {
                        EXPECT_EQ(digit, 1u) << "free credits " << made.digit << " returned but not booked";
                    }
                    credits &= ~(3ull << (2 * made.digit));
                } else if (made.call == Call::Coins) {
                    (made.returned ? coinsReturned : coinsRunning) += 1;
                } else {
                    (made.returned ? powerupsReturned : powerupsRunning) += 1;
                }
            }
            EXPECT_EQ(credits, 0u) << "credits that no call granted";
            const unsigned long long coins = now.coin - m_base->coin;
            EXPECT_EQ(coins % 3000, 0u);
            EXPECT_GE(coins / 3000, static_cast<unsigned long long>(coinsReturned));
            EXPECT_LE(coins / 3000, static_cast<unsigned long long>(coinsReturned + coinsRunning));
            const unsigned long long powerups = now.power - m_base->power;
            EXPECT_EQ(powerups % 15, 0u) << "an elite pack booked in part";
            EXPECT_GE(powerups / 15, static_cast<unsigned long long>(powerupsReturned));
            EXPECT_LE(powerups / 15, static_cast<unsigned long long>(powerupsReturned + powerupsRunning));
            m_checked += m_made.size();
        }
        m_base = now;
        m_made.clear();
    }

    size_t checkedCalls() const { return m_checked; }

private:
    int freeCreditCalls() const {
        int n = 0;
        for (const Made& made : m_made) {
            n += made.call == Call::FreeCredits ? 1 : 0;
        }
        return n;
    }

    std::optional<Summary> m_base;
    std::vector<Made> m_made;
    size_t m_checked = 0;
};

TEST(PurchaseKillTest, EveryReturnedCallIsBookedExactlyOnceAcrossKills) {
    std::string pattern = (std::filesystem::temp_directory_path() / "bingo-kill-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string folder = pattern;
    engine::Rand48 random(20261224);
    // At least this many runs, and more (up to the cap) until enough kills have landed during a call:
    // how many do depends on the machine's speed and load.
    constexpr int kMinRuns = 300;
    constexpr int kMaxRuns = 1200;
    constexpr int kWantedKillsDuringACall = 20;
    const auto startTimeout = std::chrono::seconds(30);

    Ledger ledger;
    int killedBeforeStart = 0;
    int killedWithACallRunning = 0;
    std::chrono::microseconds startTime{20000};
    // How long a call takes here (a write and a sync of the pending grants file), learnt as runs go.
    double callMicros = 1000;
    int runs = 0;
    for (int& run = runs; run < kMaxRuns && !testing::Test::HasFailure() &&
                          (run < kMinRuns || killedWithACallRunning < kWantedKillsDuringACall);
         ++run) {
        Driver driver(folder);
        ASSERT_TRUE(driver.started());
        const auto spawned = Clock::now();
        if (random.next() % 5 == 0) {
            // Killed during the start itself: while the save opens and the start books what is pending.
            const auto delay = std::chrono::microseconds(random.next() % (startTime.count() + 1));
            std::optional<std::string> line = driver.readLine(spawned + delay);
            driver.kill();
            if (line) {
                auto summary = parseSummary(*line, "started");
                ASSERT_TRUE(summary) << *line;
                ledger.check(*summary, run);
            } else {
                ++killedBeforeStart;
            }
            continue;
        }
        std::optional<std::string> line = driver.readLine(spawned + startTimeout);
        ASSERT_TRUE(line) << "run " << run << " did not start";
        startTime = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - spawned);
        auto summary = parseSummary(*line, "started");
        ASSERT_TRUE(summary) << *line;
        ledger.check(*summary, run);

        // Some calls, each waited for, then one more that the kill may catch at any point.
        const long calls = random.next() % 12;
        for (long i = 0; i < calls; ++i) {
            std::optional<Ledger::Call> call = ledger.next();
            if (!call) {
                break;
            }
            driver.send(ledger.command(*call));
            ledger.sent(*call);
            ASSERT_EQ(driver.readLine(Clock::now() + startTimeout), std::optional<std::string>("begun"));
            const auto begun = Clock::now();
            ASSERT_EQ(driver.readLine(Clock::now() + startTimeout), std::optional<std::string>("ok"));
            callMicros = 0.8 * callMicros +
                         0.2 * std::chrono::duration<double, std::micro>(Clock::now() - begun).count();
            ledger.returned();
        }
        if (std::optional<Ledger::Call> call = ledger.next()) {
            driver.send(ledger.command(*call));
            ledger.sent(*call);
            // From the driver's word that the call began, up to about one call's time (learnt from the
            // calls before): a slow or loaded machine waits longer, so the kill still lands in the call.
            ASSERT_EQ(driver.readLine(Clock::now() + startTimeout), std::optional<std::string>("begun"));
            std::this_thread::sleep_for(
                std::chrono::microseconds(random.next() % (static_cast<long>(1.5 * callMicros) + 1)));
            driver.kill();
            // An "ok" that was written before the kill still counts as returned.
            if (driver.readLine(Clock::now()) == std::optional<std::string>("ok")) {
                ledger.returned();
            } else {
                ++killedWithACallRunning;
            }
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(random.next() % 3000));
            driver.kill();
        }
    }
    // A last start checks the last run, and a run that ends by itself books what it was told.
    {
        Driver driver(folder);
        std::optional<std::string> line = driver.readLine(Clock::now() + startTimeout);
        ASSERT_TRUE(line);
        auto summary = parseSummary(*line, "started");
        ASSERT_TRUE(summary) << *line;
        ledger.check(*summary, runs);
        driver.send("b 1");
        ledger.sent(Ledger::Call::FreeCredits);
        ASSERT_EQ(driver.readLine(Clock::now() + startTimeout), std::optional<std::string>("begun"));
        ASSERT_EQ(driver.readLine(Clock::now() + startTimeout), std::optional<std::string>("ok"));
        ledger.returned();
        driver.closeInput();
        line = driver.readLine(Clock::now() + startTimeout);
        ASSERT_TRUE(line);
        summary = parseSummary(*line, "finished");
        ASSERT_TRUE(summary) << *line;
        ledger.check(*summary, runs + 1);
        EXPECT_EQ(driver.wait(), 0);
    }
    std::filesystem::remove_all(folder);
    std::printf(
        "%d runs: %zu calls checked, %d killed during the start, %d killed with a call running "
        "(a call takes about %.0f us here)\n",
        runs, ledger.checkedCalls(), killedBeforeStart, killedWithACallRunning, callMicros);
    EXPECT_GT(ledger.checkedCalls(), 500u);
    if (killedWithACallRunning < kWantedKillsDuringACall) {
        // Coverage, not correctness: every kill was checked; this machine let fewer land inside a call.
        std::printf("only %d of the %d kills wanted inside a call landed there in %d runs (the cap)\n",
                    killedWithACallRunning, kWantedKillsDuringACall, runs);
    }
}

}  // namespace
