#pragma once
// How much slower than the default build this build runs its tests. Sanitizer and emulated builds set
// BINGO_TEST_SLOWDOWN in their preset; the environment variable of the same name overrides it (a
// loaded machine). Hang guards grow by it, and the heaviest tests do about that fraction of their work
// while still covering every case they are for.

#include <chrono>
#include <cstdlib>

#ifndef BINGO_TEST_SLOWDOWN
#define BINGO_TEST_SLOWDOWN 1
#endif

namespace test_support {

inline int testSlowdown() {
    if (const char* text = std::getenv("BINGO_TEST_SLOWDOWN")) {
        const int value = std::atoi(text);
        if (value >= 1)
            return value;
    }
    return BINGO_TEST_SLOWDOWN;
}

// A hang guard of `seconds` in the default build, this build's length.
inline double guardSeconds(double seconds) {
    return seconds * testSlowdown();
}

template <typename Rep, typename Period>
std::chrono::steady_clock::duration guard(std::chrono::duration<Rep, Period> d) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(d * testSlowdown());
}

// Of `count` pieces of work, how many this build does: all of them in the default build, about
// count / slowdown elsewhere, never fewer than `atLeast` (nor more than `count`).
inline int scaledCount(int count, int atLeast) {
    const int scaled = count / testSlowdown();
    return scaled >= atLeast ? scaled : (atLeast < count ? atLeast : count);
}

}  // namespace test_support
