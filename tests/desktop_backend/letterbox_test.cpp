// Show-all letterboxing at any frame size: what is drawn where, and touches mapped back into design points.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/backend/desktop/DesktopPlatform.h"
#include "engine/backend/headless/HeadlessHarness.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/ui/Sprite.h"
#include "support/DesktopTestSupport.h"
#include "support/OffscreenStage.h"

using desktop_test::describe;
using desktop_test::near;
using desktop_test::pixelAt;
using engine::Color4B;

namespace {

// Frame sizes with the design area's place in them worked out by hand.
struct LetterboxCase {
    // Becomes the last part of the test's name, so each must be unique and hold only letters,
    // digits and underscores.
    const char* name;
    int width, height;
    float left, top, scale;  // the design area's top-left corner in pixels, pixels per point
};

const LetterboxCase kLetterboxCases[] = {
    {"design_size", 960, 640, 0, 0, 1},
    {"wider", 1200, 640, 120, 0, 1},
    {"taller", 960, 800, 0, 80, 1},
    {"half", 480, 320, 0, 0, 0.5f},
    {"small_square", 480, 480, 0, 80, 0.5f},
    {"large_tall", 1440, 1280, 0, 160, 1.5f},
    {"odd_size", 1001, 599, 51.25f, 0, 599.0f / 640.0f},
};

class LetterboxDrawing : public ::testing::TestWithParam<LetterboxCase> {};

TEST_P(LetterboxDrawing, WhatIsNotABackgroundStaysInsideTheDesignArea) {
    const LetterboxCase& c = GetParam();
    desktop_test::OffscreenStage stage(c.width, c.height);
    ASSERT_TRUE(stage.ok()) << stage.error();
    // Sprites far wider (and far taller) than the design area, each covering only a band of it: the
    // letterbox must cut them. Only a quad covering the whole design area is carried into the margins.
    auto wide =
        engine::Sprite::createWithTexture(desktop_test::solidTexture(1, 1, {255, 255, 255, 255}).get());
    wide->setPosition(480, 320);
    wide->setScaleX(3000);
    wide->setScaleY(200);
    stage.scene()->addChild(wide.get());
    auto tall =
        engine::Sprite::createWithTexture(desktop_test::solidTexture(1, 1, {255, 255, 255, 255}).get());
    tall->setPosition(480, 320);
    tall->setScaleX(200);
    tall->setScaleY(3000);
    stage.scene()->addChild(tall.get());
    const std::vector<uint8_t>& rgba = stage.frame();
    ASSERT_EQ(stage.width(), c.width);
    ASSERT_EQ(stage.height(), c.height);

    const float w = 960 * c.scale, h = 640 * c.scale;
    const int midX = int(c.left + w / 2), midY = int(c.top + h / 2);
    const Color4B white{255, 255, 255, 255};
    EXPECT_TRUE(near(pixelAt(rgba, c.width, midX, midY), white, 0));
    // Just inside the design area's edges.
    EXPECT_TRUE(near(pixelAt(rgba, c.width, int(c.left) + 1, midY), white, 0));
    EXPECT_TRUE(near(pixelAt(rgba, c.width, int(c.left + w) - 2, midY), white, 0));
    EXPECT_TRUE(near(pixelAt(rgba, c.width, midX, int(c.top) + 1), white, 0));
    EXPECT_TRUE(near(pixelAt(rgba, c.width, midX, int(c.top + h) - 2), white, 0));
    // The bars, where there are any.
    const Color4B black{0, 0, 0, 255};
    if (c.left >= 2) {
        EXPECT_TRUE(near(pixelAt(rgba, c.width, int(c.left) - 2, midY), black, 0));
        EXPECT_TRUE(near(pixelAt(rgba, c.width, int(c.left + w) + 2, midY), black, 0));
    }
    if (c.top >= 2) {
        EXPECT_TRUE(near(pixelAt(rgba, c.width, midX, int(c.top) - 2), black, 0));
        EXPECT_TRUE(near(pixelAt(rgba, c.width, midX, int(c.top + h) + 2), black, 0));
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, LetterboxDrawing, ::testing::ValuesIn(kLetterboxCases),
                         [](const ::testing::TestParamInfo<LetterboxCase>& info) {
                             return std::string(info.param.name);
                         });

// Records where touches land, in design points.
class TouchRecorder : public engine::TargetedTouchDelegate {
public:
    bool onTouchBegan(engine::Touch* touch) override {
        began.push_back(touch->location);
        // Takes the touch, since the test expects its end to arrive here too.
        return true;
    }
    void onTouchEnded(engine::Touch* touch) override { ended.push_back(touch->location); }
    std::vector<engine::Vec2> began, ended;
};

// Queues one half of a click, press or release by type, in window pixels with y counted from the
// top. It takes effect only when pumpEvents reads the queue.
void pushClick(int x, int y, Uint32 type) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

class LetterboxTouches : public ::testing::TestWithParam<LetterboxCase> {};

// The window starts at the design size and is resized, as a player drags its corner.
TEST_P(LetterboxTouches, AClickLandsOnTheDesignPointUnderIt) {
    const LetterboxCase& c = GetParam();
    // Comes before the window is made, because SDL picks its video driver when it initialises.
    desktop_test::useHeadlessSdlDrivers();
    engine::HeadlessHarness harness;
    std::string error;
    auto platform = engine::DesktopPlatform::createWindow("letterbox", 960, 640, &error);
    ASSERT_TRUE(platform) << error;
    platform->attachToDirector();
    auto scene = engine::Scene::create();
    harness.director().runWithScene(scene.get());
    harness.runFrame();
    TouchRecorder recorder;
    harness.director().touchDispatcher().addTargetedDelegate(&recorder, 0, true);

    SDL_SetWindowSize(platform->window(), c.width, c.height);
    // The new size arrives as a queued window event; until it is pumped, clicks would be mapped
    // with the old 960 x 640 frame.
    platform->pumpEvents(nullptr);
    ASSERT_EQ(harness.director().frameSize(), engine::Size(float(c.width), float(c.height)));

    // None of these points has y = 320, so a mapping that forgot to flip y would miss all of them.
    for (engine::Vec2 design : {engine::Vec2{100, 200}, engine::Vec2{900, 600}, engine::Vec2{480, 20}}) {
        const int x = int(std::lround(c.left + design.x * c.scale));
        // Design y grows upwards and window y downwards. At 480 x 320, design (900, 600) is pixel
        // (450, 20).
        const int y = int(std::lround(c.top + (640 - design.y) * c.scale));
        recorder.began.clear();
        recorder.ended.clear();
        pushClick(x, y, SDL_MOUSEBUTTONDOWN);
        pushClick(x, y, SDL_MOUSEBUTTONUP);
        platform->pumpEvents(nullptr);
        ASSERT_EQ(recorder.began.size(), 1u);
        ASSERT_EQ(recorder.ended.size(), 1u);
        // Within one window pixel.
        const float slack = 1.0f / c.scale;
        // Rounding to a whole pixel moves the click by up to half a pixel. At scale 0.5 that is
        // one point, and slack is two.
        EXPECT_NEAR(recorder.began[0].x, design.x, slack) << x << "," << y;
        EXPECT_NEAR(recorder.began[0].y, design.y, slack) << x << "," << y;
        EXPECT_NEAR(recorder.ended[0].x, design.x, slack);
        EXPECT_NEAR(recorder.ended[0].y, design.y, slack);
    }
    // The dispatcher was given the recorder's address, and the recorder is destroyed before the
    // harness.
    harness.director().touchDispatcher().removeDelegate(&recorder);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LetterboxTouches, ::testing::ValuesIn(kLetterboxCases),
                         [](const ::testing::TestParamInfo<LetterboxCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
