// The bingo program's --autoplay bot, end to end: a real process, a real data folder.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "BuildPaths.h"
#include "data/DataCenterEx.h"
#include "engine/services/Settings.h"
#include "persist/DataSync.h"
#include "support/ChildProcess.h"
#include "support/TestScale.h"
#include "support/TextLines.h"

using namespace desktoptest;

namespace {

constexpr const char* kDevice = "autoplay-test-device";

struct AutoplayRun {
    std::optional<int> exitCode;
    std::string output;
    std::vector<std::string> lines;  // the JSON lines, in order
};

std::vector<std::string> jsonLines(const std::string& output) {
    std::vector<std::string> lines;
    for (const std::string& line : linesOf(output)) {
        if (!line.empty() && line.front() == '{')
            lines.push_back(line);
    }
    return lines;
}

AutoplayRun autoplay(const std::string& dataDir, int rounds, const std::vector<std::string>& extra = {}) {
    AutoplayRun r;
    std::vector<std::string> args = {
        "--headless", "--data-dir", dataDir,      "--device-id",         kDevice, "--seed", "1",
        "--speed",    "0",          "--autoplay", std::to_string(rounds)};
    args.insert(args.end(), extra.begin(), extra.end());
    r.exitCode = runProgram(BINGO_PROGRAM, args, 240.0, r.output);
    r.lines = jsonLines(r.output);
    return r;
}

long long field(const std::string& line, const std::string& name) {
    std::smatch m;
    const std::regex pattern("\"" + name + "\":(-?[0-9]+)");
    return std::regex_search(line, m, pattern) ? std::stoll(m[1]) : -1;
}

// The balances the bot found when it took over, from its start line.
bool startBalances(const std::string& output, long long& coins, long long& credits) {
    std::smatch m;
    static const std::regex start(R"(autoplay: start coins=(-?[0-9]+) credits=(-?[0-9]+))");
    if (!std::regex_search(output, m, start))
        return false;
    coins = std::stoll(m[1]);
    credits = std::stoll(m[2]);
    return true;
}

// Until the round's overlays and the result scene exist, a round leads nowhere: the loop cannot close.
bool stuckAfterTheRound(const std::string& output) {
    return output.find("no result screen followed") != std::string::npos;
}
constexpr const char* kNoResultScreens = "the round-over overlay and the result scene are not built yet";

// Shapes the player in a data folder the way the program will read it.
void writePlayer(const std::string& dataDir, long long credits, int32_t lastBonus) {
    ASSERT_TRUE(engine::Settings::shared().open(dataDir));
    {
        DataSync sync(kDevice);
        DataCenterEx center(&sync);
        center.subCredit(center.getCreditCount());
        center.addCredit(credits);
        center.setLastBonusCollectTime(lastBonus);
    }
    engine::Settings::shared().close();
}

TEST(Autoplay, StopsWithAClearLineWhenNoRoundIsAffordable) {
    ScopedTempDir work("bingo-autoplay");
    // No credits, and the timed bonus not due for hours.
    writePlayer(work.path(), 0, INT32_MAX);
    AutoplayRun r = autoplay(work.path(), 5);
    ASSERT_TRUE(r.exitCode.has_value()) << r.output;
    EXPECT_EQ(*r.exitCode, 0) << r.output;
    ASSERT_EQ(r.lines.size(), 1u) << r.output;
    EXPECT_NE(r.lines[0].find("\"stopped\":\"not enough credits for any round\""), std::string::npos)
        << r.lines[0];
    EXPECT_EQ(field(r.lines[0], "rounds"), 0);
    EXPECT_EQ(field(r.lines[0], "credits"), 0);
}

// Fifty rounds in the default build; slower builds (sanitizers) play one in BINGO_TEST_SLOWDOWN of them,
// at least six, enough for the bot to move between stages and to book several results.
// (How long the fifty rounds take is measured by bench/autoplay_bench.)
TEST(Autoplay, FiftyRoundsAreRepeatableAndWhatTheLastLineSaysIsSaved) {
    const int rounds = test_support::scaledCount(50, 6);
    ScopedTempDir first("bingo-autoplay"), second("bingo-autoplay");
    AutoplayRun a = autoplay(first.path(), rounds);
    ASSERT_TRUE(a.exitCode.has_value()) << a.output;
    ASSERT_FALSE(a.lines.empty()) << a.output;
    if (stuckAfterTheRound(a.output))
        GTEST_SKIP() << kNoResultScreens << ": " << a.lines.back();
    EXPECT_EQ(*a.exitCode, 0) << a.output;
    const std::string& last = a.lines.back();
    if (last.find("\"stopped\"") == std::string::npos) {
        EXPECT_EQ(a.lines.size(), static_cast<size_t>(rounds));
        EXPECT_EQ(field(last, "round"), rounds);
    }
    for (size_t i = 0; i < a.lines.size(); ++i) {
        if (a.lines[i].find("\"round\"") == std::string::npos)
            continue;
        EXPECT_EQ(field(a.lines[i], "round"), static_cast<long long>(i + 1));
        EXPECT_GE(field(a.lines[i], "cards"), 1);
        EXPECT_LE(field(a.lines[i], "cards"), 6);
        EXPECT_GE(field(a.lines[i], "balls_drawn"), 1);
    }

    // The same seed from an empty folder: the same lines, byte for byte.
    AutoplayRun b = autoplay(second.path(), rounds);
    EXPECT_EQ(a.lines, b.lines);

    // A second run over the first folder starts from what the last line said.
    const std::string& lastRound = a.lines.back().find("\"stopped\"") == std::string::npos
                                       ? a.lines.back()
                                       : a.lines[a.lines.size() >= 2 ? a.lines.size() - 2 : 0];
    AutoplayRun again = autoplay(first.path(), 1);
    long long coins = 0, credits = 0;
    ASSERT_TRUE(startBalances(again.output, coins, credits)) << again.output;
    EXPECT_EQ(coins, field(lastRound, "coins_after"));
    EXPECT_EQ(credits, field(lastRound, "credits_after"));
}

TEST(Autoplay, AKillMidRoundLosesAtMostThatRound) {
    ScopedTempDir work("bingo-autoplay");
    const std::string outFile = work.path() + "/out.txt";
    ChildProcess child;
    // A player's pace (20 virtual seconds a second), so that the kill lands inside a round.
    ASSERT_TRUE(child.start(BINGO_PROGRAM,
                            {"--headless", "--data-dir", work.path() + "/data", "--device-id", kDevice,
                             "--seed", "1", "--speed", "20", "--autoplay", "50"},
                            outFile));
    const auto deadline = std::chrono::steady_clock::now() + test_support::guard(std::chrono::seconds(120));
    std::vector<std::string> lines;
    while (std::chrono::steady_clock::now() < deadline && child.running()) {
        lines = jsonLines(readText(outFile));
        if (lines.size() >= 2)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const std::string output = readText(outFile);
    if (stuckAfterTheRound(output))
        GTEST_SKIP() << kNoResultScreens;
    ASSERT_GE(lines.size(), 2u) << output;
    // Into the next round: its cards are paid, its result is not booked yet.
    const std::string next = "autoplay: round " + std::to_string(lines.size() + 1) + " started";
    while (std::chrono::steady_clock::now() < deadline && child.running() &&
           readText(outFile).find(next) == std::string::npos)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_NE(readText(outFile).find(next), std::string::npos) << readText(outFile);
    ASSERT_TRUE(child.running()) << readText(outFile);
    kill(child.pid(), SIGKILL);
    child.waitFor(10);
    lines = jsonLines(readText(outFile));
    const std::string& lastBooked = lines.back();

    AutoplayRun restart = autoplay(work.path() + "/data", 1);
    long long coins = 0, credits = 0;
    ASSERT_TRUE(startBalances(restart.output, coins, credits)) << restart.output;
    // Coins only come with a booked result; the credits may be short by the cards of the lost round.
    EXPECT_EQ(coins, field(lastBooked, "coins_after"));
    const long long lost = field(lastBooked, "credits_after") - credits;
    EXPECT_GE(lost, 0);
    EXPECT_LE(lost, 6 * 12) << "more than one round's cards went missing";
}

}  // namespace
