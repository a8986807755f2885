// The bingo program's command line and the screenshot tour's route.

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <set>

#include "BuildPaths.h"
#include "DesktopOptions.h"
#include "ScreenshotTour.h"
#include "support/ChildProcess.h"

using namespace desktoptest;

// Four separate command lines, because some flags only go together: --screenshot needs --at, and
// --reference-dir needs --renderer gles2. The last one passes no arguments and so pins the
// defaults.
TEST(DesktopOptions, ReadsEveryFlag) {
    auto r = parseDesktopOptions(
        {"--headless",   "--verbose",  "--data-dir",   "/tmp/d",
         "--device-id",  "abc",        "--config-url", "http://127.0.0.1:8080/bingo/android.conf",
         "--assets",     "/tmp/a",     "--seed",       "-5",
         "--speed",      "0",          "--quit-after", "12.5",
         "--screenshot", "/tmp/s.png", "--at",         "3",
         "--size",       "1200x800"});
    // An ASSERT, so the options are compared only when the parse reported no error.
    ASSERT_EQ(r.error, "");
    const DesktopOptions& o = r.options;
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.verbose);
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.deviceId, "abc");
    EXPECT_EQ(o.configUrl, "http://127.0.0.1:8080/bingo/android.conf");
    EXPECT_EQ(o.assetDir, "/tmp/a");
    // A value may start with a dash: "-5" is taken as the seed, not as another option.
    EXPECT_EQ(o.seed, -5);
    // Zero is the lowest speed accepted; the refusals below include -1 and nan.
    EXPECT_EQ(o.speed, 0.0);
    EXPECT_EQ(o.quitAfter, 12.5);
    EXPECT_EQ(o.screenshot, "/tmp/s.png");
    EXPECT_EQ(o.screenshotAt, 3.0);
    EXPECT_EQ(o.width, 1200);
    EXPECT_EQ(o.height, 800);

    auto tour = parseDesktopOptions({"--screenshot-tour", "/tmp/t", "--autoplay", "3"});
    ASSERT_EQ(tour.error, "");
    EXPECT_EQ(tour.options.tourDir, "/tmp/t");
    EXPECT_EQ(tour.options.autoplayRounds, 3);

    auto gles2 = parseDesktopOptions({"--renderer", "gles2", "--reference-dir", "/tmp/r"});
    ASSERT_EQ(gles2.error, "");
    EXPECT_EQ(gles2.options.renderer, "gles2");
    EXPECT_EQ(gles2.options.referenceDir, "/tmp/r");

    auto none = parseDesktopOptions({});
    ASSERT_EQ(none.error, "");
    EXPECT_FALSE(none.options.headless);          // no arguments: the window
    EXPECT_FALSE(none.options.verbose);           // and a quiet console
    EXPECT_TRUE(none.options.configUrl.empty());  // and the embedded configuration server
    EXPECT_EQ(none.options.width, 960);
    EXPECT_EQ(none.options.height, 640);
    EXPECT_EQ(none.options.renderer, "sdl");  // today's renderer unless asked
}

// Each reason is only a part of the expected message, so the wording around it can change without
// breaking the test.
TEST(DesktopOptions, RefusesBadCommandLinesWithAReason) {
    struct Case {
        std::vector<std::string> args;
        const char* reason;
    };
    // Several cases are well formed but out of range: the row of nines does not fit in 64 bits,
    // and 10x10 and 100000x640 have the right shape but not an accepted size. The nan case needs
    // its own check in the parser, since a comparison such as nan < 0 is false.
    const Case cases[] = {
        {{"--frobnicate"}, "unknown option"},
        {{"--data-dir"}, "needs a value"},
        {{"--seed", "12abc"}, "whole number"},
        {{"--seed", "99999999999999999999999"}, "whole number"},
        {{"--speed", "-1"}, "--speed"},
        {{"--speed", "nan"}, "--speed"},
        {{"--quit-after", "soon"}, "seconds"},
        {{"--quit-after", "-3"}, "seconds"},
        {{"--screenshot", "/tmp/s.png"}, "--at"},
        {{"--at", "2"}, "--screenshot"},
        {{"--config-url", "ftp://example.org"}, "http"},
        {{"--config-url", "http://"}, "http"},
        {{"--autoplay", "0"}, "rounds"},
        {{"--size", "960"}, "WIDTHxHEIGHT"},
        {{"--size", "10x10"}, "WIDTHxHEIGHT"},
        {{"--size", "100000x640"}, "WIDTHxHEIGHT"},
        {{"--renderer", "vulkan"}, "sdl or gles2"},
        {{"--renderer"}, "needs a value"},
        {{"--reference-dir", "/tmp/r"}, "--renderer gles2"},
        {{"--renderer", "sdl", "--reference-dir", "/tmp/r"}, "--renderer gles2"},
        {{"--first-frame", "--headless"}, "needs a window"},
    };
    for (const auto& c : cases) {
        auto r = parseDesktopOptions(c.args);
        // A command line accepted by mistake fails here too: its error is empty, so the reason is
        // not found in it.
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << c.args[0] << ": '" << r.error << "'";
    }
}

