/*
 * Covers the small Util helpers for number text, splitting, time display and counter animation,
 * plus the thin wrappers over the engine's clock and audio. The text and number helpers are run
 * through tables of inputs that concentrate on edge cases. The clock and audio tests swap in a
 * manual clock and a recording device on shared engine state.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "app/Util.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/Clock.h"

namespace {

TEST(Util, Int2Str) {
    // 4294967296 is 2^32, which a 32-bit conversion would turn into 0. LLONG_MIN has no positive
    // counterpart, so negating it before printing would overflow.
    const std::pair<long long, const char*> cases[] = {
        {0, "0"}, {-42, "-42"}, {4294967296LL, "4294967296"}, {LLONG_MIN, "-9223372036854775808"}};
    for (const auto& [v, text] : cases) {
        EXPECT_EQ(Util::int2Str(v), text);
    }
}

TEST(Util, Split) {
    using Pieces = std::vector<std::string>;
    // Empty pieces at the start and in the middle are kept, but nothing is added after a final
    // separator: "a,b," gives two pieces, a lone "," gives one empty piece and an empty text gives
    // none.
    const std::pair<const char*, Pieces> cases[] = {
        {"a,,b", {"a", "", "b"}}, {"a,b,", {"a", "b"}}, {"", {}},         {"abc", {"abc"}},
        {",a", {"", "a"}},        {",", {""}},          {",,", {"", ""}}, {"COINS_190", {"COINS_190"}},
    };
    for (const auto& [text, pieces] : cases) {
        EXPECT_EQ(Util::split(text, ','), pieces) << text;
    }
    EXPECT_EQ(Util::split("COINS_190", '_'), (Pieces{"COINS", "190"}));
}

TEST(Util, FormatTime) {
    // Fractions are cut off, not rounded, so 59.99 shows 0:59. Minutes run past 60 without an
    // hours field, as in 3601 = 60 * 60 + 1. NaN and values too large to convert show 0:00.
    const std::pair<float, const char*> cases[] = {{70.0f, "1:10"}, {9.9f, "0:09"},   {600.0f, "10:00"},
                                                   {0.0f, "0:00"},  {59.99f, "0:59"}, {3601.0f, "60:01"},
                                                   {NAN, "0:00"},   {1e30f, "0:00"}};
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(Util::formatTime(seconds), text) << seconds;
    }
}

TEST(Util, UpdateDuration) {
    struct Case {
        long long delta;
        float interval;
        int step;
        float total;
    };
    // Cases sit on both sides of the limits 10, 50, 100 and 1000. Up to 100 the total is delta *
    // interval, so 11 takes 11 * 0.05 = 0.55. Above that the interval is 0, the step grows
    // instead, and the total is delta / (step * 60): 101 / 300 is about 0.337.
    const Case cases[] = {
        {1, 0.1f, 1, 0.1f},
        {10, 0.1f, 1, 1.0f},
        {11, 0.05f, 1, 0.55f},
        {50, 0.05f, 1, 2.5f},
        {51, 0.02f, 1, 1.02f},
        {100, 0.02f, 1, 2.0f},
        {101, 0.0f, 5, 101.0f / 300},
        {1000, 0.0f, 5, 1000.0f / 300},
        {1001, 0.0f, 10, 1001.0f / 600},
        {5'000'000'000LL, 0.0f, 10, 5e9f / 600},
    };
    for (const Case& c : cases) {
        const std::optional<UpdaterConfig> config = Util::getUpdateDuration(c.delta);
        ASSERT_TRUE(config) << c.delta;
        EXPECT_FLOAT_EQ(config->m_interval, c.interval) << c.delta;
        EXPECT_EQ(config->m_step, c.step) << c.delta;
        // The tolerance scales with the total, since the last case comes to about 8.3 million,
        // where a fixed small margin would be finer than a float can hold.
        EXPECT_NEAR(config->m_total_time, c.total, c.total * 1e-5) << c.delta;
    }
    EXPECT_NEAR(Util::getUpdateDuration(101)->m_total_time, 0.337f, 0.001f);
    EXPECT_NEAR(Util::getUpdateDuration(1001)->m_total_time, 1.668f, 0.001f);
    // With nothing to count up there is no configuration at all, so callers must test the optional
    // before using it.
    EXPECT_FALSE(Util::getUpdateDuration(0));
    EXPECT_FALSE(Util::getUpdateDuration(-5));
}

TEST(Util, SystemTickReadsTheEngineClock) {
    engine::ManualClock clock(1'800'000'000.75);
    engine::setClock(&clock);
    EXPECT_EQ(Util::getCurrentSystemTick(), 1'800'000'000);
    clock.advance(10);
    EXPECT_EQ(Util::getCurrentSystemTick(), 1'800'000'010);
    // The manual clock is a local variable, so the engine must let go of it before the test
    // returns.
    engine::setClock(nullptr);
}

TEST(Util, AudioWrappersAddTheOggExtension) {
    engine::AudioEngine& audio = engine::AudioEngine::shared();
    // Setting no device makes the engine use its recording one, which is why the pointer is
    // fetched only after this call.
    audio.setDevice(nullptr);
    engine::RecordingAudioDevice* recorder = audio.recordingDevice();
    ASSERT_NE(recorder, nullptr);

    const unsigned id = Util::playEffect("music/tap", false);
    EXPECT_NE(id, 0u);
    Util::stopEffect(id);
    Util::unloadEffect("music/tap");
    Util::playBackgroudMusic("music/bg", true);

    using Kind = engine::RecordingAudioDevice::Kind;
    // Copied before the final stop, so that call isn't among the four events.
    const std::vector<engine::RecordingAudioDevice::Event> events = recorder->events();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].kind, Kind::PlayEffect);
    EXPECT_EQ(events[0].path, "music/tap.ogg");
    EXPECT_EQ(events[1].kind, Kind::StopEffect);
    EXPECT_EQ(events[1].id, id);
    EXPECT_EQ(events[2].kind, Kind::UnloadEffect);
    EXPECT_EQ(events[2].path, "music/tap.ogg");
    EXPECT_EQ(events[3].kind, Kind::PlayMusic);
    EXPECT_EQ(events[3].path, "music/bg.ogg");
    EXPECT_TRUE(events[3].loop);
    audio.stopBackgroundMusic();
}

}  // namespace
