/*
 * Runs decodeUtf8 over a table of well-formed and broken byte strings and compares the resulting
 * code points.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Utf8.h"

namespace {

// The Unicode replacement character.
constexpr uint32_t kBad = 0xFFFD;

TEST(Utf8, DecodesWellFormedTextAndReplacesEachBrokenByte) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<uint32_t> expected;
    };
    // E2 82 AC carries the bits 2, 02 and 2C, which join to 0x20AC. Broken input gives one
    // replacement per byte, not per sequence, and decoding resumes at the next byte, so the 'x'
    // after a lone C3 survives.
    const std::vector<Case> cases = {
        {"ascii", "Bingo!", {'B', 'i', 'n', 'g', 'o', '!'}},
        {"two bytes", "\xC3\xA9", {0xE9}},
        {"three bytes", "\xE2\x82\xAC", {0x20AC}},
        {"four bytes", "\xF0\x9F\x8E\xB1", {0x1F3B1}},
        {"cut in the middle of a character", "a\xE2\x82", {'a', kBad, kBad}},
        {"stray continuation byte", "\x80x", {kBad, 'x'}},
        {"lead byte followed by ascii", "\xC3x", {kBad, 'x'}},
        {"overlong slash", "\xC0\xAF", {kBad, kBad}},
        {"surrogate half", "\xED\xA0\x80", {kBad, kBad, kBad}},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", {kBad, kBad, kBad, kBad}},
        {"invalid lead bytes", "\xF8\xFF", {kBad, kBad}},
        {"empty", "", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::decodeUtf8(c.text), c.expected) << c.what;
}

}  // namespace
