// The bingo program in a real window on a virtual X display (Xvfb): it opens its window, a synthetic
// click (xdotool, through the X server like a mouse) reaches the game, and Escape on the start screen
// ends it cleanly.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "BuildPaths.h"
#include "ConfigServer.h"
#include "HttplibListener.h"
#include "support/ChildProcess.h"
#include "support/Picture.h"
#include "support/TestScale.h"

using namespace desktoptest;

namespace {

using Clock = std::chrono::steady_clock;

// Polls `done` until it holds or `seconds` (times BINGO_TEST_SLOWDOWN: a hang guard) pass; no fixed
// sleeps longer than a poll step.
template <typename Done>
bool waitUntil(double seconds, Done done) {
    const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(test_support::guardSeconds(seconds)));
    while (!done()) {
        if (Clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// An Xvfb server on a display number it picks itself (-displayfd), stopped with the object.
class VirtualDisplay {
public:
    bool start(const std::string& xvfb, std::string& error) {
        int fds[2];
        if (pipe(fds) != 0) {
            error = "no pipe";
            return false;
        }
        const bool started = m_server.start(
            xvfb, {"-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x800x24", "-nolisten", "tcp"},
            "", {}, fds[1]);
        close(fds[1]);
        if (!started) {
            close(fds[0]);
            error = "cannot start " + xvfb;
            return false;
        }
        // The server writes its display number once it accepts clients.
        std::string number;
        const auto until = Clock::now() + test_support::guard(std::chrono::seconds(60));
        while (Clock::now() < until && number.find('\n') == std::string::npos) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 200) > 0) {
                char buffer[32];
                ssize_t n = read(fds[0], buffer, sizeof buffer);
                if (n <= 0)
                    break;
                number.append(buffer, static_cast<size_t>(n));
            }
            if (!m_server.running())
                break;
        }
        close(fds[0]);
        while (!number.empty() && (number.back() == '\n' || number.back() == '\r'))
            number.pop_back();
        if (number.empty()) {
            error = "Xvfb did not report a display";
            return false;
        }
        m_display = ":" + number;
        return true;
    }

    const std::string& display() const { return m_display; }

private:
    ChildProcess m_server;
    std::string m_display;
};

// The windowed program's environment on the virtual display.
// - SDL's software renderer: the GL driver of a display without a graphics card (Mesa's software
//   rasteriser) runs threads of its own that a thread checker cannot see into, and costs a slow CI
//   machine much more than the window's few frames need.
// - No leak checker for the windowed program: the system's X11 and D-Bus libraries keep allocations
//   it cannot attribute; leaks of the game's own code are checked by the headless tests. Other
//   sanitizer findings still fail the run.
// - A session bus address that leads nowhere: with none, SDL's D-Bus start launches a bus itself,
//   forking the program while its start-up thread runs; glibc's allocator is safe across such a fork,
//   the sanitizers' is not (the child can wait forever on a lock another thread held at the fork).
std::map<std::string, std::string> windowEnvironment(const std::string& display) {
    std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    asan += std::string(asan.empty() ? "" : ":") + "detect_leaks=0";
    return {{"DISPLAY", display},
            {"SDL_VIDEODRIVER", "x11"},
            {"SDL_RENDER_DRIVER", "software"},
            {"SDL_FRAMEBUFFER_ACCELERATION", "0"},  // nor GL to show the software frames
            {"ALSOFT_DRIVERS", "null"},             // OpenAL Soft plays into nothing: no sound card needed
            {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bingo-test-session-bus"},
            {"ASAN_OPTIONS", asan}};
}

// --quit-after for a windowed program that the test ends itself: only a safety net.
std::string safetyNet() {
    return std::to_string(static_cast<int>(test_support::guardSeconds(280)));
}

}  // namespace

