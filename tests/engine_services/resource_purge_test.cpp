// What the engine releases when a scene has gone or the app goes to the background: pictures, sprite
// sheets and decoded sounds no screen holds any more go; whatever the running scene holds stays; a
// released resource comes back the next time it is asked for, the same as before.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/backend/headless/HeadlessHarness.h"
#include "engine/core/Application.h"
#include "engine/core/Scene.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/FileUtils.h"
#include "engine/services/TextureCache.h"
#include "engine/ui/ResourcePurge.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteFrameCache.h"
#include "support/LogCapture.h"
#include "support/PngFile.h"
#include "support/TempFolder.h"
#include "support/TestColours.h"

using namespace engine;

namespace {

using test_support::kBlue;
using test_support::kRed;

// Runs small scenes over generated pictures and reads the outcome from cache lookups and recorded
// audio events. Purges come from purgeUnusedResources, from frames run after a scene change, or
// from the harness entering the background. A scene change ages what is unused, while the
// background releases it whatever its age. A sprite or scene still referenced by a test keeps its
// texture in use, so tests drop their own references where a release is expected. The caches and
// file lookup are shared between tests, and the fixture resets them.
const Color4B kGreen{0, 200, 0, 255};

// One 16 x 8 frame "star.png" on the sheet's 32 x 16 picture.
const char* kSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>frames</key><dict>
    <key>star.png</key><dict>
      <key>frame</key><string>{{16,8},{16,8}}</string>
      <key>offset</key><string>{0,0}</string>
      <key>rotated</key><false/>
      <key>sourceColorRect</key><string>{{0,0},{16,8}}</string>
      <key>sourceSize</key><string>{16,8}</string>
    </dict>
  </dict>
  <key>metadata</key><dict>
    <key>format</key><integer>2</integer>
    <key>textureFileName</key><string>sheet.png</string>
  </dict>
</dict></plist>)";

// Its background handlers do nothing, so whatever is released on entering the background is not
// the app's doing.
struct NoopApp : Application {
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

class ResourcePurgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(assets.file("pics"));
        test_support::writeSolidPng(assets.file("pics/stage.png"), 24, 12, kGreen, kRed);
        test_support::writeSolidPng(assets.file("pics/lobby.png"), 10, 10, kRed, kGreen);
        test_support::writeSolidPng(assets.file("pics/sheet.png"), 32, 16, kGreen, kRed);
        test_support::writeWholeFile(assets.file("pics/sheet.plist"), kSheet);
        // Read before the resource root moves to the temp folder, so that TearDown can put back
        // the paths in use before the test.
        savedPaths = FileUtils::shared().searchPaths();
        FileUtils::shared().setResourceRoot(assets.path());
        harness.director().runWithScene(Scene::create().get());
        AudioEngine::shared().setDevice(nullptr);
    }
    void TearDown() override {
        // The shared caches outlive the fixture. Without this the next test could find an earlier
        // test's texture under the same key, such as pics/stage.png.
        SpriteFrameCache::shared().removeSpriteFrames();
        TextureCache::shared().removeAllTextures();
        AudioEngine::shared().setDevice(nullptr);
        FileUtils::shared().setSearchPaths(savedPaths);
    }

    // A scene change: the next scene runs and draws its first frame, and then one more frame.
    RefPtr<Scene> changeScene(RefPtr<Scene> next = Scene::create()) {
        harness.director().replaceScene(next.get());
        harness.runFrames(2);
        return next;
    }

    // Counts over the whole list of recorded events, so a second unload of the same path reads as
    // 2 and not as another 1. The path must match exactly.
    size_t unloads(const std::string& path) {
        size_t n = 0;
        for (const auto& event : AudioEngine::shared().recordingDevice()->events())
            n += event.kind == RecordingAudioDevice::Kind::UnloadEffect && event.path == path;
        return n;
    }

    // Declared first and so destroyed last: the harness is gone before the folder is.
    test_support::TempFolder assets;
    std::vector<std::string> savedPaths;
    HeadlessHarness harness;
};

TEST_F(ResourcePurgeTest, WhatTheRunningSceneHoldsIsNeverReleased) {
    auto scene = Scene::create();
    auto stage = Sprite::create("pics/stage.png");
    SpriteFrameCache::shared().addSpriteFramesWithFile("pics/sheet.plist");
    auto star = Sprite::createWithSpriteFrameName("star.png");
    scene->addChild(stage.get());
    scene->addChild(star.get());
    // Plain pointers, which add no reference of their own. Finding the same address later shows
    // that the cache kept this very texture instead of decoding the file anew.
    Texture2D* picture = stage->texture();
    Texture2D* sheetPicture = star->texture();
    changeScene(scene);
    // Even passes count as scene changes and odd ones as the background. About half of 3 *
    // kScenesKept is more than kScenesKept, so an unused picture would have aged out as well.
    for (int i = 0; i < 3 * int(kScenesKept); ++i)
        purgeUnusedResources(i % 2 ? PurgeReason::Background : PurgeReason::SceneChanged);
    EXPECT_EQ(TextureCache::shared().textureForKey("pics/stage.png"), picture);
    EXPECT_EQ(TextureCache::shared().textureForKey("pics/sheet.png"), sheetPicture);
    EXPECT_EQ(SpriteFrameCache::shared().sheetCount(), 1u);
    EXPECT_TRUE(SpriteFrameCache::shared().hasSpriteFrame("star.png"));
}

