#include "engine/ui/FontRasterizer.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Utf8.h"

namespace engine {
namespace {

// Returns a reference to the pointer itself, so that install can assign through it.
FontRasterizer*& installed() {
    static FontRasterizer* rasterizer = nullptr;
    return rasterizer;
}

}  // namespace

FontRasterizer& FontRasterizer::current() {
    static FixedMetricsFontRasterizer fallback;
    FontRasterizer* rasterizer = installed();
    return rasterizer ? *rasterizer : fallback;
}

// Only the pointer is stored, so the rasterizer must outlive its use here. Passing null brings the
// fallback back.
void FontRasterizer::install(FontRasterizer* rasterizer) {
    installed() = rasterizer;
}

float FixedMetricsFontRasterizer::lineHeight(const std::string&, float fontSize) {
    return kLineHeight * fontSize;
}

float FixedMetricsFontRasterizer::measure(std::string_view text, const std::string&, float fontSize) {
    // Counts decoded code points, not bytes, so a two-byte character is one cell wide. Spaces
    // count as well.
    return kCharWidth * fontSize * static_cast<float>(decodeUtf8(text).size());
}

bool FixedMetricsFontRasterizer::rasterize(const std::vector<TextLine>& lines, const std::string&,
                                           float fontSize, int width, int height,
                                           std::vector<uint8_t>& rgba) {
    // Must come before the casts below, where a negative size would turn into a huge one.
    if (width <= 0 || height <= 0)
        return false;
    rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    float charWidth = kCharWidth * fontSize;
    float boxHeight = fontSize;
    for (const TextLine& line : lines) {
        std::vector<uint32_t> codes = decodeUtf8(line.text);
        for (size_t i = 0; i < codes.size(); ++i) {
            // Nothing is painted, but the index still advances, so the gap keeps its full cell.
            if (codes[i] == ' ')
                continue;
            // A box a little inside the character's cell, from the top of the line down one font size.
            int x0 =
                static_cast<int>(std::floor(line.x + charWidth * static_cast<float>(i) + charWidth * 0.1f));
            int x1 = static_cast<int>(
                std::floor(line.x + charWidth * static_cast<float>(i + 1) - charWidth * 0.1f));
            int y0 = static_cast<int>(std::floor(line.y + fontSize * 0.1f));
            int y1 = static_cast<int>(std::floor(line.y + boxHeight));
            // Clamping keeps the writes inside the buffer. A box wholly outside the picture
            // collapses to an empty range and its loops do not run.
            x0 = std::clamp(x0, 0, width);
            x1 = std::clamp(x1, 0, width);
            y0 = std::clamp(y0, 0, height);
            y1 = std::clamp(y1, 0, height);
            for (int y = y0; y < y1; ++y) {
                for (int x = x0; x < x1; ++x) {
                    // Rows are stored top to bottom with 4 bytes per pixel: at width 10, pixel (3,
                    // 2) starts at (2 * 10 + 3) * 4 = 92.
                    size_t at =
                        (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
                    rgba[at] = rgba[at + 1] = rgba[at + 2] = rgba[at + 3] = 255;
                }
            }
        }
    }
    return true;
}

}  // namespace engine
