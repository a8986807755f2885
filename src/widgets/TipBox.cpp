#include "widgets/TipBox.h"

#include <algorithm>

#include "engine/ui/Sprite.h"
#include "widgets/LayerDialog.h"

namespace TipBox {
namespace {

constexpr float kSliceOverlap = 1;

// One horizontal band of the bubble picture (rows from the picture's top), drawn `height` points tall
// with its bottom at `bottom`.
void addSlice(LayerDialog& dialog, float centreX, bool mirrored, float firstRow, float rows, float bottom,
              float height) {
    auto slice = engine::Sprite::create(kBubble);
    const engine::Size picture = slice->contentSize();
    slice->setTextureRect(engine::Rect(0, firstRow, picture.width, rows));
    slice->setFlipX(mirrored);
    slice->setAnchorPoint({0.5f, 0});
    slice->setScaleY(height / rows);
    slice->setPosition(centreX, bottom);
    dialog.addChild(slice.get());
}

}  // namespace

engine::Label* addBubbleAndText(LayerDialog& dialog, const Layout& layout, const std::string& text,
                                engine::Size skipSize) {
    const engine::Size picture = engine::Sprite::create(kBubble)->contentSize();
    const float textWidth = std::max(1.0f, picture.width - 2 * kPadding);
    auto label =
        engine::Label::create(text, kFont, kFontSize, {textWidth, 0}, engine::TextHAlignment::Center);
    // A smaller size while a word is wider than the box.
    for (float size = kFontSize; size > kSmallestFontSize; size -= 2) {
        const auto& lines = label->lines();
        if (std::all_of(lines.begin(), lines.end(), [](const engine::TextLine& l) { return l.x >= 0; }))
            break;
        label->setFontSize(size - 2);
    }
    // Lines of even length: the narrowest width that wraps into no more lines (no lone last word).
    const size_t lineCount = label->lines().size();
    if (lineCount > 1) {
        float low = textWidth / float(lineCount), high = textWidth;
        while (high - low > 4) {
            const float mid = (low + high) / 2;
            label->setDimensions({mid, 0});
            const auto& lines = label->lines();
            const bool fits =
                lines.size() <= lineCount &&
                std::all_of(lines.begin(), lines.end(), [](const engine::TextLine& l) { return l.x >= 0; });
            (fits ? high : low) = mid;
        }
        label->setDimensions({high, 0});
    }
    label->setColor(kInk);

    const float bottom = layout.skip.y - skipSize.height / 2 - kBelowButton;
    const float textBottom = layout.skip.y + skipSize.height / 2 + kButtonGap;
    const float textHeight = label->contentSize().height;
    const float top = textBottom + textHeight + kBadgeBand;
    const float height = std::max(top - bottom, kTopSlice + kBottomSlice);

    if (picture.height > kTopSlice + kBottomSlice) {
        // The stretched middle first, reaching a point under each end, so that no row of pixels falls
        // between the bands at any scale.
        const float middleRows = picture.height - kTopSlice - kBottomSlice;
        addSlice(dialog, layout.bubble.x, layout.mirrored, kTopSlice, middleRows,
                 bottom + kBottomSlice - kSliceOverlap,
                 height - kTopSlice - kBottomSlice + 2 * kSliceOverlap);
        addSlice(dialog, layout.bubble.x, layout.mirrored, picture.height - kBottomSlice, kBottomSlice,
                 bottom, kBottomSlice);
        addSlice(dialog, layout.bubble.x, layout.mirrored, 0, kTopSlice, bottom + height - kTopSlice,
                 kTopSlice);
    } else {
        // A picture too small for its ends (a placeholder): stretched whole.
        addSlice(dialog, layout.bubble.x, layout.mirrored, 0, std::max(1.0f, picture.height), bottom, height);
    }
    label->setPosition(layout.bubble.x, textBottom + textHeight / 2);
    dialog.addChild(label.get());
    return label.get();
}

}  // namespace TipBox
