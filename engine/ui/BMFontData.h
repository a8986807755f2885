#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/Geometry.h"

namespace engine {

// One glyph of an AngelCode bitmap font, in the page texture's pixels (origin top-left).
struct BMFontGlyph {
    uint32_t id = 0;
    Rect rect;
    // Offset of the glyph's top-left from the pen position on the line's top (y down).
    int xOffset = 0;
    int yOffset = 0;
    int xAdvance = 0;
    int page = 0;
};

struct BMFontData {
    std::string face;
    int size = 0;
    int lineHeight = 0;
    int base = 0;
    int scaleW = 0;
    int scaleH = 0;
    // page id -> texture file as written (relative to the .fnt's folder).
    std::map<int, std::string> pages;
    std::unordered_map<uint32_t, BMFontGlyph> glyphs;
    // (first << 32 | second) -> amount added to the advance between those two characters.
    std::unordered_map<uint64_t, int> kernings;
    // Lines or entries ignored because they were malformed.
    int skippedEntries = 0;

    const BMFontGlyph* glyph(uint32_t id) const {
        auto it = glyphs.find(id);
        return it == glyphs.end() ? nullptr : &it->second;
    }
    int kerning(uint32_t first, uint32_t second) const {
        auto it = kernings.find((uint64_t{first} << 32) | second);
        return it == kernings.end() ? 0 : it->second;
    }
};

// Parses the text form of an AngelCode BMFont descriptor. Returns false with `error` set when there
// is no usable font (no "common" line with a positive line height); bad char or kerning lines are
// skipped and counted.
bool parseBMFont(std::string_view text, BMFontData& out, std::string& error);

}  // namespace engine
