// The sound device opened late: what was asked before it opened is what it starts with.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/services/AudioEngine.h"
#include "engine/services/DeferredAudioDevice.h"

using engine::DeferredAudioDevice;
using engine::RecordingAudioDevice;

namespace {

// As text, a device's whole history can be compared at once, including its order and any event too
// many.
std::vector<std::string> lines(const RecordingAudioDevice& device) {
    std::vector<std::string> out;
    for (const auto& event : device.events())
        out.push_back(event.describe());
    return out;
}

// The deferred device with a recorder behind it, counting how often it was made.
struct Deferred {
    // Borrowed: the deferred device owns the recorder. Null until the opener has run.
    RecordingAudioDevice* real = nullptr;
    int opened = 0;
    // The opener captures this, so a Deferred must stay where it was built; a copy or a move would
    // leave the opener writing to the old object.
    DeferredAudioDevice device{[this]() -> std::unique_ptr<engine::AudioDevice> {
        ++opened;
        auto made = std::make_unique<RecordingAudioDevice>();
        real = made.get();
        return made;
    }};
};

}  // namespace

TEST(DeferredAudioDevice, StartsWithTheVolumesPreloadsAndMusicAskedBeforeItOpened) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table must capture nothing.
        void (*before)(DeferredAudioDevice&);
        std::vector<std::string> expected;  // what the real device hears on opening
    };
    const Case cases[] = {
        {"nothing asked", [](DeferredAudioDevice&) {}, {}},
        {"volumes, the last of each",
         [](DeferredAudioDevice& d) {
             // Two values for one volume: only 0.40 may reach the real device, without a trace of
             // 0.20.
             d.setEffectsVolume(0.2f);
             d.setEffectsVolume(0.4f);
             d.setMusicVolume(0.5f);
         },
         {"effects volume 0.40", "music volume 0.50"}},
        {"preloads, less the unloaded",
         [](DeferredAudioDevice& d) {
             d.preloadEffect("a.ogg");
             d.preloadEffect("b.ogg");
             d.unloadEffect("a.ogg");
         },
         {"preload effect b.ogg"}},
        {"music at the volume set after it",
         [](DeferredAudioDevice& d) {
             // The second track replaces the first, and the later volume replaces the 1.0 given
             // with it. The device hears the volume first and then one start, already at 0.25.
             d.playMusic("old.ogg", true, 1.0f);
             d.playMusic("theme.ogg", false, 1.0f);
             d.setMusicVolume(0.25f);
         },
         {"music volume 0.25", "play music theme.ogg volume 0.25"}},
        {"paused music stays paused",
         [](DeferredAudioDevice& d) {
             d.playMusic("theme.ogg", true, 1.0f);
             d.pauseMusic();
         },
         {"play music theme.ogg volume 1.00 loop", "pause music"}},
        {"music paused and resumed plays",
         [](DeferredAudioDevice& d) {
             // A pause that was taken back leaves no trace: neither "pause music" nor a resume is
             // replayed, just the start.
             d.playMusic("theme.ogg", true, 1.0f);
             d.pauseMusic();
             d.resumeMusic();
         },
         {"play music theme.ogg volume 1.00 loop"}},
        {"stopped music is not started",
         [](DeferredAudioDevice& d) {
             d.playMusic("theme.ogg", true, 1.0f);
             d.stopMusic();
         },
         {}},
        {"effects before opening are not heard later",
         [](DeferredAudioDevice& d) {
             // Unlike music, an effect is tied to its moment. Even the looping one, which is never
             // stopped, must not sound when the device opens.
             d.playEffect(1, "click.ogg", false, 1.0f);
             d.pauseEffect(1);
             d.resumeEffect(1);
             d.stopEffect(1);
             d.playEffect(2, "loop.ogg", true, 1.0f);
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New for each case, so the recorder hears nothing from the case before.
        Deferred d;
        c.before(d.device);
        // Asking for sound must not open the device by itself; only open() does.
        EXPECT_EQ(d.opened, 0);
        EXPECT_FALSE(d.device.opened());
        d.device.open();
        ASSERT_EQ(d.opened, 1);
        ASSERT_NE(d.real, nullptr);
        // The comparison is exact, so an extra event or a different order fails too.
        EXPECT_EQ(lines(*d.real), c.expected);
    }
}

TEST(DeferredAudioDevice, OnceOpenItHandsEveryCallOnAndOpensOnlyOnce) {
    Deferred d;
    d.device.open();
    d.device.open();
    EXPECT_EQ(d.opened, 1);
    // From here on calls pass through one for one. The volume set while the music is paused
    // arrives as a single event, with no replay of the music.
    d.device.playEffect(3, "click.ogg", false, 0.5f);
    d.device.stopEffect(3);
    d.device.playMusic("theme.ogg", true, 1.0f);
    d.device.pauseMusic();
    d.device.setMusicVolume(0.5f);
    EXPECT_EQ(lines(*d.real),
              (std::vector<std::string>{"play effect click.ogg #3 volume 0.50", "stop effect #3",
                                        "play music theme.ogg volume 1.00 loop", "pause music",
                                        "music volume 0.50"}));
}

TEST(DeferredAudioDevice, ADeviceThatCannotBeMadeLeavesTheSoundSilent) {
    DeferredAudioDevice device([]() -> std::unique_ptr<engine::AudioDevice> { return nullptr; });
    // Leaves music waiting, so opening has something to start and no device to start it on.
    device.playMusic("theme.ogg", true, 1.0f);
    device.open();
    // True although no device was made: it tells that opening has taken place, not that there is
    // sound.
    EXPECT_TRUE(device.opened());
    // Nothing to hand the calls to: they are dropped without a fault.
    device.playEffect(1, "click.ogg", false, 1.0f);
    device.playMusic("theme.ogg", true, 1.0f);
    device.preloadEffect("click.ogg");
    device.setEffectsVolume(0.3f);
}

TEST(DeferredAudioDevice, TheAudioEnginesMusicStartsWhenTheDeviceOpens) {
    RecordingAudioDevice* real = nullptr;
    engine::AudioEngine audio;
    auto device = std::make_unique<DeferredAudioDevice>([&real]() -> std::unique_ptr<engine::AudioDevice> {
        auto made = std::make_unique<RecordingAudioDevice>();
        real = made.get();
        return made;
    });
    // The pointer is taken before the move; afterwards the audio engine owns the device and this
    // is the way left to open it.
    DeferredAudioDevice* deferred = device.get();
    audio.setDevice(std::move(device));
    audio.setBackgroundMusicVolume(0.5f);
    audio.playBackgroundMusic("lobby.ogg");
    EXPECT_EQ(real, nullptr);
    deferred->open();
    ASSERT_NE(real, nullptr);
    // The volume set before the music was asked for shows up twice: as the music volume and in the
    // start of the track. The track loops without having been told to here.
    EXPECT_EQ(lines(*real),
              (std::vector<std::string>{"music volume 0.50", "play music lobby.ogg volume 0.50 loop"}));
    // The engine's own answer must agree with what the device was told on opening.
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
}
