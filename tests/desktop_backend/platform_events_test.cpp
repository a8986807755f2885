// DesktopPlatform's keys and window events: Escape is the back key, F9 goes to the background and back,
// closing the window ends the director; and a frame can be written to PNG from an offscreen run.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <unistd.h>
#include <cstdio>

#include "engine/backend/desktop/DesktopPlatform.h"
#include "engine/backend/headless/HeadlessHarness.h"
#include "engine/core/Application.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/ui/Sprite.h"
#include "support/DesktopTestSupport.h"
#include "support/OffscreenStage.h"

namespace {

// Counts the background and foreground calls that pumpEvents makes on the application passed to
// it, so a test can tell one switch from a repeated one.
class CountingApp : public engine::Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override { ++toBackground; }
    void applicationWillEnterForeground() override { ++toForeground; }
    int toBackground = 0;
    int toForeground = 0;
};

// Counts the two keys separately, so a test can also see that Escape did not arrive as the menu
// key.
class BackKeyCounter : public engine::KeypadDelegate {
public:
    void keyBackClicked() override { ++back; }
    void keyMenuClicked() override { ++menu; }
    int back = 0;
    int menu = 0;
};

class Taps : public engine::TargetedTouchDelegate {
public:
    bool onTouchBegan(engine::Touch*) override {
        ++count;
        return true;
    }
    int count = 0;
};

// Queues a full press and release. SDL_PushEvent copies the event, so the same struct can be
// changed and pushed again; the key code carries over to the release.
void pushKey(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
}

// Both halves use the same point, so this is a click without movement.
void pushClick(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
    e.type = SDL_MOUSEBUTTONUP;
    e.button.state = SDL_RELEASED;
    SDL_PushEvent(&e);
}

class PlatformEvents : public ::testing::Test {
protected:
    void SetUp() override {
        desktop_test::useHeadlessSdlDrivers();
        std::string error;
        platform = engine::DesktopPlatform::createWindow("events", 960, 640, &error);
        ASSERT_TRUE(platform) << error;
        platform->attachToDirector();
        scene = engine::Scene::create();
        harness.director().runWithScene(scene.get());
        harness.runFrame();
        harness.director().keypadDispatcher().addDelegate(&keys, scene.get());
        harness.director().touchDispatcher().addTargetedDelegate(&taps, 0, true);
    }
    void TearDown() override {
        // The delegates are members declared after the harness and so are destroyed before it;
        // they must be taken off its dispatchers first. GoogleTest runs TearDown even when an
        // ASSERT in SetUp has failed.
        harness.director().keypadDispatcher().removeDelegate(&keys);
        harness.director().touchDispatcher().removeDelegate(&taps);
    }

    // Declared first so that it is destroyed last, after the platform attached to its director and
    // the scene running in it.
    engine::HeadlessHarness harness;
    std::unique_ptr<engine::DesktopPlatform> platform;
    engine::RefPtr<engine::Scene> scene;
    CountingApp app;
    BackKeyCounter keys;
    Taps taps;
};

TEST_F(PlatformEvents, EscapeIsTheBackKey) {
    pushKey(SDLK_ESCAPE);
    EXPECT_TRUE(platform->pumpEvents(&app));
    EXPECT_EQ(keys.back, 1);
    EXPECT_EQ(keys.menu, 0);
}

TEST_F(PlatformEvents, F9GoesToTheBackgroundAndBack) {
    // The press and its release must switch only once: acting on both would bring the game
    // straight back.
    pushKey(SDLK_F9);
    platform->pumpEvents(&app);
    EXPECT_TRUE(platform->inSimulatedBackground());
    EXPECT_TRUE(app.isInBackground());
    EXPECT_EQ(app.toBackground, 1);

    // While away the game gets no taps and no back key, as on a phone.
    pushClick(480, 320);
    pushKey(SDLK_ESCAPE);
    platform->pumpEvents(&app);
    EXPECT_EQ(taps.count, 0);
    EXPECT_EQ(keys.back, 0);

    EXPECT_EQ(std::string(SDL_GetWindowTitle(platform->window())),
              "events (in the background: F9 to return)");

    pushKey(SDLK_F9);
    platform->pumpEvents(&app);
    EXPECT_EQ(std::string(SDL_GetWindowTitle(platform->window())), "events");  // the program's own title back
    EXPECT_FALSE(platform->inSimulatedBackground());
    EXPECT_FALSE(app.isInBackground());
    EXPECT_EQ(app.toForeground, 1);
    pushClick(480, 320);
    platform->pumpEvents(&app);
    // Exactly one: the tap made while away was dropped, not kept for the return, or this would be
    // two.
    EXPECT_EQ(taps.count, 1);
}

TEST_F(PlatformEvents, ClosingTheWindowEndsTheGame) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    // False tells the caller to stop its loop; Escape above leaves the result true.
    EXPECT_FALSE(platform->pumpEvents(&app));
    // The director's end is checked only after it has run another frame.
    harness.runFrame();
    EXPECT_TRUE(harness.director().isEnded());
}

TEST_F(PlatformEvents, AMouseDragIsOneTouch) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;  // moving without a button pressed is no touch
    e.motion.x = 10;
    e.motion.y = 10;
    SDL_PushEvent(&e);
    pushClick(480, 320);
    platform->pumpEvents(&app);
    // Only the press begins a touch; had the bare motion counted as well, this would be two.
    EXPECT_EQ(taps.count, 1);
}

TEST(Screenshot, AnOffscreenFrameIsWrittenAsPng) {
    desktop_test::OffscreenStage stage(480, 320);
    ASSERT_TRUE(stage.ok()) << stage.error();
    auto left = engine::Sprite::createWithTexture(
        desktop_test::twoColourTexture(2, 1, {255, 0, 0, 255}, {0, 0, 255, 255}).get());
    left->setPosition(480, 320);
    // Two texels scaled by 480 and one by 640 cover the whole 960 x 640 design area, with the
    // colours meeting at design x = 480, which is pixel 240 in this half-size frame.
    left->setScaleX(480);
    left->setScaleY(640);
    stage.scene()->addChild(left.get());
    // Draws the scene first, so that there is a frame for writeScreenshot to save.
    stage.frame();

    char path[] = "/tmp/desktop_backend_shot_XXXXXX.png";
    // The 4 is the length of ".png", which mkstemps keeps while it replaces the X's in place, so
    // path must be a writable array. The file now exists and only its name is needed.
    const int fd = ::mkstemps(path, 4);
    ASSERT_GE(fd, 0);
    ::close(fd);
    std::string error;
    ASSERT_TRUE(stage.platform().writeScreenshot(path, &error)) << error;

    SDL_Surface* loaded = IMG_Load(path);
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // The loaded surface may have another pixel layout; RGBA32 puts the bytes in the order r, g,
    // b, a on any machine, as the lambda below reads them.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(rgba->w, 480);
    EXPECT_EQ(rgba->h, 320);
    auto at = [&](int x, int y) {
        // Rows are stepped by pitch because SDL may pad them beyond width * 4 bytes.
        const auto* p = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
        return engine::Color4B{p[0], p[1], p[2], p[3]};
    };
    // The texel centres fall at pixels 120 and 360. Smooth scaling would blend only between them,
    // so columns 100 and 380 hold pure colours either way.
    EXPECT_EQ(at(100, 160), (engine::Color4B{255, 0, 0, 255}));
    EXPECT_EQ(at(380, 160), (engine::Color4B{0, 0, 255, 255}));
    SDL_FreeSurface(rgba);
    std::remove(path);
}

}  // namespace
