// SdlAudioDevice without a sound card: SDL's dummy driver takes over, and sounds play (silently) by id.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "engine/backend/desktop/SdlAudioDevice.h"
#include "engine/services/FileUtils.h"

namespace {

class AudioDriverEnv : public ::testing::Test {
protected:
    void TearDown() override { ::setenv("SDL_AUDIODRIVER", "dummy", 1); }
};

// A driver named in the environment that cannot start must not leave the game without its audio device.
TEST_F(AudioDriverEnv, AnUnusableDriverFallsBackToTheDummyOne) {
    ::setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    engine::SdlAudioDevice device;
    EXPECT_TRUE(device.ok());
    EXPECT_EQ(device.driver(), "dummy");
}

TEST_F(AudioDriverEnv, TheDummyDriverNamedOutrightIsUsed) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::SdlAudioDevice device;
    EXPECT_TRUE(device.ok());
    EXPECT_EQ(device.driver(), "dummy");
}

TEST_F(AudioDriverEnv, ADeviceCanBeOpenedAgainAfterTheFirstCloses) {
    ::setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    { engine::SdlAudioDevice first; }
    engine::SdlAudioDevice second;
    EXPECT_TRUE(second.ok());
}

class DummyAudio : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        engine::FileUtils::shared().setResourceRoot(std::string(BINGO_BINARY_DIR) + "/assets");
    }
};

TEST_F(DummyAudio, MissingSoundsAndMusicPlayNothingAndDoNotCrash) {
    engine::SdlAudioDevice device;
    ASSERT_TRUE(device.ok());
    device.playEffect(1, "music/no_such_sound.ogg", false, 1);
    device.playEffect(2, "music/no_such_sound.ogg", true, 1);  // the second try reads the remembered miss
    device.stopEffect(1);
    device.pauseEffect(2);
    device.resumeEffect(2);
    device.playMusic("music/no_such_music.ogg", true, 1);
    device.pauseMusic();
    device.resumeMusic();
    device.stopMusic();
    device.unloadEffect("music/no_such_sound.ogg");
    device.unloadEffect("music/never_loaded.ogg");
}

TEST_F(DummyAudio, EffectsFromThePackPlayAndStopByIdAndUnloadWhilePlaying) {
    const std::string effect = "music/click_sound.ogg";
    if (!engine::FileUtils::shared().isFileExist(effect))
        GTEST_SKIP() << "no asset pack (BINGO_ASSETS=OFF)";
    engine::SdlAudioDevice device;
    ASSERT_TRUE(device.ok());
    device.preloadEffect(effect);
    // More looping effects than the 32 channels opened: every one still gets a channel.
    for (unsigned id = 1; id <= 40; ++id)
        device.playEffect(id, effect, true, 0.5f);
    device.setEffectsVolume(0.2f);
    device.pauseEffect(3);
    device.resumeEffect(3);
    device.stopEffect(1);
    // Unloading a sound that is playing stops its channels first (ASan would see freed samples).
    device.unloadEffect(effect);
    SDL_Delay(30);
    device.playEffect(41, effect, false, 1);
}

}  // namespace
