#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Geometry.h"

namespace engine {

// One laid-out line of a system-font label: its text and where its left end sits, in points from the
// label's top-left corner (y down, to the line's top).
struct TextLine {
    std::string text;
    float x = 0;
    float y = 0;
};

// Measures and draws text in the platform's fonts. The headless backend uses the default, which has
// fixed metrics; the desktop backend installs one built on a real font library.
class FontRasterizer {
public:
    virtual ~FontRasterizer() = default;

    // Height of one line of text, in points.
    virtual float lineHeight(const std::string& fontName, float fontSize) = 0;
    // Advance width of a single line of text (no newlines), in points.
    virtual float measure(std::string_view text, const std::string& fontName, float fontSize) = 0;
    // Draws the lines white-on-transparent into `rgba` (width x height RGBA8, top row first). The label
    // tints through its vertex colour. Returns false when it could not draw (the label then shows none).
    virtual bool rasterize(const std::vector<TextLine>& lines, const std::string& fontName, float fontSize,
                           int width, int height, std::vector<uint8_t>& rgba) = 0;

    // The installed rasteriser (the default one unless a backend installed another).
    static FontRasterizer& current();
    // Installs `rasterizer` (not owned); nullptr restores the default.
    static void install(FontRasterizer* rasterizer);
};

// Deterministic metrics for tests and headless runs: every character is 0.6 x size wide and a line is
// 1.2 x size high; each visible character is drawn as a solid box, so screenshots show where text is.
class FixedMetricsFontRasterizer final : public FontRasterizer {
public:
    static constexpr float kCharWidth = 0.6f;
    static constexpr float kLineHeight = 1.2f;

    float lineHeight(const std::string& fontName, float fontSize) override;
    float measure(std::string_view text, const std::string& fontName, float fontSize) override;
    bool rasterize(const std::vector<TextLine>& lines, const std::string& fontName, float fontSize, int width,
                   int height, std::vector<uint8_t>& rgba) override;
};

}  // namespace engine
