#pragma once

#include <SDL_ttf.h>

#include <map>
#include <string>
#include <utility>

#include "engine/ui/FontRasterizer.h"

namespace engine {

// System-font text through SDL_ttf. Font names are mapped onto the free fonts Debian ships: Liberation
// Sans (metric-compatible with Arial) for "Arial" and for any name it does not know, its bold face for
// names containing "Bold". Sizes are in design points, rendered at one pixel per point.
class SdlFontRasterizer final : public FontRasterizer {
public:
    SdlFontRasterizer();
    ~SdlFontRasterizer() override;
    SdlFontRasterizer(const SdlFontRasterizer&) = delete;
    SdlFontRasterizer& operator=(const SdlFontRasterizer&) = delete;

    bool ok() const { return m_ok; }

    float lineHeight(const std::string& fontName, float fontSize) override;
    float measure(std::string_view text, const std::string& fontName, float fontSize) override;
    bool rasterize(const std::vector<TextLine>& lines, const std::string& fontName, float fontSize, int width,
                   int height, std::vector<uint8_t>& rgba) override;

    // The font file a name resolves to.
    static std::string fontFileFor(const std::string& fontName);

private:
    TTF_Font* font(const std::string& fontName, float fontSize);

    bool m_ok = false;
    std::map<std::pair<std::string, int>, TTF_Font*> m_fonts;
};

}  // namespace engine
