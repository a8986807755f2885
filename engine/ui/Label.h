#pragma once

#include <string>
#include <vector>

#include "engine/ui/FontRasterizer.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/TextAlignment.h"

namespace engine {

// Text in a system font ("Arial" and the like), drawn through the installed FontRasterizer.
// With zero dimensions the label is as big as its text; with a width it wraps at spaces; with a height
// it aligns vertically within it. Its size is known as soon as the text is set; the picture itself is
// drawn when the label is next drawn.
class Label : public Sprite {
public:
    static RefPtr<Label> create(const std::string& text, const std::string& fontName, float fontSize);
    static RefPtr<Label> create(const std::string& text, const std::string& fontName, float fontSize,
                                Size dimensions, TextHAlignment hAlignment = TextHAlignment::Center,
                                TextVAlignment vAlignment = TextVAlignment::Top);
    ~Label() override;

    void setString(const std::string& text);
    const std::string& string() const { return m_text; }
    void setFontName(const std::string& fontName);
    const std::string& fontName() const { return m_fontName; }
    void setFontSize(float fontSize);
    float fontSize() const { return m_fontSize; }
    void setDimensions(Size dimensions);
    Size dimensions() const { return m_dimensions; }
    void setHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment horizontalAlignment() const { return m_hAlignment; }
    void setVerticalAlignment(TextVAlignment alignment);
    TextVAlignment verticalAlignment() const { return m_vAlignment; }

    // The lines as laid out for the current text (positions from the top-left, y down).
    const std::vector<TextLine>& lines() const { return m_lines; }

    void draw(DrawList& list, const AffineTransform& world) override;

protected:
    Label() = default;
    std::string_view debugText() const override { return m_text; }

private:
    void relayout();
    void rebuildTexture();

    std::string m_text;
    std::string m_fontName;
    float m_fontSize = 12;
    Size m_dimensions;
    TextHAlignment m_hAlignment = TextHAlignment::Left;
    TextVAlignment m_vAlignment = TextVAlignment::Top;
    std::vector<TextLine> m_lines;
    bool m_textureDirty = true;
};

// The name other engines give system-font labels.
using LabelTTF = Label;

}  // namespace engine
