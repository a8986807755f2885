/*
 * Draws a subtree between a scissor push and its matching pop, or without clipping when it is
 * disabled or the node is hidden.
 */
#include "engine/ui/ScissorNode.h"

#include "engine/render/DrawList.h"

namespace engine {

RefPtr<ScissorNode> ScissorNode::create(const Rect& designRect) {
    RefPtr<ScissorNode> node(new ScissorNode());
    node->m_rect = designRect;
    return node;
}

void ScissorNode::visit(DrawList& list, const AffineTransform& parentWorld) {
    if (!m_enabled || !isVisible()) {
        Node::visit(list, parentWorld);
        return;
    }
    list.pushScissor(m_rect);
    Node::visit(list, parentWorld);
    // Popped after the children, so later siblings escape this rectangle.
    list.popScissor();
}

}  // namespace engine
