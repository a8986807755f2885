/*
 * Turns a string into positioned lines at once and into a texture later. A setter stores its value
 * and runs relayout(), which splits, wraps and measures the text, fills m_lines and sets the
 * texture rect, so the size is current when the setter returns. relayout() draws nothing; it
 * raises m_textureDirty, and the next draw() has rebuildTexture() rasterise m_lines. Several
 * changes between two frames thus cost several layouts but a single rasterisation.
 */
#include "engine/ui/Label.h"

#include <algorithm>
#include <cmath>

#include "engine/services/Log.h"
#include "engine/ui/TextureAccess.h"

namespace engine {
namespace {

// No label needs a texture beyond this; the cap keeps a runaway string from allocating wildly.
constexpr float kMaxTextureSide = 2048;
// Sizes are clamped to 1..512 when they are stored, so 0 becomes 1 and 600 becomes 512.
constexpr float kMaxFontSize = 512;

// Blank lines survive: "a\n\nb" gives "a", "" and "b", and an empty text gives one empty
// paragraph, so the layout has at least one line.
std::vector<std::string> splitParagraphs(const std::string& text) {
    std::vector<std::string> paragraphs;
    size_t start = 0;
    while (true) {
        size_t newline = text.find('\n', start);
        if (newline == std::string::npos) {
            paragraphs.push_back(text.substr(start));
            return paragraphs;
        }
        paragraphs.push_back(text.substr(start, newline - start));
        start = newline + 1;
    }
}

// Greedy wrapping at spaces; a word wider than the line stays whole on a line of its own.
void wrapParagraph(const std::string& paragraph, float maxWidth, FontRasterizer& fonts,
                   const std::string& font, float size, std::vector<std::string>& out) {
    std::string line;
    size_t position = 0;
    // `<=` allows a last round with an empty word when the paragraph ends in a space; "ab " keeps
    // its trailing space that way if it fits.
    while (position <= paragraph.size()) {
        size_t space = paragraph.find(' ', position);
        size_t end = space == std::string::npos ? paragraph.size() : space;
        std::string word = paragraph.substr(position, end - position);
        std::string candidate = line.empty() ? word : line + " " + word;
        // At 6 points a character and a 40-point limit, "one two three" measures 42 at "one two",
        // so "one" goes out and "two" starts the next line. The empty() test stops an overlong
        // first word from pushing a blank line ahead of itself.
        if (!line.empty() && fonts.measure(candidate, font, size) > maxWidth) {
            out.push_back(line);
            line = word;
        } else {
            line = candidate;
        }
        if (space == std::string::npos)
            break;
        position = space + 1;
    }
    // The line in progress is still unsaved here. For an empty paragraph this adds the empty line
    // that keeps its height in the layout.
    out.push_back(line);
}

}  // namespace

RefPtr<Label> Label::create(const std::string& text, const std::string& fontName, float fontSize) {
    return create(text, fontName, fontSize, Size(), TextHAlignment::Left, TextVAlignment::Top);
}

RefPtr<Label> Label::create(const std::string& text, const std::string& fontName, float fontSize,
                            Size dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    RefPtr<Label> label(new Label());
    label->m_text = text;
    label->m_fontName = fontName;
    label->m_fontSize = std::clamp(fontSize, 1.0f, kMaxFontSize);
    // A negative side becomes 0, which relayout() takes as "fit the text".
    label->m_dimensions = {std::max(0.0f, dimensions.width), std::max(0.0f, dimensions.height)};
    label->m_hAlignment = hAlignment;
    label->m_vAlignment = vAlignment;
    // The fields are set directly rather than through the setters, so creation runs one layout.
    label->relayout();
    return label;
}

Label::~Label() = default;

void Label::setString(const std::string& text) {
    if (text == m_text)
        return;
    m_text = text;
    relayout();
}

void Label::setFontName(const std::string& fontName) {
    m_fontName = fontName;
    relayout();
}

void Label::setFontSize(float fontSize) {
    m_fontSize = std::clamp(fontSize, 1.0f, kMaxFontSize);
    relayout();
}

void Label::setDimensions(Size dimensions) {
    m_dimensions = {std::max(0.0f, dimensions.width), std::max(0.0f, dimensions.height)};
    relayout();
}

void Label::setHorizontalAlignment(TextHAlignment alignment) {
    m_hAlignment = alignment;
    relayout();
}

void Label::setVerticalAlignment(TextVAlignment alignment) {
    m_vAlignment = alignment;
    relayout();
}

void Label::relayout() {
    FontRasterizer& fonts = FontRasterizer::current();
    std::vector<std::string> texts;
    for (const std::string& paragraph : splitParagraphs(m_text)) {
        if (m_dimensions.width > 0)
            wrapParagraph(paragraph, m_dimensions.width, fonts, m_fontName, m_fontSize, texts);
        else
            texts.push_back(paragraph);
    }
    float lineHeight = fonts.lineHeight(m_fontName, m_fontSize);
    std::vector<float> widths;
    float textWidth = 0;
    for (const std::string& text : texts) {
        widths.push_back(fonts.measure(text, m_fontName, m_fontSize));
        textWidth = std::max(textWidth, widths.back());
    }
    float textHeight = lineHeight * static_cast<float>(texts.size());
    // A given width is used as it is, otherwise the widest line is rounded up, so 33.2 gives a
    // 34-point box. The cap applies to both cases.
    float width =
        std::min(m_dimensions.width > 0 ? m_dimensions.width : std::ceil(textWidth), kMaxTextureSide);
    float height =
        std::min(m_dimensions.height > 0 ? m_dimensions.height : std::ceil(textHeight), kMaxTextureSide);

    // In a 100-point box, 48 points of text start at 26 when centred and at 52 at the bottom. Text
    // taller than its box gets a negative top and overhangs.
    float top = 0;
    if (m_vAlignment == TextVAlignment::Center)
        top = (height - textHeight) / 2;
    else if (m_vAlignment == TextVAlignment::Bottom)
        top = height - textHeight;
    m_lines.clear();
    for (size_t i = 0; i < texts.size(); ++i) {
        float x = 0;
        if (m_hAlignment == TextHAlignment::Center)
            x = (width - widths[i]) / 2;
        else if (m_hAlignment == TextHAlignment::Right)
            x = width - widths[i];
        m_lines.push_back({texts[i], x, top + lineHeight * static_cast<float>(i)});
    }
    setTextureRect(Rect(0, 0, width, height));
    m_textureDirty = true;
}

void Label::rebuildTexture() {
    // Cleared before the attempt, so a font that cannot be drawn is logged once per layout and not
    // on every frame.
    m_textureDirty = false;
    Size size = contentSize();
    // Dimensions may be fractional: a 50.5-point box gets 51 pixels, while the rect restored below
    // stays 50.5.
    int width = static_cast<int>(std::ceil(size.width));
    int height = static_cast<int>(std::ceil(size.height));
    Rect rect = textureRect();
    if (width <= 0 || height <= 0 || m_text.empty()) {
        setTexture(nullptr);
    } else {
        std::vector<uint8_t> pixels;
        // The buffer must hold exactly four bytes a pixel, so 51 x 20 needs 4080. Any other size
        // counts as a failed draw.
        if (!FontRasterizer::current().rasterize(m_lines, m_fontName, m_fontSize, width, height, pixels) ||
            pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
            log("label text could not be drawn in font %s", m_fontName.c_str());
            setTexture(nullptr);
        } else {
            setTexture(uiTextureFromPixels(width, height, std::move(pixels)));
        }
    }
    // setTexture resets the rect to the texture's whole (rounded-up) size; keep the laid-out size.
    setTextureRect(rect);
}

void Label::draw(DrawList& list, const AffineTransform& world) {
    // The rebuild comes first because Sprite::draw() uses the texture and rect it sets.
    if (m_textureDirty)
        rebuildTexture();
    Sprite::draw(list, world);
}

}  // namespace engine
