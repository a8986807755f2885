/*
 * Turns lines of text into an RGBA bitmap with SDL_ttf and answers the size questions layout asks
 * beforehand. Measuring, line height and drawing all go through one font cache, so they agree on
 * the face and the rounded size. When no font can be had, the two size queries return estimates
 * while rasterizing reports failure.
 */
#include "engine/backend/desktop/SdlFontRasterizer.h"

#include <SDL.h>

#include <sys/stat.h>
#include <algorithm>
#include <cmath>

#include "engine/services/Log.h"

namespace engine {
namespace {

bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Rounds to whole pixels within 1 to 512: 23.6 gives 24, 0.3 gives 1 and 900 gives 512.
int pixelSize(float fontSize) {
    return std::clamp(static_cast<int>(std::lround(fontSize)), 1, 512);
}

}  // namespace

std::string SdlFontRasterizer::fontFileFor(const std::string& fontName) {
    const bool bold =
        fontName.find("Bold") != std::string::npos || fontName.find("bold") != std::string::npos;
    // The first existing file wins. A bold name tries both bold faces before settling for a
    // regular one; for other names the last two entries repeat the first two.
    const char* candidates[] = {
        bold ? "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf"
             : "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
        bold ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
             : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    };
    for (const char* c : candidates) {
        if (fileExists(c))
            return c;
    }
    return {};
}

SdlFontRasterizer::SdlFontRasterizer() {
    m_ok = TTF_Init() == 0;
    if (!m_ok)
        log("fonts: SDL_ttf could not start: %s", TTF_GetError());
}

SdlFontRasterizer::~SdlFontRasterizer() {
    // Fonts must be closed before TTF_Quit shuts the library down.
    for (auto& [key, f] : m_fonts) {
        if (f)
            TTF_CloseFont(f);
    }
    if (m_ok)
        TTF_Quit();
}

// The cache owns the returned font, so callers must not close it; null means none is available.
TTF_Font* SdlFontRasterizer::font(const std::string& fontName, float fontSize) {
    if (!m_ok)
        return nullptr;
    const std::string file = fontFileFor(fontName);
    // Keyed by file, not name, so names resolving to the same file share a font, as do sizes 23.6
    // and 24.2.
    auto key = std::make_pair(file, pixelSize(fontSize));
    auto it = m_fonts.find(key);
    if (it != m_fonts.end())
        return it->second;
    TTF_Font* f = file.empty() ? nullptr : TTF_OpenFont(file.c_str(), key.second);
    if (!f)
        log("fonts: no font file for \"%s\" (install fonts-liberation)", fontName.c_str());
    m_fonts[key] = f;  // a failure is remembered too, so it logs once
    return f;
}

float SdlFontRasterizer::lineHeight(const std::string& fontName, float fontSize) {
    TTF_Font* f = font(fontName, fontSize);
    return f ? static_cast<float>(TTF_FontLineSkip(f)) : fontSize * 1.2f;
}

float SdlFontRasterizer::measure(std::string_view text, const std::string& fontName, float fontSize) {
    TTF_Font* f = font(fontName, fontSize);
    // The estimate counts bytes, not characters: 5 bytes at size 20 give 60.
    if (!f)
        return fontSize * 0.6f * static_cast<float>(text.size());
    int w = 0, h = 0;
    // A string_view need not end in a zero byte, which SDL_ttf requires.
    std::string s(text);
    if (TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0)
        return 0;
    return static_cast<float>(w);
}

bool SdlFontRasterizer::rasterize(const std::vector<TextLine>& lines, const std::string& fontName,
                                  float fontSize, int width, int height, std::vector<uint8_t>& rgba) {
    TTF_Font* f = font(fontName, fontSize);
    if (!f || width <= 0 || height <= 0)
        return false;
    // Starts fully transparent, dropping any earlier content; the early return above leaves the
    // buffer untouched.
    rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    const SDL_Color white{255, 255, 255, 255};
    for (const TextLine& line : lines) {
        if (line.text.empty())
            continue;
        SDL_Surface* rendered = TTF_RenderUTF8_Blended(f, line.text.c_str(), white);
        if (!rendered)
            continue;
        // RGBA32 fixes the byte order in memory as R, G, B, A, so alpha is at offset 3 on any
        // platform.
        SDL_Surface* s = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(rendered);
        if (!s)
            continue;
        SDL_LockSurface(s);
        const int x0 = static_cast<int>(std::lround(line.x)), y0 = static_cast<int>(std::lround(line.y));
        for (int y = 0; y < s->h; ++y) {
            const int ty = y0 + y;
            if (ty < 0 || ty >= height)
                continue;
            // Rows are stepped by pitch, which may exceed four bytes per pixel times the width.
            const auto* src = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
            for (int x = 0; x < s->w; ++x) {
                const int tx = x0 + x;
                if (tx < 0 || tx >= width)
                    continue;
                uint8_t* d =
                    &rgba[(static_cast<size_t>(ty) * static_cast<size_t>(width) + static_cast<size_t>(tx)) *
                          4];
                const uint8_t a = src[x * 4 + 3];
                d[0] = d[1] = d[2] = 255;
                // Where lines overlap, the stronger coverage stays: 90 drawn over 200 leaves 200,
                // so a later line's clear pixels erase nothing.
                d[3] = std::max(d[3], a);
            }
        }
        SDL_UnlockSurface(s);
        SDL_FreeSurface(s);
    }
    return true;
}

}  // namespace engine