TEST_F(ResourcePurgeTest, TheNextSceneKeepsWhatItSharesWithTheOneThatWent) {
    auto first = Scene::create();
    first->addChild(Sprite::create("pics/stage.png").get());
    changeScene(first);
    Texture2D* picture = TextureCache::shared().textureForKey("pics/stage.png");
    ASSERT_NE(picture, nullptr);
    // Built while the first scene still runs, as a game builds its next screen.
    auto second = Scene::create();
    second->addChild(Sprite::create("pics/stage.png").get());
    // Drops the test's own hold before the change. Otherwise the first scene would live on and its
    // sprite, not the second scene's, could be what keeps the picture.
    first = nullptr;
    changeScene(second);
    for (unsigned i = 0; i < kScenesKept + 1; ++i)
        purgeUnusedResources(PurgeReason::Background);
    EXPECT_EQ(TextureCache::shared().textureForKey("pics/stage.png"), picture);
}

TEST_F(ResourcePurgeTest, AGoneScreensPicturesGoAfterTheScenesKeptAndComeBackTheSame) {
    std::vector<uint8_t> pixels;
    {
        auto lobby = Scene::create();
        auto sprite = Sprite::create("pics/stage.png");
        lobby->addChild(sprite.get());
        // A copy, since the texture it comes from is to be released before the comparison.
        pixels = *sprite->texture()->pixels();
        changeScene(lobby);
    }
    // The lobby has gone; its picture lasts kScenesKept scene changes (a round's cycle) unused.
    for (unsigned i = 0; i < kScenesKept; ++i) {
        // The change that takes the lobby away is already the first to count. Were kScenesKept 3,
        // the picture would be found before each of the three changes and be gone after the third.
        // The lookup itself does not count as asking, or the picture would never age here.
        EXPECT_NE(TextureCache::shared().textureForKey("pics/stage.png"), nullptr) << "change " << i;
        changeScene();
    }
    EXPECT_EQ(TextureCache::shared().textureForKey("pics/stage.png"), nullptr);
    // Asked for again: decoded anew, the same size and pixels.
    auto again = Sprite::create("pics/stage.png");
    ASSERT_NE(again->texture(), nullptr);
    // A missing file also yields a texture, a placeholder, so a non-null pointer alone would not
    // prove that the picture was decoded.
    EXPECT_FALSE(again->texture()->placeholder());
    EXPECT_EQ(again->contentSize(), Size(24, 12));
    EXPECT_EQ(*again->texture()->pixels(), pixels);
    EXPECT_EQ(again->texture()->pixelAt(0, 0), kRed);
}

TEST_F(ResourcePurgeTest, APictureAskedForEveryRoundStaysBetweenRounds) {
    // Were kScenesKept 3, there would be 12 rounds with the picture asked for in rounds 0, 3, 6
    // and 9. It must outlast the three changes after each asking, and the next asking comes before
    // a fourth.
    for (int round = 0; round < 4 * int(kScenesKept); ++round) {
        // A picture made and dropped within one scene (a popup), asked for once each cycle.
        if (round % int(kScenesKept) == 0)
            Sprite::create("pics/lobby.png");
        Texture2D* before = TextureCache::shared().textureForKey("pics/lobby.png");
        changeScene();
        EXPECT_EQ(TextureCache::shared().textureForKey("pics/lobby.png"), before) << "change " << round;
    }
}

