// DesktopPlatform::openDisplay: a display opened ahead of the window is taken over by it, so closing the
// window closes the display however many times it was opened ahead, and a failed opening is reported as
// createWindow reports it.
#include <gtest/gtest.h>

#include <SDL.h>

#include <stdlib.h>

#include <string>

#include "engine/backend/desktop/DesktopPlatform.h"
#include "support/DesktopTestSupport.h"

namespace {

TEST(DisplayHandover, TheWindowTakesOverTheDisplayOpenedAheadAndClosesItWithItself) {
    desktop_test::useHeadlessSdlDrivers();
    for (int openedAhead : {0, 1, 2}) {
        SCOPED_TRACE(openedAhead);
        ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "the display was left open";
        std::string error;
        for (int i = 0; i < openedAhead; ++i) {
            ASSERT_TRUE(engine::DesktopPlatform::openDisplay(&error)) << error;
            EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
        }
        auto platform = engine::DesktopPlatform::createWindow("handover", 320, 200, &error);
        ASSERT_TRUE(platform) << error;
        platform.reset();
        EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    }
}

TEST(DisplayHandover, NoDisplayIsReportedAsTheWindowWouldReportIt) {
    // Not asked for by name, SDL's offscreen driver is no display anyone sees.
    const char* display = getenv("DISPLAY");
    const char* wayland = getenv("WAYLAND_DISPLAY");
    const std::string keptDisplay = display ? display : "";
    const std::string keptWayland = wayland ? wayland : "";
    ::unsetenv("SDL_VIDEODRIVER");
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    std::string opening;
    std::string window;
    const bool opened = engine::DesktopPlatform::openDisplay(&opening);
    const bool made = engine::DesktopPlatform::createWindow("none", 320, 200, &window) != nullptr;
    if (display)
        ::setenv("DISPLAY", keptDisplay.c_str(), 1);
    if (wayland)
        ::setenv("WAYLAND_DISPLAY", keptWayland.c_str(), 1);
    desktop_test::useHeadlessSdlDrivers();
    if (opened || made)
        GTEST_SKIP() << "a display was found without DISPLAY or WAYLAND_DISPLAY";
    EXPECT_EQ(opening, window);
    EXPECT_FALSE(opening.empty());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

}  // namespace
