/*
 * Lays a string out as one placed glyph for each character the font has, then emits textured quads
 * for them. The font is looked up once, in create(); a change of text, width or alignment reruns
 * relayout(), which rebuilds m_glyphs and the content size from nothing. draw() only reads that
 * result, so colour, opacity and blend can change without a new layout.
 */
#include "engine/ui/LabelBMFont.h"

#include <algorithm>

#include "engine/render/DrawList.h"
#include "engine/ui/BMFontCache.h"
#include "engine/ui/Utf8.h"

namespace engine {

RefPtr<LabelBMFont> LabelBMFont::create(const std::string& text, const std::string& fntFile) {
    return create(text, fntFile, 0, TextHAlignment::Left);
}

RefPtr<LabelBMFont> LabelBMFont::create(const std::string& text, const std::string& fntFile, float width,
                                        TextHAlignment alignment) {
    RefPtr<LabelBMFont> label(new LabelBMFont());
    label->setAnchorPoint({0.5f, 0.5f});
    label->setCascadeOpacityEnabled(true);
    label->setCascadeColorEnabled(true);
    label->m_font = BMFontCache::shared().font(fntFile);
    label->m_text = text;
    label->m_width = std::max(0.0f, width);
    label->m_alignment = alignment;
    label->relayout();
    return label;
}

LabelBMFont::~LabelBMFont() = default;

void LabelBMFont::setString(const std::string& text) {
    if (text == m_text)
        return;
    m_text = text;
    relayout();
}

void LabelBMFont::setAlignment(TextHAlignment alignment) {
    m_alignment = alignment;
    relayout();
}

void LabelBMFont::setWidth(float width) {
    m_width = std::max(0.0f, width);
    relayout();
}

void LabelBMFont::relayout() {
    m_glyphs.clear();
    // The glyphs are already cleared, so a label without a font has zero size and draw() has
    // nothing to loop over.
    if (!m_font) {
        setContentSize({});
        return;
    }
    const BMFontData& data = m_font->data;
    // Scratch kept between layouts, so a label whose text changes (a clock) allocates nothing.
    std::vector<uint32_t>& codes = m_codes;
    decodeUtf8(m_text, codes);
    // Counted ahead of placement because the flip to y up needs the full height. An empty string
    // counts as one line and keeps that height.
    size_t lineCount = 1 + static_cast<size_t>(std::count(codes.begin(), codes.end(), uint32_t{'\n'}));
    float height = static_cast<float>(data.lineHeight) * static_cast<float>(lineCount);

    // Lay out with y measured down from the top, then align and flip to y up.
    std::vector<float>& lineWidths = m_lineWidths;
    lineWidths.clear();
    // Holds one entry more than there are lines, so line i owns the glyphs from entry i up to
    // entry i + 1. "ab\nc" gives 0, 2, 3.
    std::vector<size_t>& lineStarts = m_lineStarts;
    lineStarts.assign(1, 0);
    float pen = 0;
    // Zero means no left neighbour, so the first glyph of a line gets no kerning.
    uint32_t previous = 0;
    size_t line = 0;
    for (uint32_t code : codes) {
        if (code == '\n') {
            lineWidths.push_back(pen);
            lineStarts.push_back(m_glyphs.size());
            pen = 0;
            previous = 0;
            ++line;
            continue;
        }
        const BMFontGlyph* glyph = data.glyph(code);
        // `previous` stays as it was, so the characters on either side of a missing one are kerned
        // as neighbours.
        if (!glyph)
            continue;
        if (previous)
            pen += static_cast<float>(data.kerning(previous, code));
        previous = code;
        Glyph placed;
        placed.code = code;
        // A glyph whose page is absent still takes its place and advances the pen; draw() skips it
        // for its null texture.
        auto page = m_font->pages.find(glyph->page);
        placed.texture = page == m_font->pages.end() ? nullptr : page->second;
        placed.rect = glyph->rect;
        float top = static_cast<float>(data.lineHeight) * static_cast<float>(line) +
                    static_cast<float>(glyph->yOffset);
        // With a line height of 32 and two lines, height is 64. A 20-high glyph on the second line
        // with yOffset 6 has top 38, so its quad starts at 64 - 38 - 20 = 6 above the bottom.
        placed.quad = Rect(pen + static_cast<float>(glyph->xOffset), height - top - glyph->rect.size.height,
                           glyph->rect.size.width, glyph->rect.size.height);
        m_glyphs.push_back(placed);
        pen += static_cast<float>(glyph->xAdvance);
    }
    // The last line has no newline to close it. This also means lineWidths is never empty when
    // max_element() is dereferenced below.
    lineWidths.push_back(pen);
    lineStarts.push_back(m_glyphs.size());

    // The set width only aligns. A 140-point line in a 100-point box shifts by -20 when centred
    // and by -40 when right-aligned, overhanging the box.
    float width = m_width > 0 ? m_width : *std::max_element(lineWidths.begin(), lineWidths.end());
    for (size_t i = 0; i < lineWidths.size(); ++i) {
        float shift = 0;
        if (m_alignment == TextHAlignment::Center)
            shift = (width - lineWidths[i]) / 2;
        else if (m_alignment == TextHAlignment::Right)
            shift = width - lineWidths[i];
        for (size_t g = lineStarts[i]; g < lineStarts[i + 1]; ++g)
            m_glyphs[g].quad.origin.x += shift;
    }
    setContentSize({std::max(0.0f, width), height});
}

void LabelBMFont::draw(DrawList& list, const AffineTransform& world) {
    Color3B color = displayedColor();
    Color4B tint{color.r, color.g, color.b, displayedOpacity()};
    for (size_t i = 0; i < m_glyphs.size(); ++i) {
        const Glyph& glyph = m_glyphs[i];
        if (!glyph.texture || glyph.rect.size.width <= 0 || glyph.rect.size.height <= 0)
            continue;
        const Rect& q = glyph.quad;
        const Rect& r = glyph.rect;
        DrawQuad quad;
        quad.texture = glyph.texture;
        // Corners run bottom-left, bottom-right, top-right, top-left. The quad has y up and the
        // page rect y down, so minY pairs with maxY; without the swap glyphs would be upside down.
        quad.vertices[0] = {world.apply({q.minX(), q.minY()}), {r.minX(), r.maxY()}};
        quad.vertices[1] = {world.apply({q.maxX(), q.minY()}), {r.maxX(), r.maxY()}};
        quad.vertices[2] = {world.apply({q.maxX(), q.maxY()}), {r.maxX(), r.minY()}};
        quad.vertices[3] = {world.apply({q.minX(), q.maxY()}), {r.minX(), r.minY()}};
        quad.color = tint;
        quad.blend = m_blend;
        quad.node = this;
        // The whole string rides on the first quad so tests can read the label's text.
        list.addQuad(quad, i == 0 ? std::string_view(m_text) : std::string_view());
    }
}

}  // namespace engine
