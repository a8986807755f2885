#pragma once

#include "engine/core/Node.h"

namespace engine {

// Clips everything its subtree draws to a rectangle in design points (origin bottom-left), the way a
// scissor test does: the rectangle stays put on screen whatever the node's own transform. Nested
// scissor nodes clip to the intersection.
class ScissorNode : public Node {
public:
    static RefPtr<ScissorNode> create(const Rect& designRect);

    void setClippingRect(const Rect& designRect) { m_rect = designRect; }
    const Rect& clippingRect() const { return m_rect; }
    void setClippingEnabled(bool enabled) { m_enabled = enabled; }
    bool isClippingEnabled() const { return m_enabled; }

    void visit(DrawList& list, const AffineTransform& parentWorld) override;

protected:
    ScissorNode() = default;

private:
    Rect m_rect;
    bool m_enabled = true;
};

}  // namespace engine
