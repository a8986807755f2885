#pragma once

#include <string>

#include "engine/core/Geometry.h"
#include "engine/ui/Label.h"

class LayerDialog;

// The box of a first-play tip: the speech bubble "UI/img_tips_bg.png" with its "!" badge in a top
// corner, the tip's text and the skip button. The text is laid out by the font rasterizer that draws
// it, wrapped to the bubble's width less its padding (a size smaller while a word would not fit); the
// bubble is then sized to its content: from just under the skip button, which sits on its lower part,
// up past the text to the band its badge takes. It keeps its centre line and its width; its ends are
// drawn from the picture's own ends and only the plain middle is stretched, so corners and badge stay
// round.
namespace TipBox {

inline constexpr const char* kBubble = "UI/img_tips_bg.png";
inline constexpr const char* kFont = "Arial";
inline constexpr float kFontSize = 28;
inline constexpr float kSmallestFontSize = 16;
inline constexpr engine::Color3B kInk{45, 52, 54};
// Room kept free inside the bubble's side edges, and the band at its top where the badge sits (the
// pack's bubble draws its badge in that band's outer corner).
inline constexpr float kPadding = 30;
inline constexpr float kBadgeBand = 92;
// Gap between the text and the button under it, and the bubble's edge below the button.
inline constexpr float kButtonGap = 16;
inline constexpr float kBelowButton = 18;
// The picture's ends, drawn as they are: the badge and the top corners, the bottom corners.
inline constexpr float kTopSlice = 110;
inline constexpr float kBottomSlice = 50;

struct Layout {
    engine::Vec2 bubble;  // the bubble's centre line is its x; its height follows the content
    bool mirrored;        // the badge on the left (the round's bubble), else on the right
    engine::Vec2 skip;    // centre of the skip button
};

// Adds the bubble and the text to `dialog` (the caller adds the button, centred on layout.skip) and
// returns the text's label.
engine::Label* addBubbleAndText(LayerDialog& dialog, const Layout& layout, const std::string& text,
                                engine::Size skipSize);

}  // namespace TipBox
