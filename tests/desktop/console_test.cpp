// What the bingo program says on the console and what goes to its diagnostic log: a default run keeps
// the console to the program's own lines and the log in bingo.log (the previous run's in bingo.log.1),
// --verbose prints the log too, and a start with no display says so and fails.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "BuildPaths.h"
#include "SessionLog.h"
#include "engine/services/Log.h"
#include "support/ChildProcess.h"
#include "support/TextLines.h"

using namespace desktoptest;

namespace {

// Lines of the diagnostic log that a start-up always writes, from the game, the bridge and the check.
const char* const kDiagnosticLines[] = {"level:1 xp:0 getCreditForBounes:3", "stage:12 min level:47",
                                        "chest slot:57", "jni:getImei", "configuration received"};

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace

TEST(Console, ADefaultRunPrintsItsOwnLinesAndLogsTheRestToBingoLog) {
    ScopedTempDir work("bingo-console");
    const std::string data = work.path() + "/data";
    const std::string logFile = data + "/bingo.log";
    std::string console;
    ASSERT_EQ(
        runProgram(BINGO_PROGRAM, {"--headless", "--data-dir", data, "--quit-after", "2"}, 240.0, console), 0)
        << console;

    // Only the program's own lines, each under its name: where it keeps things, how it runs, its end.
    const std::vector<std::string> lines = linesOf(console);
    ASSERT_FALSE(lines.empty());
    for (const auto& line : lines)
        EXPECT_EQ(line.rfind("bingo: ", 0), 0u) << "not the program's own line: " << line;
    EXPECT_TRUE(contains(console, "bingo: data folder " + data + ", diagnostic log " + logFile)) << console;
    EXPECT_TRUE(contains(console, "bingo: ending after 2.0 s")) << console;
    EXPECT_LE(lines.size(), 5u) << console;

    const std::string log = readText(logFile);
    for (const char* line : kDiagnosticLines) {
        EXPECT_FALSE(contains(console, line)) << line << " on the console:\n" << console;
        EXPECT_TRUE(contains(log, line)) << line << " not in bingo.log:\n" << log;
    }
    // The log is the whole story: the program's own lines are in it too.
    EXPECT_TRUE(contains(log, "bingo: ending after 2.0 s"));

    // The next run starts a new log and keeps this one as bingo.log.1; --verbose prints the log too.
    std::string verbose;
    ASSERT_EQ(runProgram(BINGO_PROGRAM, {"--headless", "--verbose", "--data-dir", data, "--quit-after", "1"},
                         240.0, verbose),
              0)
        << verbose;
    for (const char* line : kDiagnosticLines)
        EXPECT_TRUE(contains(verbose, line)) << line << " not printed with --verbose:\n" << verbose;
    EXPECT_EQ(readText(logFile + ".1"), log);
    EXPECT_TRUE(contains(readText(logFile), "bingo: ending after 1.0 s"));
    EXPECT_FALSE(contains(readText(logFile), "bingo: ending after 2.0 s"));
}

TEST(Console, ADataFolderThatCannotBeWrittenIsSaidAndTheGameStillRuns) {
    ScopedTempDir work("bingo-console");
    const std::string notAFolder = work.path() + "/file";
    std::ofstream(notAFolder) << "a file where the data folder should be";
    std::string console;
    ASSERT_EQ(runProgram(BINGO_PROGRAM, {"--headless", "--data-dir", notAFolder, "--quit-after", "1"}, 240.0,
                         console),
              0)
        << console;
    EXPECT_TRUE(contains(console, "cannot write the diagnostic log in " + notAFolder)) << console;
    EXPECT_TRUE(contains(console, "progress will not be kept")) << console;
    EXPECT_FALSE(contains(console, "jni:getImei")) << console;
}

TEST(Console, WithoutADisplayTheWindowedProgramSaysSoAndFails) {
    ScopedTempDir work("bingo-console");
    // No X11 or Wayland display, and no driver forced: SDL would fall back to its invisible one.
    const std::map<std::string, std::string> noDisplay = {
        {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}, {"XDG_RUNTIME_DIR", work.path()}};
    std::string console;
    auto code = runProgram(BINGO_PROGRAM, {"--data-dir", work.path() + "/data", "--quit-after", "5"}, 120.0,
                           console, noDisplay);
    ASSERT_TRUE(code.has_value()) << console;
    EXPECT_NE(*code, 0) << console;
    EXPECT_TRUE(contains(console, "no display found")) << console;
    EXPECT_TRUE(contains(console, "--headless")) << console;
    EXPECT_FALSE(contains(console, "bingo: ending after")) << console;
    // What the display libraries said while SDL looked for one is in the log, not on the console.
    EXPECT_FALSE(contains(console, "XDG_RUNTIME_DIR")) << console;
}

TEST(SessionLogFile, TheEngineLogGoesToTheFileUpToItsCap) {
    ScopedTempDir work("bingo-session-log");
    {
        SessionLog log(false);
        ASSERT_TRUE(log.open(work.path(), 400));
        for (int i = 0; i < 100; ++i)
            engine::log("diagnostic line %d", i);
    }
    const std::string text = readText(work.path() + "/bingo.log");
    EXPECT_LE(text.size(), 400u);
    EXPECT_EQ(text.rfind("diagnostic line 0\ndiagnostic line 1\n", 0), 0u) << text;
    EXPECT_TRUE(contains(text, engine::LogFile::capNote())) << text;
}