TEST(DesktopWindow, OpensAnswersAClickAndExitsOnEscape) {
    const std::string xvfb = findOnPath("Xvfb");
    const std::string xdotool = findOnPath("xdotool");
    if (xvfb.empty() || xdotool.empty())
        GTEST_SKIP() << "Xvfb or xdotool is not installed (scripts/install-deps installs xvfb and xdotool)";

    VirtualDisplay display;
    std::string error;
    ASSERT_TRUE(display.start(xvfb, error)) << error;
    const std::map<std::string, std::string> x11 = {{"DISPLAY", display.display()}};
    auto xdo = [&](const std::vector<std::string>& args, std::string& out) {
        return runProgram(xdotool, args, 30.0, out, x11);
    };

    // A configuration server that fails every request keeps the game on its start screen with the
    // connection-error dialog, whose "try again" button sends the request once more.
    configserver::ConfigServer server{configserver::makeHttplibListener};
    server.setStatus(503);
    ASSERT_TRUE(server.start(0));

    ScopedTempDir work("bingo-window");
    const std::string console = work.path() + "/console.txt";
    const std::string diagnostics = work.path() + "/data/bingo.log";
    // Both outputs, for a failure's message.
    auto log = [&] { return "console:\n" + readText(console) + "\nbingo.log:\n" + readText(diagnostics); };
    ChildProcess bingo;
    ASSERT_TRUE(bingo.start(BINGO_PROGRAM,
                            {"--data-dir", work.path() + "/data", "--config-url", server.hostUrl(),
                             "--quit-after", safetyNet()},  // a safety net only: the test ends it long before
                            console, windowEnvironment(display.display())));

    // The window appears under its title.
    std::string window;
    ASSERT_TRUE(waitUntil(120.0, [&] {
        std::string out;
        if (xdo({"search", "--name", "^Bingo$"}, out) == 0 && !out.empty())
            window = out.substr(0, out.find('\n'));
        return !window.empty() || !bingo.running();
    }));
    ASSERT_FALSE(window.empty()) << "no window titled Bingo\n" << log();

    // The first request fails and the dialog comes up.
    ASSERT_TRUE(waitUntil(120.0, [&] {
        return readText(diagnostics).find("configuration check failed") != std::string::npos ||
               !bingo.running();
    })) << log();
    ASSERT_TRUE(bingo.running()) << log();
    ASSERT_EQ(server.requestCount(), 1);

    // Click "try again" (design (480, 140): window pixel (480, 500)) until the game sends the request
    // again; the dialog is still growing into place for a moment after it appears.
    bool answered = false;
    for (int attempt = 0; attempt < 20 && !answered && bingo.running(); ++attempt) {
        std::string out;
        xdo({"mousemove", "--window", window, "480", "500", "click", "1"}, out);
        answered = waitUntil(3.0, [&] { return server.requestCount() >= 2; });
    }
    ASSERT_TRUE(answered) << "the click on try again sent no request\n" << log();
    EXPECT_NE(readText(diagnostics).find("desktop: click at 480,500"), std::string::npos) << log();

    // Escape is the back key: on the start screen it ends the game.
    std::optional<int> code;
    for (int attempt = 0; attempt < 6 && !code; ++attempt) {
        std::string out;
        xdo({"mousemove", "--window", window, "480", "320", "key", "Escape"}, out);
        code = bingo.waitFor(10.0);
    }
    ASSERT_TRUE(code.has_value()) << "still running after Escape\n" << log();
    EXPECT_EQ(*code, 0) << log();
    EXPECT_NE(readText(console).find("bingo: ending after"), std::string::npos) << log();
    // The console kept to the program's own lines.
    EXPECT_EQ(readText(console).find("desktop: click at"), std::string::npos) << log();
}

TEST(DesktopWindow, PlaysOnTheEmbeddedServerAndEndsOnAQuitRequest) {
    const std::string xvfb = findOnPath("Xvfb");
    if (xvfb.empty())
        GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps installs xvfb)";
    VirtualDisplay display;
    std::string error;
    ASSERT_TRUE(display.start(xvfb, error)) << error;

    // No configuration address: the program serves its own on loopback and the game moves on from
    // its start screen.
    ScopedTempDir work("bingo-window");
    const std::string console = work.path() + "/console.txt";
    const std::string diagnostics = work.path() + "/data/bingo.log";
    auto log = [&] { return "console:\n" + readText(console) + "\nbingo.log:\n" + readText(diagnostics); };
    ChildProcess bingo;
    ASSERT_TRUE(bingo.start(BINGO_PROGRAM, {"--data-dir", work.path() + "/data", "--quit-after", safetyNet()},
                            console, windowEnvironment(display.display())));
    ASSERT_TRUE(waitUntil(120.0, [&] {
        return readText(diagnostics).find("configuration received") != std::string::npos || !bingo.running();
    })) << log();
    ASSERT_TRUE(bingo.running()) << log();

    // A quit request (what closing the window sends; SDL turns SIGTERM into the same event) ends the
    // game cleanly, and what it saved is on disk.
    ASSERT_EQ(kill(bingo.pid(), SIGTERM), 0);
    auto code = bingo.waitFor(60.0);
    ASSERT_TRUE(code.has_value()) << "still running after the quit request\n" << log();
    EXPECT_EQ(*code, 0) << log();
    EXPECT_NE(readText(console).find("bingo: ending after"), std::string::npos) << log();
    EXPECT_FALSE(std::filesystem::is_empty(work.path() + "/data")) << "nothing saved in the data folder";
}

