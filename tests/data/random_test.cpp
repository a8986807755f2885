#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/Util.h"
#include "engine/core/Random.h"

namespace {

// Seeds chosen to exercise the 32-bit truncation of srand48 and negative seeds.
const long kSeeds[] = {0L,
                       1L,
                       42L,
                       -1L,
                       1'800'000'000L,
                       0x7FFFFFFFL,
                       static_cast<long>(0x1234567890ABCDEFLL),
                       -2'000'000'000L,
                       65535L,
                       65536L};

TEST(Rand48, MatchesTheCLibraryForManySeeds) {
    for (long seed : kSeeds) {
        srand48(seed);
        engine::Rand48 ours(seed);
        for (int i = 0; i < 20000; ++i) {
            ASSERT_EQ(ours.next(), lrand48()) << "seed " << seed << " value " << i;
        }
    }
}

TEST(Rand48, MatchesTheCLibraryOverThousandsOfSeeds) {
    // The game seeds with the wall-clock second, so every second of a long stretch, plus seeds spread
    // over the whole 64-bit range (only their low 32 bits count).
    std::vector<long> seeds;
    for (long second = 1'766'448'000L; second < 1'766'448'000L + 2048; ++second) {
        seeds.push_back(second);
    }
    uint64_t mix = 0x9E3779B97F4A7C15ULL;
    for (int i = 0; i < 2048; ++i) {
        mix = (mix ^ (mix >> 31)) * 0xBF58476D1CE4E5B9ULL + 0x94D049BB133111EBULL;
        seeds.push_back(static_cast<long>(mix));
    }
    for (long seed : seeds) {
        srand48(seed);
        engine::Rand48 ours(seed);
        for (int i = 0; i < 256; ++i) {
            ASSERT_EQ(ours.next(), lrand48()) << "seed " << seed << " value " << i;
        }
        // Reseeding the same generator starts the sequence afresh.
        ours.seed(seed);
        srand48(seed);
        ASSERT_EQ(ours.next(), lrand48()) << "reseeded " << seed;
    }
}

TEST(Rand48, UnseededMatchesTheCLibraryStartState) {
    // libc's lrand48 before any srand48 starts from a fixed state; reproduce it from that state.
    unsigned short state[3] = {0x330E, 0xABCD, 0x1234};
    engine::Rand48 ours;
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(ours.next(), nrand48(state));
    }
}

TEST(Rand48, OverrideReplacesTheSequenceAndRestores) {
    engine::Rand48 generator(7);
    const uint64_t before = generator.state();
    generator.setOverride([] { return 0L; });
    EXPECT_EQ(generator.next(), 0);
    EXPECT_EQ(generator.state(), before);
    generator.setOverride(nullptr);
    srand48(7);
    EXPECT_EQ(generator.next(), lrand48());
}

TEST(UtilRandom, GoesThroughTheSharedGenerator) {
    Util::seedRandom(1234);
    srand48(1234);
    for (int i = 0; i < 100; ++i) {
        const long expected = lrand48();
        switch (i % 3) {
            case 0:
                EXPECT_EQ(Util::nextRandom(), expected);
                break;
            case 1:
                EXPECT_EQ(Util::percentRoll(), expected % 100);
                break;
            default:
                EXPECT_EQ(Util::randomIndex(7), static_cast<std::size_t>(expected) % 7);
        }
    }
    EXPECT_EQ(Util::randomIndex(0), 0u);
}

}  // namespace
