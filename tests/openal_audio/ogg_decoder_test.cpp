// Ogg Vorbis decoding through libvorbisfile, from bytes in memory.
#include "engine/backend/openal/OggDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "support/VorbisTone.h"
#include "support/WaveCapture.h"

namespace {

TEST(OggDecoder, DecodesEveryFrameOfMonoAndStereoSounds) {
    struct Case {
        int rate;
        int channels;
        double seconds;
    };
    // The expected sizes are 11025 samples, then 11025 frames times two channels = 22050, then
    // only 80, a sound far shorter than one 1024-frame chunk of the tone encoder.
    for (const Case& c : {Case{22050, 1, 0.5}, Case{44100, 2, 0.25}, Case{8000, 1, 0.01}}) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " channel(s)");
        std::string error;
        auto sound = engine::decodeOgg(test_support::vorbisTone(c.seconds, c.rate, c.channels), &error);
        ASSERT_TRUE(sound) << error;
        EXPECT_EQ(sound->sampleRate, c.rate);
        EXPECT_EQ(sound->channels, c.channels);
        EXPECT_EQ(sound->samples.size(),
                  static_cast<size_t>(std::lround(c.seconds * c.rate)) * static_cast<size_t>(c.channels));
    }
}

TEST(OggDecoder, ASilentLeadStaysSilentAndTheToneKeepsItsLength) {
    auto sound = engine::decodeOgg(test_support::vorbisTone(0.3, 22050, 1, 0.2, 0.1));
    ASSERT_TRUE(sound);
    const test_support::Stretch loud = test_support::soundingStretch(sound->samples, 1);
    // The tone should start near frame 4410, within about 110 frames, and last about 6615 frames,
    // within about 220; the slack covers the codec's soft edges.
    EXPECT_NEAR(static_cast<double>(loud.begin), 0.2 * 22050, 0.005 * 22050);
    EXPECT_NEAR(static_cast<double>(loud.length()), 0.3 * 22050, 0.01 * 22050);
}

TEST(OggDecoder, DamagedOrForeignBytesAreRefusedOrCutShortWithoutCrashing) {
    // Long enough to span several Ogg pages (a short tone fits in one after the big headers).
    const std::vector<uint8_t> good = test_support::vorbisTone(20.0);
    // 20 s of mono at 22050 Hz is 441000 samples, the ceiling for the damaged copies below.
    const size_t goodSamples = 20 * 22050;
    std::string error;
    EXPECT_FALSE(engine::decodeOgg({}, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(engine::decodeOgg({'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}));
    // Cut inside the headers: no stream at all.
    EXPECT_FALSE(engine::decodeOgg(std::vector<uint8_t>(good.begin(), good.begin() + 100)));
    // Cut in the middle: what is there plays, shorter.
    auto cut = engine::decodeOgg(
        std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() * 2 / 3)));
    ASSERT_TRUE(cut);
    EXPECT_LT(cut->samples.size(), goodSamples);
    EXPECT_GT(cut->samples.size(), 0u);
    // Bytes flipped in the audio packets: decoding goes on or stops, but never overruns.
    std::vector<uint8_t> flipped = good;
    // Starting at the halfway point leaves the headers whole. XOR with a non-zero value changes
    // each byte it touches, and Ogg pages carry a checksum, so the damage shows up as lost pages.
    for (size_t i = flipped.size() / 2; i < flipped.size(); i += 97) {
        flipped[i] ^= 0x5a;
    }
    auto damaged = engine::decodeOgg(flipped);
    // Either outcome passes: no sound at all, or one no longer than the original.
    if (damaged) {
        EXPECT_LE(damaged->samples.size(), goodSamples);
    }
}

TEST(OggDecoder, MoreThanTwoChannelsAreRefused) {
    std::string error;
    // Three channels are valid Vorbis, so the encoder accepts them and the refusal comes from the
    // decoder. The message must name the channels, which rules out a failure for another reason.
    EXPECT_FALSE(engine::decodeOgg(test_support::vorbisTone(0.1, 22050, 3), &error));
    EXPECT_NE(error.find("channel"), std::string::npos);
}

TEST(OggDecoder, AStreamRewindsForLooping) {
    auto stream = engine::OggStream::open(test_support::vorbisTone(0.1));
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->frames(), 2205);
    std::vector<int16_t> first(4096), again(4096);
    // The buffer is larger than the 2205 frames, so one read has to drain the stream and the next
    // must return 0.
    const size_t got = stream->read(first.data(), first.size());
    EXPECT_EQ(got, 2205u);
    EXPECT_EQ(stream->read(first.data() + got, first.size() - got), 0u);
    ASSERT_TRUE(stream->rewind());
    EXPECT_EQ(stream->read(again.data(), again.size()), got);
    // Only the first got samples are compared, as the rest of both buffers was never filled by the
    // decoder.
    EXPECT_TRUE(std::equal(first.begin(), first.begin() + static_cast<long>(got), again.begin()));
}

}  // namespace
