/*
 * Looks up a regular and a bold TrueType face on disk and turns UTF-8 text into canvases. Opened
 * fonts are cached by size, weight and outline width; measuring and rendering go through that one
 * cache, and the handles stay open until the renderer is destroyed. A text block is split into
 * lines, one size is chosen that suits them all, and then each line is rendered and blended onto
 * the target canvas around a centre point.
 */
#include "Text.h"

#include <SDL.h>

#include <sys/stat.h>
#include <algorithm>
#include <sstream>
#include <vector>

namespace assetgen {
namespace {

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::string firstExisting(const std::vector<std::string>& candidates) {
    for (const auto& c : candidates) {
        if (exists(c))
            return c;
    }
    return {};
}

}  // namespace

TextRenderer::TextRenderer() {
    m_regularPath = firstExisting({"/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
                                   "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"});
    // Needs m_regularPath set first: it is the last candidate, so bold text falls back to the
    // regular face when no bold file exists.
    m_boldPath = firstExisting({"/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf",
                                "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", m_regularPath});
    m_ok = !m_regularPath.empty() && TTF_Init() == 0;
}

TextRenderer::~TextRenderer() {
    // Fonts have to be closed while SDL_ttf is still initialised, so this comes before TTF_Quit.
    for (auto& [key, f] : m_fonts)
        TTF_CloseFont(f);
    if (m_ok)
        TTF_Quit();
}

TTF_Font* TextRenderer::font(int pixelSize, bool bold, int outline) {
    if (!m_ok)
        return nullptr;
    auto key = std::make_tuple(pixelSize, bold, outline);
    auto it = m_fonts.find(key);
    if (it != m_fonts.end())
        return it->second;
    TTF_Font* f = TTF_OpenFont(fontPath(bold).c_str(), pixelSize);
    // The outline is a setting of the font object itself, which is why it is part of the key:
    // plain and outlined text need separate handles.
    if (f && outline > 0)
        TTF_SetFontOutline(f, outline);
    // A failed open is stored too, so later calls get the null back without trying the file again.
    m_fonts[key] = f;
    return f;
}

int TextRenderer::fitSize(const std::string& text, int maxSize, bool bold, int maxWidth) {
    int size = std::max(maxSize, 6);
    // Shrinks by a tenth in whole numbers, so 40 is followed by 36, 32, 28 and 25. Size 6 is
    // returned unmeasured, and text may still be wider than maxWidth there.
    while (size > 6) {
        int w = 0, h = 0;
        TTF_Font* f = font(size, bold, 0);
        if (!f || TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0 || w <= maxWidth)
            break;
        size = std::max(6, size * 9 / 10);
    }
    return size;
}

static Canvas surfaceToCanvas(SDL_Surface* s, Rgba ink) {
    Canvas c(s->w, s->h);
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    if (!conv)
        return c;
    SDL_LockSurface(conv);
    for (int y = 0; y < conv->h; ++y) {
        // Rows are stepped by pitch because SDL may pad them. RGBA32 fixes the byte order, so byte
        // 3 is the alpha; the colour comes from ink alone.
        const auto* row = static_cast<const uint8_t*>(conv->pixels) + y * conv->pitch;
        for (int x = 0; x < conv->w; ++x) {
            float a = row[x * 4 + 3] / 255.f;
            if (a > 0)
                c.blendPixel(x, y, ink, a);
        }
    }
    SDL_UnlockSurface(conv);
    SDL_FreeSurface(conv);
    return c;
}

Canvas TextRenderer::render(const std::string& text, int pixelSize, bool bold, Rgba ink, int outline,
                            Rgba outlineColour) {
    TTF_Font* inner = font(pixelSize, bold, 0);
    if (!inner || text.empty())
        return Canvas(1, 1);
    SDL_Color white{255, 255, 255, 255};
    SDL_Surface* body = TTF_RenderUTF8_Blended(inner, text.c_str(), white);
    if (!body)
        return Canvas(1, 1);
    Canvas bodyCanvas = surfaceToCanvas(body, ink);
    SDL_FreeSurface(body);
    if (outline <= 0)
        return bodyCanvas;
    TTF_Font* outer = font(pixelSize, bold, outline);
    SDL_Surface* edge = outer ? TTF_RenderUTF8_Blended(outer, text.c_str(), white) : nullptr;
    if (!edge)
        return bodyCanvas;
    Canvas result = surfaceToCanvas(edge, outlineColour);
    SDL_FreeSurface(edge);
    // The outlined surface is larger by the outline width on each side; with outline 2 the body
    // goes at (2, 2) to sit centred over its edge.
    result.draw(bodyCanvas, outline, outline);
    return result;
}

void drawTextBlock(Canvas& canvas, TextRenderer& text, const std::string& lines, float cx, float cy,
                   int maxSize, int maxWidth, Rgba ink, Rgba outline, int outlineWidth) {
    std::vector<std::string> parts;
    std::stringstream ss(lines);
    std::string part;
    // An empty part between two bars is kept and takes up a line of height; a bar at the very end
    // adds no part.
    while (std::getline(ss, part, '|'))
        parts.push_back(part);
    if (parts.empty())
        return;
    int size = maxSize;
    for (const auto& p : parts) {
        if (!p.empty())
            size = std::min(size, text.fitSize(p, maxSize, true, maxWidth));
    }
    float lineHeight = size * 1.2f;
    // With size 20 and three lines, lineHeight is 24 and top is cy - 36, which puts the line
    // centres at cy - 24, cy and cy + 24.
    float top = cy - lineHeight * static_cast<float>(parts.size()) / 2.f;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].empty())
            continue;
        Canvas line = text.render(parts[i], size, true, ink, outlineWidth, outline);
        float lineCentreY = top + lineHeight * (static_cast<float>(i) + 0.5f);
        canvas.draw(line, static_cast<int>(cx - line.width() / 2.f),
                    static_cast<int>(lineCentreY - line.height() / 2.f));
    }
}

}  // namespace assetgen
