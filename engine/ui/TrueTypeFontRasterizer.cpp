/*
 * Turns font names and text into line heights, widths and RGBA pixels using stb_truetype. Each
 * public query takes the mutex and asks face() for the font, which is loaded on first use and
 * cached by file; without one, the call goes to the fixed-metrics fallback. Measuring and drawing
 * share the same scale, glyph lookup and advance, so drawn text moves the pen by exactly the
 * measured width. The mutex is not recursive, so the public methods must go through face() and
 * never call one another.
 */
#include "engine/ui/TrueTypeFontRasterizer.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/services/FileUtils.h"
#include "engine/services/Log.h"
#include "engine/ui/Utf8.h"

// stb_truetype's functions stay private to this file.
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

namespace engine {
namespace {

// The caller must make sure that four bytes exist at `at`. Bytes 00 01 00 2C give 65580.
uint32_t bigEndian32(const std::vector<uint8_t>& b, size_t at) {
    return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}

// stb_truetype trusts the file's table offsets; a cut or damaged file must not send it outside the
// bytes, so every table of the directory has to lie inside the file.
bool tablesInsideFile(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 12) {
        return false;
    }
    // The table count sits in bytes 4 and 5, after which 16-byte records start at byte 12. Ten
    // tables need 12 + 160 = 172 bytes for the directory alone.
    const size_t tables = (size_t{bytes[4]} << 8) | bytes[5];
    if (tables == 0 || 12 + tables * 16 > bytes.size()) {
        return false;
    }
    for (size_t i = 0; i < tables; ++i) {
        const size_t record = 12 + i * 16;
        // The sum is taken in 64 bits because two 32-bit values could wrap round to a small number
        // and pass the test.
        const uint64_t offset = bigEndian32(bytes, record + 8);
        const uint64_t length = bigEndian32(bytes, record + 12);
        if (offset + length > bytes.size()) {
            return false;
        }
    }
    return true;
}

// Rounds first and then clamps: 17.5 gives 18, 0.3 gives 1 and 600 gives 512.
int pixelSize(float fontSize) {
    return std::clamp(static_cast<int>(std::lround(fontSize)), 1, 512);
}

bool asksForBold(const std::string& fontName) {
    std::string lower(fontName);
    // Going through unsigned char matters for names with non-ASCII bytes, as std::tolower is
    // undefined for negative values other than EOF.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("bold") != std::string::npos;
}

}  // namespace

// A loaded font file with its metrics in font units. `info` points into `bytes`, so the bytes must
// not change or be reallocated once the font is initialised.
struct TrueTypeFontRasterizer::Face {
    std::vector<uint8_t> bytes;  // stb_truetype reads the font in place
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0;

    // Uses the rounded pixel size, so sizes 17.6 and 18.2 both measure and draw as 18.
    float scale(float fontSize) const {
        return stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(pixelSize(fontSize)));
    }
    int ascentPixels(float scale) const {
        return static_cast<int>(std::ceil(static_cast<float>(ascent) * scale));
    }
    // Descent is negative below the baseline, hence the subtraction. Ascent 1800, descent -400 and
    // gap 100 at a scale of 1/128 give 17.97, so 18 pixels.
    int lineSkipPixels(float scale) const {
        return static_cast<int>(std::ceil(static_cast<float>(ascent - descent + lineGap) * scale));
    }
    // Whole-pixel advance from `glyph` to `next` (0: none), kerning included.
    int advance(int glyph, int next, float scale) const {
        int advanceWidth = 0, leftBearing = 0;
        stbtt_GetGlyphHMetrics(&info, glyph, &advanceWidth, &leftBearing);
        int kern = next != 0 ? stbtt_GetGlyphKernAdvance(&info, glyph, next) : 0;
        // Advance and kerning are rounded separately: at a scale of 1/128, 1100 and -40 units give
        // 9 + 0 = 9, where rounding their sum would give 8.
        return static_cast<int>(std::lround(static_cast<float>(advanceWidth) * scale)) +
               static_cast<int>(std::lround(static_cast<float>(kern) * scale));
    }
    std::vector<int> glyphs(std::string_view text) const {
        std::vector<int> out;
        for (uint32_t code : decodeUtf8(text)) {
            // A code point the font lacks yields glyph 0, the font's missing-glyph shape, so it
            // still takes up a place in the line.
            out.push_back(stbtt_FindGlyphIndex(&info, static_cast<int>(code)));
        }
        return out;
    }
};

TrueTypeFontRasterizer::TrueTypeFontRasterizer() = default;
// Defined here because destroying the map's unique_ptr<Face> needs the complete Face, which the
// header only declares.
TrueTypeFontRasterizer::~TrueTypeFontRasterizer() = default;

std::string TrueTypeFontRasterizer::fontFileFor(const std::string& fontName) {
    return asksForBold(fontName) ? kBoldFile : kRegularFile;
}