// --first-frame, the start-up benchmark's probe: one line once the first frame is shown, then the end.
TEST(DesktopWindow, FirstFrameReportsItsPresentAndQuits) {
    const std::string xvfb = findOnPath("Xvfb");
    if (xvfb.empty())
        GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps installs xvfb)";
    VirtualDisplay display;
    std::string error;
    ASSERT_TRUE(display.start(xvfb, error)) << error;
    ScopedTempDir work("bingo-first-frame");
    const std::string console = work.path() + "/console.txt";
    ChildProcess bingo;
    ASSERT_TRUE(bingo.start(BINGO_PROGRAM, {"--data-dir", work.path() + "/data", "--first-frame"}, console,
                            windowEnvironment(display.display())));
    auto code = bingo.waitFor(240.0);
    ASSERT_TRUE(code.has_value()) << "still running after its first frame\n" << readText(console);
    EXPECT_EQ(*code, 0) << readText(console);
    const std::string text = readText(console);
    const auto at = text.find("bingo: first frame presented: first_present_unix_us=");
    ASSERT_NE(at, std::string::npos) << text;
    const auto libraries = text.find(" shared_libraries=", at);
    ASSERT_NE(libraries, std::string::npos) << text;
    // At least the C library, the C++ library and SDL.
    EXPECT_GE(std::atoi(text.c_str() + libraries + 18), 3) << text;
}

// --renderer gles2: the phone's renderer in an ES 2.0 context of the window (Mesa's, on the virtual
// display). The screenshot read back from the window's frame matches the SDL renderer's picture of the
// same frame (--reference-dir) within the tour's tolerance. It is taken two seconds into the game's
// time, which a slow machine reaches only after as many frames: the connection-error dialog has grown
// into place by then (while it grows, its scaled edges fall differently in the two renderers).
TEST(DesktopWindow, DrawsWithTheEs2RendererInAWindow) {
    const std::string xvfb = findOnPath("Xvfb");
    if (xvfb.empty())
        GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps installs xvfb)";
    VirtualDisplay display;
    std::string error;
    ASSERT_TRUE(display.start(xvfb, error)) << error;
    configserver::ConfigServer server{configserver::makeHttplibListener};
    server.setStatus(503);
    ASSERT_TRUE(server.start(0));

    ScopedTempDir work("bingo-window-gles2");
    const std::string log = work.path() + "/bingo.log";
    const std::string shot = work.path() + "/shot.png";
    const std::string reference = work.path() + "/reference";
    auto environment = windowEnvironment(display.display());
    // Mesa's software rasteriser on the program's own thread (its workers are invisible to TSan).
    environment["LP_NUM_THREADS"] = "0";
    ChildProcess bingo;
    ASSERT_TRUE(
        bingo.start(BINGO_PROGRAM,
                    {"--data-dir", work.path() + "/data", "--config-url", server.hostUrl(), "--renderer",
                     "gles2", "--reference-dir", reference, "--screenshot", shot, "--at", "2"},
                    log, environment));
    const auto code = bingo.waitFor(180.0);
    ASSERT_TRUE(code.has_value()) << readText(log);
    if (*code != 0 && readText(log).find("cannot create an OpenGL ES 2.0 context") != std::string::npos)
        GTEST_SKIP() << "no OpenGL ES 2.0 on this X display: " << readText(log);
    ASSERT_EQ(*code, 0) << readText(log);

    Picture gles2, desktop;
    ASSERT_TRUE(gles2.load(shot, &error)) << error;
    ASSERT_TRUE(desktop.load(reference + "/shot.png", &error)) << error;
    ASSERT_EQ(gles2.width(), 960);
    ASSERT_EQ(gles2.height(), 640);
    // The start screen is drawn (not a black window), and drawn as the SDL renderer draws it.
    EXPECT_LT(gles2.share(0, 0, 960, 640, nearBlack), 0.5);
    // A pixel matches when the desktop picture has its colour at most one pixel away: the ES 2.0
    // renderer filters a label's texture where the desktop one samples it, so the rows of anti-aliased
    // text can land a pixel apart.
    EXPECT_LE(missShare(gles2, desktop, 8), 0.01);
}
