#pragma once
// Text drawn onto canvases with SDL_ttf, from the free fonts Debian ships (Liberation, DejaVu).

#include <SDL_ttf.h>

#include <map>
#include <string>
#include <utility>

#include "Canvas.h"

namespace assetgen {

class TextRenderer {
public:
    TextRenderer();
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    bool ok() const { return m_ok; }
    const std::string& fontPath(bool bold) const { return bold ? m_boldPath : m_regularPath; }

    // One line of text rendered in ink with an optional outline; an empty canvas if nothing renders.
    Canvas render(const std::string& text, int pixelSize, bool bold, Rgba ink, int outline = 0,
                  Rgba outlineColour = Rgba{0, 0, 0, 1});
    // Largest size up to maxSize at which the line fits maxWidth.
    int fitSize(const std::string& text, int maxSize, bool bold, int maxWidth);
    TTF_Font* font(int pixelSize, bool bold, int outline);

private:
    bool m_ok = false;
    std::string m_regularPath, m_boldPath;
    std::map<std::tuple<int, bool, int>, TTF_Font*> m_fonts;
};

// Draws '|'-separated lines centred on (cx, cy) within maxWidth.
void drawTextBlock(Canvas& canvas, TextRenderer& text, const std::string& lines, float cx, float cy,
                   int maxSize, int maxWidth, Rgba ink, Rgba outline, int outlineWidth);

}  // namespace assetgen
