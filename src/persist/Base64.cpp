/*
 * Converts bytes to Base64 text and back without keeping any state. Both directions work from one
 * alphabet: the decode table is built from it at compile time, so the two cannot drift apart.
 * Encoding fills a string sized in advance, while decoding collects six bits per character and
 * hands out a byte whenever eight are ready.
 */
#include "persist/Base64.h"

#include <array>
#include <cstdint>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> makeDecodeTable() {
    // Zero is a real value (the letter A), so unused entries must hold -1 for the decoder to tell
    // them apart.
    std::array<int8_t, 256> table{};
    for (auto& entry : table) {
        entry = -1;
    }
    for (int i = 0; i < 64; ++i) {
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
    }
    return table;
}

constexpr std::array<int8_t, 256> kDecode = makeDecodeTable();

}  // namespace

std::string Base64::quelSaveData(const unsigned char* data, std::size_t len) {
    // Written in place: every save seals a record, and a character-by-character append was most of it.
    std::string out((len + 2) / 3 * 4, '=');
    char* to = out.data();
    std::size_t i = 0;
    for (; i + 3 <= len; i += 3) {
        const uint32_t triple = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8) | data[i + 2];
        *to++ = kAlphabet[(triple >> 18) & 63];
        *to++ = kAlphabet[(triple >> 12) & 63];
        *to++ = kAlphabet[(triple >> 6) & 63];
        *to++ = kAlphabet[triple & 63];
    }
    // One or two bytes may be left over. Their unused positions keep the "=" the string was filled
    // with: 4 bytes give (4 + 2) / 3 * 4 = 8 characters, the last two of them "=".
    const std::size_t rest = len - i;
    if (rest > 0) {
        uint32_t triple = uint32_t{data[i]} << 16;
        if (rest == 2) {
            triple |= uint32_t{data[i + 1]} << 8;
        }
        *to++ = kAlphabet[(triple >> 18) & 63];
        *to++ = kAlphabet[(triple >> 12) & 63];
        if (rest == 2) {
            *to = kAlphabet[(triple >> 6) & 63];
        }
    }
    return out;
}

std::vector<unsigned char> Base64::quelParseData(const std::string& text) {
    std::vector<unsigned char> out;
    out.reserve(text.size() / 4 * 3);
    uint32_t bits = 0;
    int bitCount = 0;
    for (const char c : text) {
        const int8_t value = kDecode[static_cast<unsigned char>(c)];
        if (value < 0) {
            break;  // "=" or any character outside the alphabet ends the data
        }
        // Bits already handed out are not cleared; they shift off the top. At most 12 bits are
        // still wanted here, 6 waiting and 6 new, so 32 are plenty.
        bits = (bits << 6) | static_cast<uint32_t>(value);
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            out.push_back(static_cast<unsigned char>((bits >> bitCount) & 0xFF));
        }
    }
    return out;
}
