#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Node.h"
#include "engine/ui/TextAlignment.h"

namespace engine {

struct BMFont;
class Texture2D;

// Text in an AngelCode bitmap font: one quad per glyph from the font's page textures. Characters the
// font lacks are skipped; kerning pairs adjust the advance. A missing font logs once and shows nothing.
class LabelBMFont : public Node {
public:
    struct Glyph {
        uint32_t code = 0;
        Texture2D* texture = nullptr;
        Rect rect;  // in the page texture (origin top-left)
        Rect quad;  // in content space (origin bottom-left)
    };

    static RefPtr<LabelBMFont> create(const std::string& text, const std::string& fntFile);
    static RefPtr<LabelBMFont> create(const std::string& text, const std::string& fntFile, float width,
                                      TextHAlignment alignment = TextHAlignment::Left);
    ~LabelBMFont() override;

    void setString(const std::string& text);
    const std::string& string() const { return m_text; }
    void setAlignment(TextHAlignment alignment);
    // A width > 0 sets the box lines are aligned in (no wrapping).
    void setWidth(float width);
    bool hasFont() const { return m_font != nullptr; }

    const std::vector<Glyph>& glyphs() const { return m_glyphs; }

    void setBlendFunc(BlendFunc blend) { m_blend = blend; }
    BlendFunc blendFunc() const { return m_blend; }

    void draw(DrawList& list, const AffineTransform& world) override;

private:
    LabelBMFont() = default;
    void relayout();

    std::shared_ptr<const BMFont> m_font;
    std::string m_text;
    float m_width = 0;
    TextHAlignment m_alignment = TextHAlignment::Left;
    std::vector<Glyph> m_glyphs;
    std::vector<uint32_t> m_codes;
    std::vector<float> m_lineWidths;
    std::vector<size_t> m_lineStarts;
    BlendFunc m_blend = BlendFunc::normal();
};

}  // namespace engine
