// The OpenAL device on OpenAL Soft's file-writing back end: the effect a round calls out and the
// background music are mixed for real, and the mixed file is read back.
#include "engine/backend/openal/OpenAlAudioDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "BuildPaths.h"
#include "app/GameApplication.h"
#include "engine/backend/headless/HeadlessHarness.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/FileUtils.h"
#include "engine/services/Log.h"
#include "support/TestScale.h"
#include "support/VorbisTone.h"
#include "support/WaveCapture.h"

namespace {

using test_support::soundingStretch;
using State = engine::MusicStream::State;

// The mixer runs in real time; sanitizers and emulators make it slower, never faster. `seconds` is a
// hang guard, as long again in the slower builds.
bool waitFor(const std::function<bool()>& done, double seconds = 20.0) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(test_support::guardSeconds(seconds));
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Lets the mixer mix `seconds` more of its output (by its own clock, not the wall's: a loaded machine's
// mixer falls behind), so what is playing or paused now has had that long to reach the mix.
::testing::AssertionResult mixesFor(const engine::OpenAlAudioDevice& device, double seconds) {
    const double from = device.mixedSeconds();
    if (from < 0)
        return ::testing::AssertionFailure() << "the device's clock cannot be read";
    if (!waitFor([&] { return device.mixedSeconds() >= from + seconds; }))
        return ::testing::AssertionFailure() << "the mixer did not mix " << seconds << " s more";
    return ::testing::AssertionSuccess();
}

class OpenAlDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_wave = test_support::useWaveOutput();
        std::string pattern = (std::filesystem::temp_directory_path() / "openal-sounds-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_sounds = pattern;
        std::filesystem::create_directories(m_sounds + "/music");
        engine::FileUtils::shared().setResourceRoot(m_sounds);
        // The shared engine keeps its volumes from test to test.
        engine::AudioEngine::shared().setEffectsVolume(1.0f);
        engine::AudioEngine::shared().setBackgroundMusicVolume(1.0f);
    }
    void TearDown() override {
        engine::AudioEngine::shared().setDevice(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(m_sounds, ignored);
        engine::FileUtils::shared().setSearchPaths({});
    }

    void writeSound(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream out(m_sounds + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // Installs a device on the wave back end into the shared audio engine, as the phone's host does.
    engine::OpenAlAudioDevice& installDevice() {
        auto device = std::make_unique<engine::OpenAlAudioDevice>();
        engine::OpenAlAudioDevice* raw = device.get();
        engine::AudioEngine::shared().setDevice(std::move(device));
        return *raw;
    }

    // Closes the device (the back end then completes the file) and reads what was mixed.
    test_support::WaveFile closeAndReadMix() {
        engine::AudioEngine::shared().setDevice(nullptr);
        return test_support::readWave(m_wave);
    }

    std::string m_wave;
    std::string m_sounds;
};

TEST_F(OpenAlDeviceTest, TheDeviceOpensOnTheWaveBackEnd) {
    engine::OpenAlAudioDevice& device = installDevice();
    ASSERT_TRUE(device.ok());
    EXPECT_FALSE(device.deviceName().empty());
    // The back end creates its file as the device opens.
    EXPECT_TRUE(std::filesystem::exists(m_wave));
}

// A call-out with quiet before and after: the mix holds exactly its sounding part once, at its length.
TEST_F(OpenAlDeviceTest, ACallOutMixesToOneSoundingStretchOfItsLength) {
    writeSound("music/B12.ogg", test_support::vorbisTone(0.6, 22050, 1, 0.1, 0.1));
    engine::OpenAlAudioDevice& device = installDevice();
    ASSERT_TRUE(device.ok());
    const unsigned id = engine::AudioEngine::shared().playEffect("music/B12.ogg");
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(device.isEffectPlaying(id));
    ASSERT_TRUE(waitFor([&] { return !device.isEffectPlaying(id); }));
    const test_support::WaveFile mix = closeAndReadMix();
    ASSERT_EQ(mix.channels, 2);
    ASSERT_EQ(mix.sampleRate, 44100);
    const test_support::Stretch loud = soundingStretch(mix.samples, mix.channels);
    // The 0.6 s tone at 44.1 kHz, give or take the codec's and the resampler's edges (10 ms).
    EXPECT_NEAR(static_cast<double>(loud.length()), 0.6 * 44100, 0.01 * 44100);
    // The mix ran at least as long as the whole sound, so nothing was cut off.
    EXPECT_GE(mix.frames(), loud.end + static_cast<size_t>(0.09 * 44100));
}

// The pack's own call-out (built with the default preset): its sounding part survives the mixer whole.
TEST_F(OpenAlDeviceTest, ThePacksCallOutKeepsItsSoundingLength) {
    const std::string pack = BINGO_PACK_DIR;
    if (!std::filesystem::exists(pack + "/music/B12.ogg")) {
        GTEST_SKIP() << "no asset pack (BINGO_ASSETS=OFF)";
    }
    engine::FileUtils::shared().setResourceRoot(pack);
    std::ifstream in(pack + "/music/B12.ogg", std::ios::binary);
    auto source = engine::decodeOgg(
        std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    ASSERT_TRUE(source);
    const double sourceSeconds =
        static_cast<double>(soundingStretch(source->samples, source->channels).length()) / source->sampleRate;
    ASSERT_GT(sourceSeconds, 0.2);

    engine::OpenAlAudioDevice& device = installDevice();
    const unsigned id = engine::AudioEngine::shared().playEffect("music/B12.ogg");
    ASSERT_TRUE(waitFor([&] { return !device.isEffectPlaying(id); }));
    const test_support::WaveFile mix = closeAndReadMix();
    const double mixedSeconds =
        static_cast<double>(soundingStretch(mix.samples, mix.channels).length()) / mix.sampleRate;
    EXPECT_NEAR(mixedSeconds, sourceSeconds, 0.02);
}

TEST_F(OpenAlDeviceTest, AnEffectAtVolumeZeroOrStoppedAtOnceLeavesTheMixSilent) {
    writeSound("music/tap.ogg", test_support::vorbisTone(0.3));
    engine::OpenAlAudioDevice& device = installDevice();
    engine::AudioEngine& audio = engine::AudioEngine::shared();
    audio.setEffectsVolume(0.0f);
    const unsigned muted = audio.playEffect("music/tap.ogg");
    ASSERT_TRUE(waitFor([&] { return !device.isEffectPlaying(muted); }));
    audio.setEffectsVolume(1.0f);
    const unsigned stopped = audio.playEffect("music/tap.ogg", true);
    audio.pauseEffect(stopped);
    EXPECT_FALSE(device.isEffectPlaying(stopped));
    ASSERT_TRUE(mixesFor(device, 0.1));
    audio.stopEffect(stopped);
    const test_support::WaveFile mix = closeAndReadMix();
    ASSERT_GT(mix.frames(), static_cast<size_t>(0.25 * 44100));
    EXPECT_EQ(soundingStretch(mix.samples, mix.channels).length(), 0u);
}

// Sounding parts of a mix separated by at least `gap` frames of quiet, with the loudest sample of each.
struct Part {
    size_t frames = 0;
    int peak = 0;
};
std::vector<Part> soundingParts(const test_support::WaveFile& mix, size_t gap, int threshold = 300) {
    std::vector<Part> parts;
    size_t quietRun = gap;
    for (size_t f = 0; f < mix.frames(); ++f) {
        int loudest = 0;
        for (int c = 0; c < mix.channels; ++c) {
            loudest = std::max(
                loudest,
                std::abs(int{mix.samples[f * static_cast<size_t>(mix.channels) + static_cast<size_t>(c)]}));
        }
        if (loudest > threshold) {
            if (quietRun >= gap) {
                parts.push_back({});
            }
            parts.back().frames += quietRun < gap ? quietRun + 1 : 1;
            parts.back().peak = std::max(parts.back().peak, loudest);
            quietRun = 0;
        } else {
            ++quietRun;
        }
    }
    return parts;
}

// The volume an effect starts with and the music's volume scale what reaches the mix.
TEST_F(OpenAlDeviceTest, VolumesScaleWhatIsMixed) {
    writeSound("music/tone.ogg", test_support::vorbisTone(0.2));
    engine::OpenAlAudioDevice& device = installDevice();
    engine::AudioEngine& audio = engine::AudioEngine::shared();
    const unsigned loud = audio.playEffect("music/tone.ogg");
    ASSERT_TRUE(waitFor([&] { return !device.isEffectPlaying(loud); }));
    ASSERT_TRUE(mixesFor(device, 0.1));
    audio.setEffectsVolume(0.5f);
    const unsigned half = audio.playEffect("music/tone.ogg");
    ASSERT_TRUE(waitFor([&] { return !device.isEffectPlaying(half); }));
    ASSERT_TRUE(mixesFor(device, 0.1));
    audio.setBackgroundMusicVolume(0.25f);
    audio.playBackgroundMusic("music/tone.ogg", false);
    ASSERT_TRUE(waitFor([&] { return device.musicState() == State::Stopped; }));
    const std::vector<Part> parts = soundingParts(closeAndReadMix(), 44100 / 20);
    ASSERT_EQ(parts.size(), 3u);
    ASSERT_GT(parts[0].peak, 4000);
    EXPECT_NEAR(static_cast<double>(parts[1].peak) / parts[0].peak, 0.5, 0.05);
    EXPECT_NEAR(static_cast<double>(parts[2].peak) / parts[0].peak, 0.25, 0.05);
    for (const Part& part : parts) {
        EXPECT_NEAR(static_cast<double>(part.frames), 0.2 * 44100, 0.01 * 44100);
    }
}

// Effects already playing follow the effects volume, as the options' slider expects.
TEST_F(OpenAlDeviceTest, AnEffectPlayingFollowsTheEffectsVolume) {
    writeSound("music/hum.ogg", test_support::vorbisTone(0.2));
    engine::OpenAlAudioDevice& device = installDevice();
    engine::AudioEngine& audio = engine::AudioEngine::shared();
    const unsigned hum = audio.playEffect("music/hum.ogg", true);
    ASSERT_TRUE(mixesFor(device, 0.3));
    audio.setEffectsVolume(0.5f);
    ASSERT_TRUE(mixesFor(device, 0.3));
    audio.stopEffect(hum);
    const test_support::WaveFile mix = closeAndReadMix();
    const test_support::Stretch loud = soundingStretch(mix.samples, mix.channels);
    constexpr size_t kWindow = 44100 / 10;
    ASSERT_GT(loud.length(), 4 * kWindow);
    const auto peakOf = [&](size_t from) {
        int peak = 0;
        for (size_t i = from * 2; i < (from + kWindow) * 2; ++i) {
            peak = std::max(peak, std::abs(int{mix.samples[i]}));
        }
        return peak;
    };
    const int before = peakOf(loud.begin);
    ASSERT_GT(before, 4000);
    EXPECT_NEAR(static_cast<double>(peakOf(loud.end - kWindow)) / before, 0.5, 0.05);
}

TEST_F(OpenAlDeviceTest, EffectsPauseResumeStopByIdAndUnloadWhilePlaying) {
    writeSound("music/loop.ogg", test_support::vorbisTone(0.2));
    engine::OpenAlAudioDevice& device = installDevice();
    engine::AudioEngine& audio = engine::AudioEngine::shared();
    audio.preloadEffect("music/loop.ogg");
    EXPECT_EQ(device.loadedEffectCount(), 1u);
    std::vector<unsigned> ids;
    for (int i = 0; i < 40; ++i) {
        ids.push_back(audio.playEffect("music/loop.ogg", true));
    }
    for (unsigned id : ids) {
        EXPECT_TRUE(device.isEffectPlaying(id)) << id;
    }
    audio.pauseEffect(ids[3]);
    EXPECT_FALSE(device.isEffectPlaying(ids[3]));
    audio.resumeEffect(ids[3]);
    EXPECT_TRUE(device.isEffectPlaying(ids[3]));
    audio.stopEffect(ids[0]);
    EXPECT_FALSE(device.isEffectPlaying(ids[0]));
    EXPECT_TRUE(device.isEffectPlaying(ids[1]));
    // Unloading a sound that is playing stops what plays it before its samples go.
    audio.unloadEffect("music/loop.ogg");
    EXPECT_EQ(device.loadedEffectCount(), 0u);
    EXPECT_FALSE(device.isEffectPlaying(ids[1]));
    // It loads again on the next play.
    const unsigned again = audio.playEffect("music/loop.ogg");
    EXPECT_TRUE(device.isEffectPlaying(again));
    EXPECT_EQ(device.loadedEffectCount(), 1u);
}

TEST_F(OpenAlDeviceTest, MissingAndBrokenSoundsPlayNothingAndLogOnce) {
    writeSound("music/broken.ogg", {'O', 'g', 'g', 'S', 1, 2, 3});
    engine::OpenAlAudioDevice& device = installDevice();
    engine::AudioEngine& audio = engine::AudioEngine::shared();
    std::vector<std::string> lines;
    engine::setLogSink([&](const std::string& line) { lines.push_back(line); });
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(device.isEffectPlaying(audio.playEffect("music/none.ogg")));
        EXPECT_FALSE(device.isEffectPlaying(audio.playEffect("music/broken.ogg")));
        audio.playBackgroundMusic("music/broken.ogg");
        EXPECT_EQ(device.musicState(), State::Stopped);
    }
    audio.playBackgroundMusic("music/none.ogg");
    engine::setLogSink(nullptr);
    // One line per path, whether it was asked for as an effect or as music.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("missing sound music/none.ogg"), std::string::npos);
    EXPECT_NE(lines[1].find("cannot decode sound"), std::string::npos);
    EXPECT_EQ(device.loadedEffectCount(), 0u);
}

// The background music loops until stopped and pauses while the app is in the background.
TEST_F(OpenAlDeviceTest, MusicLoopsAndPausesWithTheApp) {
    constexpr double kTrackSeconds = 0.4;
    writeSound("music/bg.ogg", test_support::vorbisTone(kTrackSeconds, 22050, 2));
    engine::HeadlessHarness harness;
    GameApplication app;
    engine::OpenAlAudioDevice& device = installDevice();
    engine::AudioEngine& audio = engine::AudioEngine::shared();
    audio.playBackgroundMusic("music/bg.ogg", true);
    EXPECT_EQ(device.musicState(), State::Playing);
    // Past the end of the track it goes on from the start.
    const int64_t trackFrames = static_cast<int64_t>(kTrackSeconds * 22050);
    ASSERT_TRUE(waitFor([&] { return device.musicFramesPlayed() > 2 * trackFrames; }));
    EXPECT_EQ(device.musicState(), State::Playing);

    app.enterBackground();
    EXPECT_EQ(device.musicState(), State::Paused);
    const int64_t pausedAt = device.musicFramesPlayed();
    ASSERT_TRUE(mixesFor(device, 0.3));
    EXPECT_EQ(device.musicFramesPlayed(), pausedAt);
    EXPECT_EQ(device.musicState(), State::Paused);

    app.enterForeground();
    EXPECT_EQ(device.musicState(), State::Playing);
    ASSERT_TRUE(waitFor([&] { return device.musicFramesPlayed() > pausedAt + trackFrames / 2; }));

    audio.setBackgroundMusicVolume(0.0f);
    audio.stopBackgroundMusic();
    EXPECT_EQ(device.musicState(), State::Stopped);
    const test_support::WaveFile mix = closeAndReadMix();
    // Music sounded in the mix, and the mix is longer than what played (the pause was silence).
    EXPECT_GT(soundingStretch(mix.samples, mix.channels).length(),
              static_cast<size_t>(2 * 44100 * kTrackSeconds));
}

// Where OpenAL may be called from one thread only (the browser), the owner feeds the music every frame
// instead of a thread: fed so, a looping track plays on past what the first fill queued.
TEST_F(OpenAlDeviceTest, MusicFedByItsOwnerLoopsOn) {
    constexpr double kTrackSeconds = 0.4;
    writeSound("music/bg.ogg", test_support::vorbisTone(kTrackSeconds, 22050, 2));
    auto owned = std::make_unique<engine::OpenAlAudioDevice>(nullptr, engine::MusicFeeding::ByCaller);
    engine::OpenAlAudioDevice& device = *owned;
    engine::AudioEngine::shared().setDevice(std::move(owned));
    engine::AudioEngine::shared().playBackgroundMusic("music/bg.ogg", true);
    EXPECT_EQ(device.musicState(), State::Playing);
    // The first fill queues four buffers of 8192 frames; beyond them only refills can take it.
    const int64_t firstFill = 4 * 8192;
    ASSERT_TRUE(waitFor([&] {
        device.feedMusic();
        return device.musicFramesPlayed() > firstFill + static_cast<int64_t>(kTrackSeconds * 22050);
    }));
    EXPECT_EQ(device.musicState(), State::Playing);
}

TEST_F(OpenAlDeviceTest, MusicThatDoesNotLoopEndsOnItsOwn) {
    writeSound("music/jingle.ogg", test_support::vorbisTone(0.3));
    engine::OpenAlAudioDevice& device = installDevice();
    engine::AudioEngine::shared().playBackgroundMusic("music/jingle.ogg", false);
    EXPECT_EQ(device.musicState(), State::Playing);
    ASSERT_TRUE(waitFor([&] { return device.musicState() == State::Stopped; }));
    const test_support::WaveFile mix = closeAndReadMix();
    EXPECT_NEAR(static_cast<double>(soundingStretch(mix.samples, mix.channels).length()), 0.3 * 44100,
                0.01 * 44100);
}

// Installing a new device lets the old one go only after the new one exists: the old one's clean-up
// must not touch the new one's sounds, and the new one's music keeps streaming.
TEST_F(OpenAlDeviceTest, ANewDeviceKeepsPlayingWhenTheOneItReplacesIsCleanedUp) {
    writeSound("music/loop.ogg", test_support::vorbisTone(0.2));
    writeSound("music/bg.ogg", test_support::vorbisTone(0.2, 22050, 2));
    engine::AudioEngine& audio = engine::AudioEngine::shared();
    engine::OpenAlAudioDevice& first = installDevice();
    audio.playEffect("music/loop.ogg", true);
    audio.playBackgroundMusic("music/bg.ogg", true);
    ASSERT_EQ(first.musicState(), State::Playing);

    engine::OpenAlAudioDevice& second = installDevice();  // the first is destroyed in here
    ASSERT_TRUE(second.ok());
    const unsigned effect = audio.playEffect("music/loop.ogg", true);
    audio.playBackgroundMusic("music/bg.ogg", true);
    EXPECT_TRUE(second.isEffectPlaying(effect));
    ASSERT_TRUE(waitFor([&] { return second.musicFramesPlayed() > 3 * 4410; }));
    EXPECT_EQ(second.musicState(), State::Playing);
    EXPECT_TRUE(second.isEffectPlaying(effect));
}

// No output device, or no OpenAL library at all (a desktop without OpenAL Soft installed): one line says
// the sounds are off, and the game runs the same, silently.
TEST_F(OpenAlDeviceTest, WithoutAnOutputOrTheLibraryEveryCallIsHarmless) {
    writeSound("music/tap.ogg", test_support::vorbisTone(0.1));
    struct Case {
        const char* what;
        std::function<std::unique_ptr<engine::OpenAlAudioDevice>()> make;
        const char* logged;
    };
    const Case cases[] = {
        {"no output", [] { return std::make_unique<engine::OpenAlAudioDevice>("no such output"); },
         "audio: no OpenAL output device; sounds are off"},
        {"no library",
         [] {
             return std::make_unique<engine::OpenAlAudioDevice>(nullptr, nullptr,
                                                                engine::MusicFeeding::OwnThread);
         },
         "audio: no OpenAL library; sounds are off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> lines;
        engine::setLogSink([&](const std::string& line) { lines.push_back(line); });
        const std::unique_ptr<engine::OpenAlAudioDevice> owned = c.make();
        engine::setLogSink(nullptr);
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(c.logged) != std::string::npos;
        }));
        engine::OpenAlAudioDevice& device = *owned;
        EXPECT_FALSE(device.ok());
        device.preloadEffect("music/tap.ogg");
        device.playEffect(1, "music/tap.ogg", true, 1.0f);
        EXPECT_FALSE(device.isEffectPlaying(1));
        device.pauseEffect(1);
        device.resumeEffect(1);
        device.stopEffect(1);
        device.setEffectsVolume(0.5f);
        device.unloadEffect("music/tap.ogg");
        device.playMusic("music/tap.ogg", true, 1.0f);
        device.pauseMusic();
        device.resumeMusic();
        device.setMusicVolume(0.5f);
        device.feedMusic();
        device.stopMusic();
        EXPECT_EQ(device.musicState(), State::Stopped);
        EXPECT_EQ(device.musicFramesPlayed(), 0);
        EXPECT_EQ(device.loadedEffectCount(), 0u);
        EXPECT_LT(device.mixedSeconds(), 0.0);
    }
}

}  // namespace
