/*
 * Checks the audio engine through a device that records calls instead of playing them. Tests call
 * AudioEngine, turn the recorded events into text and compare the full list, so a call that should
 * have been filtered out appears as an extra line. A manual clock supplies the event times and
 * moves only when a test advances it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/services/AudioEngine.h"
#include "engine/services/Clock.h"

namespace {

using engine::AudioEngine;
using Kind = engine::RecordingAudioDevice::Kind;

class AudioEngineTest : public ::testing::Test {
protected:
    // The engine gets a pointer to a member of the fixture, so TearDown has to take it back before
    // the fixture is destroyed.
    void SetUp() override { engine::setClock(&clock); }
    void TearDown() override { engine::setClock(nullptr); }

    std::vector<std::string> lines() const {
        std::vector<std::string> described;
        for (const auto& event : audio.recordingDevice()->events()) {
            described.push_back(event.describe());
        }
        return described;
    }

    engine::ManualClock clock{1000.0};
    // Mutable so that the const helper above can ask it for its recording device.
    mutable AudioEngine audio;
};

TEST_F(AudioEngineTest, SoundLogReadsLikeTheCallsMade) {
    audio.preloadEffect("music/click_sound.ogg");
    unsigned click = audio.playEffect("music/click_sound.ogg");
    clock.advance(0.5);
    unsigned loop = audio.playEffect("music/tick.ogg", true);
    // Gets a line of its own; the two play lines before it keep the volume of 1.00 they started
    // with.
    audio.setEffectsVolume(0.25f);
    audio.pauseEffect(loop);
    audio.pauseEffect(loop);  // already paused: nothing more to say
    audio.resumeEffect(loop);
    audio.stopEffect(click);
    audio.stopEffect(click);  // already stopped
    // The click is already stopped, so this logs a single stop, for the loop (#2).
    audio.stopAllEffects();
    audio.unloadEffect("music/click_sound.ogg");
    EXPECT_NE(click, 0u);
    EXPECT_NE(click, loop);
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           "preload effect music/click_sound.ogg",
                           "play effect music/click_sound.ogg #1 volume 1.00",
                           "play effect music/tick.ogg #2 volume 1.00 loop",
                           "effects volume 0.25",
                           "pause effect #2",
                           "resume effect #2",
                           "stop effect #1",
                           "stop effect #2",
                           "unload effect music/click_sound.ogg",
                       }));
    auto events = audio.recordingDevice()->events();
    // Event 0 is the preload, so 1 and 2 are the plays, half a second apart on the manual clock.
    EXPECT_DOUBLE_EQ(events[1].time, 1000.0);
    EXPECT_DOUBLE_EQ(events[2].time, 1000.5);
    // Lists plays only: the click was preloaded and played, yet appears once.
    EXPECT_EQ(audio.recordingDevice()->playedEffects(),
              (std::vector<std::string>{"music/click_sound.ogg", "music/tick.ogg"}));
}

// Seven calls produce four lines. A call that would not change the state is held back from the
// device, and a repeated pause does not stop the later resume from working.
TEST_F(AudioEngineTest, MusicStateFollowsPauseResumeAndStop) {
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.resumeBackgroundMusic();  // nothing paused: no call reaches the device
    audio.playBackgroundMusic("music/lobby.ogg", true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.pauseBackgroundMusic();
    audio.resumeBackgroundMusic();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.stopBackgroundMusic();
    audio.stopBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           "play music music/lobby.ogg volume 1.00 loop",
                           "pause music",
                           "resume music",
                           "stop music",
                       }));
}

TEST_F(AudioEngineTest, VolumesAreClampedAndPassedOn) {
    // NaN needs a row of its own: it compares false with both bounds, so a plain clamp would let
    // it through. It counts as silence, and as the last row it leaves both volumes at 0.
    const std::pair<float, float> cases[] = {{0.5f, 0.5f}, {-1.0f, 0.0f}, {7.0f, 1.0f}, {NAN, 0.0f}};
    for (auto [given, kept] : cases) {
        audio.setBackgroundMusicVolume(given);
        audio.setEffectsVolume(given);
        EXPECT_EQ(audio.getBackgroundMusicVolume(), kept);
        EXPECT_EQ(audio.getEffectsVolume(), kept);
    }
    audio.playEffect("music/a.ogg");
    // A new effect starts with the volume left by the last row.
    EXPECT_EQ(audio.recordingDevice()->events().back().volume, 0.0f);
    // An id of 0 means that nothing was played.
    EXPECT_EQ(audio.playEffect(""), 0u);
}

// A headless run or a fuzzer makes sound calls without end: the log keeps the newest calls only.
TEST_F(AudioEngineTest, TheSoundLogKeepsTheNewestCallsUpToItsCap) {
    constexpr size_t cap = engine::RecordingAudioDevice::kMaxEvents;
    // Ten more than fit, so numbers 0 to 9 are pushed out: the oldest one kept is 10 and the
    // newest is cap + 9.
    for (size_t i = 0; i < cap + 10; ++i) {
        audio.playEffect("music/" + std::to_string(i) + ".ogg");
    }
    engine::RecordingAudioDevice& recorder = *audio.recordingDevice();
    const auto events = recorder.events();
    // Stops the test here if the size is wrong, because front and back need a log that is not
    // empty.
    ASSERT_EQ(events.size(), cap);
    EXPECT_EQ(recorder.droppedEvents(), 10u);
    EXPECT_EQ(events.front().path, "music/10.ogg");
    EXPECT_EQ(events.back().path, "music/" + std::to_string(cap + 9) + ".ogg");
    EXPECT_EQ(recorder.playedEffects().size(), cap);
    recorder.clear();
    EXPECT_EQ(recorder.droppedEvents(), 0u);
    EXPECT_TRUE(recorder.events().empty());
}

}  // namespace