TEST_F(ResourcePurgeTest, TheBackgroundReleasesEveryUnusedResourceAtOnce) {
    NoopApp app;
    ASSERT_TRUE(harness.launch(app));
    auto held = Sprite::create("pics/stage.png");
    auto scene = Scene::create();
    scene->addChild(held.get());
    changeScene(scene);
    // The returned sprite is dropped at the end of the statement, which leaves the picture in the
    // cache with no user.
    Sprite::create("pics/lobby.png");
    SpriteFrameCache::shared().addSpriteFramesWithFile("pics/sheet.plist");
    AudioEngine::shared().preloadEffect("music/tap.ogg");
    const unsigned loop = AudioEngine::shared().playEffect("music/loop.ogg", true);
    ASSERT_NE(loop, 0u);

    harness.enterBackground();
    EXPECT_EQ(TextureCache::shared().textureForKey("pics/lobby.png"), nullptr);
    EXPECT_EQ(TextureCache::shared().textureForKey("pics/sheet.png"), nullptr);
    EXPECT_EQ(SpriteFrameCache::shared().sheetCount(), 0u);
    EXPECT_NE(TextureCache::shared().textureForKey("pics/stage.png"), nullptr);
    EXPECT_EQ(unloads("music/tap.ogg"), 1u);
    EXPECT_EQ(unloads("music/loop.ogg"), 0u) << "a looping effect still plays";
    harness.enterForeground();

    // Once stopped, the effect has no player left, so the next move to the background unloads it.
    AudioEngine::shared().stopEffect(loop);
    harness.enterBackground();
    EXPECT_EQ(unloads("music/loop.ogg"), 1u);
    harness.enterForeground();
}

TEST_F(ResourcePurgeTest, AReleasedSheetsFramesAreFoundAgainOnRequest) {
    SpriteFrameCache& frames = SpriteFrameCache::shared();
    frames.addSpriteFramesWithFile("pics/sheet.plist");
    const Rect rect = frames.spriteFrameByName("star.png")->rect();
    EXPECT_EQ(purgeUnusedResources(PurgeReason::Background).sheets, 1u);
    // hasSpriteFrame only looks and does not load the sheet again, unlike creating a sprite by
    // frame name below.
    EXPECT_FALSE(frames.hasSpriteFrame("star.png"));
    EXPECT_EQ(TextureCache::shared().textureForKey("pics/sheet.png"), nullptr)
        << "the sheet's picture goes with it";

    // Asked for by name (as a later screen does, without loading the sheet itself).
    auto star = Sprite::createWithSpriteFrameName("star.png");
    // The folder has no star.png file of its own, so this frame can only come from the sheet being
    // loaded again by itself.
    ASSERT_NE(star->displayFrame(), nullptr);
    EXPECT_EQ(star->displayFrame()->rect(), rect);
    ASSERT_NE(star->texture(), nullptr);
    EXPECT_FALSE(star->texture()->placeholder());
    EXPECT_EQ(star->texture()->pixelAt(0, 0), kRed);
    EXPECT_EQ(frames.sheetCount(), 1u);
}

TEST_F(ResourcePurgeTest, SoundsUnplayedForTheScenesKeptAreUnloadedAndPlayAgain) {
    AudioEngine& audio = AudioEngine::shared();
    audio.playEffect("music/click.ogg");
    // The change right after the playing does not age the sound, so it outlasts kScenesKept
    // changes and goes with the one after them.
    for (unsigned i = 0; i < kScenesKept; ++i) {
        changeScene();
        EXPECT_EQ(unloads("music/click.ogg"), 0u) << "change " << i;
    }
    changeScene();
    EXPECT_EQ(unloads("music/click.ogg"), 1u);
    changeScene();
    EXPECT_EQ(unloads("music/click.ogg"), 1u) << "unloaded once";
    EXPECT_NE(audio.playEffect("music/click.ogg"), 0u);
    EXPECT_EQ(audio.recordingDevice()->playedEffects().back(), "music/click.ogg");
}

TEST_F(ResourcePurgeTest, AMissingPictureReleasedAndAskedForAgainSaysSoOnce) {
    test_support::LogCapture logs;
    for (int i = 0; i < 3; ++i) {
        auto placeholder = Sprite::create("pics/gone.png");
        ASSERT_NE(placeholder->texture(), nullptr);
        EXPECT_TRUE(placeholder->texture()->placeholder());
        // The placeholder must have no user when the purge runs. It then leaves the cache, and
        // each of the three passes has to look for the file afresh, yet only the first may log it.
        placeholder = nullptr;
        purgeUnusedResources(PurgeReason::Background);
        EXPECT_EQ(TextureCache::shared().textureForKey("pics/gone.png"), nullptr);
    }
    size_t lines = 0;
    for (const std::string& line : logs.lines())
        lines += line.find("pics/gone.png") != std::string::npos;
    EXPECT_EQ(lines, 1u);
}

TEST_F(ResourcePurgeTest, NothingIsReleasedBeforeTheNewScenesFirstFrame) {
    Sprite::create("pics/lobby.png");
    // Asked for before the first of these changes, the picture is still kept after all of them,
    // and the next change is the one due to release it.
    for (unsigned i = 0; i < kScenesKept; ++i)
        changeScene();
    // The change is asked for; the frame that shows the new scene releases only after drawing it.
    harness.director().replaceScene(Scene::create().get());
    EXPECT_NE(TextureCache::shared().textureForKey("pics/lobby.png"), nullptr);
    harness.runFrame();
    EXPECT_EQ(TextureCache::shared().textureForKey("pics/lobby.png"), nullptr);
}

}  // namespace
