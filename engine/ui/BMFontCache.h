#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/ui/BMFontData.h"

namespace engine {

class Texture2D;

// A loaded bitmap font: its glyph table and its page textures.
struct BMFont {
    BMFontData data;
    std::map<int, Texture2D*> pages;  // retained while the font is cached
    ~BMFont();
};

// Process-wide cache of bitmap fonts by path. Game thread only.
class BMFontCache {
public:
    static BMFontCache& shared();
    // The font, loading it on first use; nullptr (and one log line per path) when missing or malformed.
    std::shared_ptr<const BMFont> font(const std::string& fntPath);
    void clear();

private:
    std::unordered_map<std::string, std::shared_ptr<const BMFont>> m_fonts;
};

}  // namespace engine
