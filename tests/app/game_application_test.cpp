// Start-up and the trips to the background, with the real configuration check in front.
#include "app/GameApplication.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "app/CheckNetworkSceneLayer.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/Log.h"
#include "support/ConfigCheckFixture.h"

namespace {

// Keeps the application beside the server, harness and saved globals of ConfigCheckFixture. A test
// launches it with harness().launch(m_app) and then drives it frame by frame.
class GameApplicationTest : public ConfigCheckFixture {
protected:
    // The audio engine is shared by the whole process, so music started in one test would play on
    // into the next. It is stopped before the base class takes the harness down.
    void TearDown() override {
        engine::AudioEngine::shared().stopBackgroundMusic();
        ConfigCheckFixture::TearDown();
    }
    GameApplication m_app;
};

// No frame is run after the launch, so the checks see the state that the launch itself leaves
// behind.
TEST_F(GameApplicationTest, LaunchRunsTheCheckSceneOnTheDesignArea) {
    ASSERT_TRUE(harness().launch(m_app));
    engine::Director& director = harness().director();
    ASSERT_NE(director.runningScene(), nullptr);
    EXPECT_EQ(director.runningScene()->tag(), GameApplication::kCheckSceneTag);
    EXPECT_NE(harness().findFirst<CheckNetworkSceneLayer>(), nullptr);
    EXPECT_EQ(director.getWinSize(), (engine::Size{960, 640}));
    EXPECT_DOUBLE_EQ(director.animationInterval(), 1.0 / 60);
    EXPECT_FALSE(m_app.closeRequested());
}

TEST_F(GameApplicationTest, GoingToTheBackgroundDuringTheCheckClosesTheGame) {
    // Held replies keep the check waiting. Without this the reply could arrive and the next scene
    // take over before the trip to the background.
    m_server.holdReplies();
    ASSERT_TRUE(harness().launch(m_app));
    harness().runFrame();
    // Cleared after the launch, so that the true value seen below must come from the trip to the
    // background.
    GameApplication::needRefreshTime = false;
    harness().enterBackground();
    EXPECT_TRUE(m_app.closeRequested());
    EXPECT_TRUE(GameApplication::needRefreshTime);
    // The request is checked before this frame and the ended director after it, which leaves the
    // close one frame to take effect.
    harness().runFrame();
    EXPECT_TRUE(harness().director().isEnded());
    EXPECT_EQ(harness().director().runningScene(), nullptr);
}

TEST_F(GameApplicationTest, ElsewhereTheBackgroundPausesAndTheForegroundResumes) {
    ASSERT_TRUE(harness().launch(m_app));
    // Going to the background closes the game during the check, so the test first waits until the
    // check has handed over.
    ASSERT_TRUE(pumpUntil([&] { return arrivedNextScene() != nullptr; }));
    engine::AudioEngine& audio = engine::AudioEngine::shared();
    audio.playBackgroundMusic("music/bg_music.ogg");
    engine::Director& director = harness().director();

    GameApplication::needRefreshTime = false;
    harness().enterBackground();
    EXPECT_FALSE(m_app.closeRequested());
    EXPECT_TRUE(director.isPaused());
    EXPECT_FALSE(director.isAnimating());
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    EXPECT_TRUE(GameApplication::needRefreshTime);
    // Thirty frames asked for while paused must add nothing to this count, and three after the
    // return exactly three: missed frames are not caught up.
    const uint64_t frames = director.frameCount();
    harness().runFrames(30);
    EXPECT_EQ(director.frameCount(), frames);
    EXPECT_FALSE(director.isEnded());

    harness().enterForeground();
    EXPECT_FALSE(director.isPaused());
    EXPECT_TRUE(director.isAnimating());
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    harness().runFrames(3);
    EXPECT_EQ(director.frameCount(), frames + 3);
    EXPECT_NE(arrivedNextScene(), nullptr);
    // The stale server time is only cleared by a fresh fetch, not by coming back.
    EXPECT_TRUE(GameApplication::needRefreshTime);

    // Every further trip sets it again; none closes the game.
    GameApplication::needRefreshTime = false;
    harness().enterBackground();
    harness().enterForeground();
    EXPECT_TRUE(GameApplication::needRefreshTime);
    EXPECT_FALSE(m_app.closeRequested());
}

TEST_F(GameApplicationTest, TheBackKeyAwayFromTheCheckDoesNotEndTheGame) {
    ASSERT_TRUE(harness().launch(m_app));
    ASSERT_TRUE(pumpUntil([&] { return arrivedNextScene() != nullptr; }));
    harness().pressBack();
    // Gives the key press two frames to act before the director is examined.
    harness().runFrames(2);
    EXPECT_FALSE(harness().director().isEnded());
    EXPECT_NE(arrivedNextScene(), nullptr);
}

// The start-up log names both credit functions for every level and all of a stage's values.
TEST_F(GameApplicationTest, TheStartUpLogDescribesEveryLevelAndEveryStageValue) {
    std::mutex mutex;
    std::vector<std::string> lines;
    engine::setLogSink([&](const std::string& line) {
        std::lock_guard lock(mutex);
        lines.push_back(line);
    });
    // The result is asserted after the sink is removed: a failing ASSERT returns at once and would
    // leave the sink holding references to locals that are gone.
    const bool launched = harness().launch(m_app);
    engine::setLogSink(nullptr);
    ASSERT_TRUE(launched);
    auto logged = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };

    // rfind with position 0 matches at the start of the line, so a stage line, which has "level:"
    // further in, is not counted.
    const int levelLines =
        static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.rfind("level:", 0) == 0 && l.find("getCreditForBounes:") != std::string::npos &&
                   l.find("getCreditWhileLevelUp:") != std::string::npos;
        }));
    EXPECT_EQ(levelLines, 66);
    // Whole lines are compared. The samples include both sides of a step: the level-up credit is 1
    // at level 10 and 2 at level 11.
    for (const char* line : {
             "level:1 xp:0 getCreditForBounes:3 getCreditWhileLevelUp:1",
             "level:5 xp:699 getCreditForBounes:4 getCreditWhileLevelUp:1",
             "level:10 xp:3699 getCreditForBounes:5 getCreditWhileLevelUp:1",
             "level:11 xp:4599 getCreditForBounes:5 getCreditWhileLevelUp:2",
             "level:64 xp:610999 getCreditForBounes:10 getCreditWhileLevelUp:8",
             "level:66 xp:9999999999 getCreditForBounes:10 getCreditWhileLevelUp:8",
         }) {
        EXPECT_TRUE(logged(line)) << line;
    }
    // Neighbouring literals join, so this list holds four lines. In the first three the xp powerup
    // is twice the xp per cell: 1 and 2, 4 and 8, 12 and 24.
    for (const char* line : {
             "stage:1 min level:1 xp/cell:1 coins/bingo:5 credits/card:1 coins/coin powerup:5 xp/xp "
             "powerup:2 "
             "starting powerups up to:2",
             "stage:5 min level:14 xp/cell:4 coins/bingo:15 credits/card:3 coins/coin powerup:5 xp/xp "
             "powerup:8 "
             "starting powerups up to:4",
             "stage:12 min level:47 xp/cell:12 coins/bingo:40 credits/card:10 coins/coin powerup:5 "
             "xp/xp powerup:24 starting powerups up to:6",
             "stage:12 inner level:6 credits:60 duration:140",
         }) {
        EXPECT_TRUE(logged(line)) << line;
    }
}

}  // namespace
