/*
 * Turns UTF-8 bytes into code points in one forward pass: the lead byte gives the length, the
 * following bytes add six bits each, and the result is checked before it is kept.
 */
#include "engine/ui/Utf8.h"

namespace engine {

std::vector<uint32_t> decodeUtf8(std::string_view text) {
    std::vector<uint32_t> out;
    decodeUtf8(text, out);
    return out;
}

void decodeUtf8(std::string_view text, std::vector<uint32_t>& out) {
    constexpr uint32_t kReplacement = 0xFFFD;
    out.clear();
    // Each code point uses up at least one byte, so the byte count is always room enough.
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        auto lead = static_cast<unsigned char>(text[i]);
        int length = lead < 0x80           ? 1
                     : (lead >> 5) == 0x6  ? 2
                     : (lead >> 4) == 0xE  ? 3
                     : (lead >> 3) == 0x1E ? 4
                                           : 0;
        if (length == 0 || i + static_cast<size_t>(length) > text.size()) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        // The mask strips the length bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
        bool valid = true;
        for (int k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms and surrogates are as bad as broken bytes.
        static constexpr uint32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (!valid || code < kMinimum[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            out.push_back(kReplacement);
            // Moving on by one byte lets a good character right after a broken lead still be
            // decoded.
            ++i;
            continue;
        }
        out.push_back(code);
        i += static_cast<size_t>(length);
    }
}

}  // namespace engine
