// Start-up and the trips to the background, with the real configuration check in front.
#include "app/GameApplication.h"

#include <gtest/gtest.h>

#include "app/CheckNetworkSceneLayer.h"
#include "engine/services/AudioEngine.h"
#include "support/ConfigCheckFixture.h"

namespace {

class GameApplicationTest : public ConfigCheckFixture {
protected:
    void TearDown() override {
        engine::AudioEngine::shared().stopBackgroundMusic();
        ConfigCheckFixture::TearDown();
    }
    GameApplication m_app;
};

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
    m_server.holdReplies();
    ASSERT_TRUE(harness().launch(m_app));
    harness().runFrame();
    GameApplication::needRefreshTime = false;
    harness().enterBackground();
    EXPECT_TRUE(m_app.closeRequested());
    EXPECT_TRUE(GameApplication::needRefreshTime);
    harness().runFrame();
    EXPECT_TRUE(harness().director().isEnded());
    EXPECT_EQ(harness().director().runningScene(), nullptr);
}

TEST_F(GameApplicationTest, ElsewhereTheBackgroundPausesAndTheForegroundResumes) {
    ASSERT_TRUE(harness().launch(m_app));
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
    harness().runFrames(2);
    EXPECT_FALSE(harness().director().isEnded());
    EXPECT_NE(arrivedNextScene(), nullptr);
}

}  // namespace
