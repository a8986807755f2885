#pragma once

#include "engine/core/Geometry.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"

// The glow a tip puts around the control it explains: the dimmed screen brightened back inside a
// rounded rectangle on the control's bounds, fading out softly past them, with a warm halo along the
// edge. Its pictures are drawn for the size asked (one texel per point), so nothing is stretched.
class TipHighlight : public engine::Node {
public:
    // How far the glow reaches past the control's bounds, in points.
    static constexpr float kReach = 22;

    // `bounds` in the parent's space (the tip's dialog, over the whole screen).
    static engine::RefPtr<TipHighlight> create(const engine::Rect& bounds);
    explicit TipHighlight(const engine::Rect& bounds);

    const engine::Rect& bounds() const { return m_bounds; }

    // The world-space bounding box of what `node` draws itself (its content size under its transform).
    static engine::Rect worldBoundsOf(const engine::Node& node);
    // The smallest box around both.
    static engine::Rect unite(const engine::Rect& a, const engine::Rect& b);

private:
    engine::Rect m_bounds;
};