TEST(DesktopOptions, ConfigurationHostFromAnAddress) {
    struct Case {
        const char* url;
        const char* host;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080"},
        {"http://127.0.0.1:8080/bingo/android.conf", "http://127.0.0.1:8080"},
        {"https://config.example.org/bingo/android.conf", "https://config.example.org"},
        {"config.example.org", ""},
        {"http://h:1//", "http://h:1"},
        {"http://", ""},
        {"http:///", ""},
        {"http:///bingo/android.conf", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(configHostFromUrl(c.url), c.host) << c.url;
}

// The environment belongs to the whole process, so both variables are put back at the end. The
// checks are EXPECTs because a failing ASSERT would return before that.
TEST(DesktopOptions, DataFolderFollowsTheXdgRules) {
    const char* savedXdg = std::getenv("XDG_DATA_HOME");
    const char* savedHome = std::getenv("HOME");
    // Copied before the first setenv, which may invalidate the text getenv pointed to. Afterwards
    // the two pointers are only tested for null.
    const std::string xdg = savedXdg ? savedXdg : "", home = savedHome ? savedHome : "";
    setenv("XDG_DATA_HOME", "/srv/data", 1);
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(defaultDataDir(), "/srv/data/bingo");
    setenv("XDG_DATA_HOME", "relative/ignored", 1);  // the rules allow absolute paths only
    EXPECT_EQ(defaultDataDir(), "/home/player/.local/share/bingo");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(defaultDataDir(), "/home/player/.local/share/bingo");
    // With neither variable set, the folder is a relative path, so it depends on the directory the
    // program is started in.
    unsetenv("HOME");
    EXPECT_EQ(defaultDataDir(), "bingo-data");
    // A variable that was not set is removed again rather than set to an empty string.
    savedXdg ? setenv("XDG_DATA_HOME", xdg.c_str(), 1) : unsetenv("XDG_DATA_HOME");
    savedHome ? setenv("HOME", home.c_str(), 1) : unsetenv("HOME");
}

TEST(DesktopOptions, TheProgramExplainsItselfAndRefusesNonsense) {
    std::string output;
    ASSERT_EQ(runProgram(BINGO_PROGRAM, {"--help"}, 60.0, output), 0) << output;
    for (const char* flag :
         {"--headless", "--verbose", "--data-dir", "--device-id", "--config-url", "--seed", "--speed",
          "--quit-after", "--screenshot", "--at", "--screenshot-tour", "--autoplay", "--help"})
        EXPECT_NE(output.find(flag), std::string::npos) << flag;
    // A refused command line exits with 2, which sets it apart from the 0 of --help.
    EXPECT_EQ(runProgram(BINGO_PROGRAM, {"--speed", "fast"}, 60.0, output), 2);
    EXPECT_NE(output.find("--speed needs a number"), std::string::npos) << output;
}

TEST(ScreenshotTourRoute, PicturesHaveDistinctNamesInPlayingOrder) {
    std::set<std::string> names;
    int last = 0;
    static const std::regex numbered(R"(^(\d\d)-[a-z0-9-]+$)");
    for (const auto& stop : screenshotTourRoute()) {
        EXPECT_TRUE(names.insert(stop.name).second) << "two stops named " << stop.name;
        // Stops without a picture need a unique name too, but neither a number nor a point on the
        // screen.
        if (!stop.capture)
            continue;
        std::smatch m;
        // An ASSERT, because without a match m[1] is empty and std::stoi would throw.
        ASSERT_TRUE(std::regex_match(stop.name, m, numbered)) << stop.name;
        const int n = std::stoi(m[1]);
        // Numbers start at 01 and leave no gap, so adding or removing a pictured stop means
        // renumbering those after it.
        EXPECT_EQ(n, last + 1) << stop.name;
        last = n;
        EXPECT_GE(stop.point.x, 0.f);
        EXPECT_LE(stop.point.x, 960.f);
        EXPECT_GE(stop.point.y, 0.f);
        EXPECT_LE(stop.point.y, 640.f);
    }
    // The last number is also the count of pictures; without this check an empty route would pass
    // the loop.
    EXPECT_GT(last, 2);
}

TEST(ScreenshotTourRoute, FrameDifferenceCountsChangedPixels) {
    // Two equal frames of 100 pixels, four bytes each.
    std::vector<uint8_t> a(4 * 100, 10), b = a;
    EXPECT_EQ(frameDifference(a, b), 0.0);
    for (int i = 0; i < 25; ++i)
        b[static_cast<size_t>(i) * 4] = 200;  // a quarter of the pixels turn red
    // 25 of 100 pixels differ, giving 0.25, although only one byte of each changed; counting bytes
    // would give 25 / 400.
    EXPECT_DOUBLE_EQ(frameDifference(a, b), 0.25);
    b = a;
    b[0] = 20;  // a small shift is noise, not a change
    EXPECT_EQ(frameDifference(a, b), 0.0);
    EXPECT_EQ(frameDifference(a, std::vector<uint8_t>(8, 0)), 1.0);  // different sizes
    // Two empty frames count as wholly different, so having no picture is not mistaken for an
    // unchanged one.
    EXPECT_EQ(frameDifference({}, {}), 1.0);
}