// Call with m_mutex held, and use the result only under that same lock: a change of pack frees the
// faces.
TrueTypeFontRasterizer::Face* TrueTypeFontRasterizer::face(const std::string& fontName) {
    // Faces belong to the pack they came from: another pack (or a pack given late) loads them anew.
    auto source = FileUtils::shared().assetSource();
    // Holding the old source in m_loadedFrom keeps it alive, so a new pack cannot reuse its
    // address and pass for it. Clearing also drops remembered failures, which gives those files
    // another try.
    if (source != m_loadedFrom) {
        m_faces.clear();
        m_loadedFrom = source;
    }
    const std::string file = fontFileFor(fontName);
    auto it = m_faces.find(file);
    if (it != m_faces.end()) {
        return it->second.get();
    }
    auto loaded = std::make_unique<Face>();
    auto bytes = FileUtils::shared().readFile(file);
    const char* problem = nullptr;
    if (!bytes) {
        problem = "missing";
    } else {
        loaded->bytes = std::move(*bytes);
        // The directory check comes first, before stb_truetype follows any table offset. The font
        // must also start at offset 0, which rules out font collections, whose first font lies
        // further in.
        if (!tablesInsideFile(loaded->bytes) || stbtt_GetFontOffsetForIndex(loaded->bytes.data(), 0) != 0 ||
            !stbtt_InitFont(&loaded->info, loaded->bytes.data(), 0)) {
            problem = "not a usable TrueType font";
        }
    }
    if (problem) {
        log("fonts: %s for \"%s\" is %s; its text is drawn as boxes", file.c_str(), fontName.c_str(),
            problem);
        loaded.reset();  // remembered as failed, so it logs once
    } else {
        stbtt_GetFontVMetrics(&loaded->info, &loaded->ascent, &loaded->descent, &loaded->lineGap);
    }
    // Taken before the move, which leaves `loaded` empty. The Face itself stays where it is on the
    // heap, so the pointer remains good.
    Face* result = loaded.get();
    m_faces[file] = std::move(loaded);
    return result;
}

bool TrueTypeFontRasterizer::hasFace(const std::string& fontName) {
    std::lock_guard lock(m_mutex);
    return face(fontName) != nullptr;
}

float TrueTypeFontRasterizer::lineHeight(const std::string& fontName, float fontSize) {
    std::lock_guard lock(m_mutex);
    const Face* f = face(fontName);
    if (!f) {
        return m_fallback.lineHeight(fontName, fontSize);
    }
    return static_cast<float>(f->lineSkipPixels(f->scale(fontSize)));
}

// Adds up pen advances, not inked pixels, so trailing spaces count. Empty text gives 0, and a
// total that kerning drives below zero is raised to 0.
float TrueTypeFontRasterizer::measure(std::string_view text, const std::string& fontName, float fontSize) {
    std::lock_guard lock(m_mutex);
    const Face* f = face(fontName);
    if (!f) {
        return m_fallback.measure(text, fontName, fontSize);
    }
    const float scale = f->scale(fontSize);
    const std::vector<int> glyphs = f->glyphs(text);
    int width = 0;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        width += f->advance(glyphs[i], i + 1 < glyphs.size() ? glyphs[i + 1] : 0, scale);
    }
    return static_cast<float>(std::max(width, 0));
}

bool TrueTypeFontRasterizer::rasterize(const std::vector<TextLine>& lines, const std::string& fontName,
                                       float fontSize, int width, int height, std::vector<uint8_t>& rgba) {
    std::lock_guard lock(m_mutex);
    const Face* f = face(fontName);
    if (!f) {
        return m_fallback.rasterize(lines, fontName, fontSize, width, height, rgba);
    }
    // Tested before the buffer is touched, so on failure `rgba` keeps what it held.
    if (width <= 0 || height <= 0) {
        return false;
    }
    // White everywhere, coverage in alpha: filtering at a glyph's edge blends no black in.
    rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 255);
    for (size_t at = 3; at < rgba.size(); at += 4) {
        rgba[at] = 0;
    }
    const float scale = f->scale(fontSize);
    std::vector<uint8_t> coverage;
    for (const TextLine& line : lines) {
        const std::vector<int> glyphs = f->glyphs(line.text);
        int penX = static_cast<int>(std::lround(line.x));
        // line.y is the top of the line: with y 10 and an ascent of 15 the baseline is row 25, and
        // a glyph whose box starts at y0 = -12 has its first row at 13.
        const int baseline = static_cast<int>(std::lround(line.y)) + f->ascentPixels(scale);
        for (size_t i = 0; i < glyphs.size(); ++i) {
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            stbtt_GetGlyphBitmapBox(&f->info, glyphs[i], scale, scale, &x0, &y0, &x1, &y1);
            const int w = x1 - x0, h = y1 - y0;
            // A space has an empty box: nothing is drawn, but the pen still advances below.
            if (w > 0 && h > 0) {
                coverage.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
                stbtt_MakeGlyphBitmap(&f->info, coverage.data(), w, h, w, scale, scale, glyphs[i]);
                for (int y = 0; y < h; ++y) {
                    const int ty = baseline + y0 + y;
                    // Clipping is done pixel by pixel, so a glyph that crosses the image's edge is
                    // cut there, not dropped whole.
                    if (ty < 0 || ty >= height) {
                        continue;
                    }
                    for (int x = 0; x < w; ++x) {
                        const int tx = penX + x0 + x;
                        if (tx < 0 || tx >= width) {
                            continue;
                        }
                        uint8_t* d = &rgba[(static_cast<size_t>(ty) * static_cast<size_t>(width) +
                                            static_cast<size_t>(tx)) *
                                           4];
                        // Neighbouring glyph boxes can overlap, through kerning for instance.
                        // Taking the larger value keeps an empty corner of one box from erasing
                        // the glyph beneath, and cannot overflow the byte as a sum could.
                        d[3] = std::max(d[3], coverage[static_cast<size_t>(y) * static_cast<size_t>(w) +
                                                       static_cast<size_t>(x)]);
                    }
                }
            }
            // Must stay the same step as in measure(), or text would no longer fit the width
            // computed for it.
            penX += f->advance(glyphs[i], i + 1 < glyphs.size() ? glyphs[i + 1] : 0, scale);
        }
    }
    return true;
}

}  // namespace engine
