/*
 * Collects a frame's quads in drawing order, with their scissor rectangles and debug texts in side
 * arrays that quads refer to by index or offset. Pushing and popping scissors decides which index
 * addQuad stamps on later quads. Those references hold until clear, which empties all the arrays
 * together.
 */
#include "engine/render/DrawList.h"

namespace engine {

void DrawList::clear() {
    m_quads.clear();
    m_scissors.clear();
    m_scissorStack.clear();
    m_text.clear();
}

void DrawList::addQuad(const DrawQuad& quad, std::string_view debugText) {
    DrawQuad& added = m_quads.emplace_back(quad);
    // The caller's scissor index and text range are overwritten, so a quad copied from elsewhere
    // brings no stale references.
    added.scissorIndex = m_scissorStack.empty() ? int16_t(-1) : m_scissorStack.back();
    if (!debugText.empty()) {
        added.textOffset = uint32_t(m_text.size());
        added.textLength = uint32_t(debugText.size());
        m_text.append(debugText);
    } else {
        added.textOffset = 0;
        added.textLength = 0;
    }
}

void DrawList::addSolidRect(const Rect& rect, const AffineTransform& world, Color4B color, const Node* node,
                            BlendFunc blend) {
    DrawQuad quad;
    quad.vertices[0].position = world.apply({rect.minX(), rect.minY()});
    quad.vertices[1].position = world.apply({rect.maxX(), rect.minY()});
    quad.vertices[2].position = world.apply({rect.maxX(), rect.maxY()});
    quad.vertices[3].position = world.apply({rect.minX(), rect.maxY()});
    quad.color = color;
    quad.blend = blend;
    quad.node = node;
    addQuad(quad);
}

void DrawList::pushScissor(const Rect& rect) {
    Rect clipped = rect;
    if (!m_scissorStack.empty()) {
        // The top of the stack is already cut to its own parents, so one intersection is enough.
        // Disjoint rectangles, such as x 0–100 and 150–200, give width 0, not a negative one.
        const Rect& outer = m_scissors[size_t(m_scissorStack.back())];
        float x0 = std::max(outer.minX(), rect.minX());
        float y0 = std::max(outer.minY(), rect.minY());
        float x1 = std::min(outer.maxX(), rect.maxX());
        float y1 = std::min(outer.maxY(), rect.maxY());
        clipped = Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
    }
    m_scissors.push_back(clipped);
    m_scissorStack.push_back(int16_t(m_scissors.size() - 1));
}

void DrawList::popScissor() {
    // Only the stack shrinks; the rectangle stays in m_scissors for the quads that use it.
    if (!m_scissorStack.empty())
        m_scissorStack.pop_back();
}

int16_t DrawList::addScissor(const Rect& rect) {
    m_scissors.push_back(rect);
    return int16_t(m_scissors.size() - 1);
}

std::string_view DrawList::textOf(const DrawQuad& quad) const {
    // Adding as size_t keeps the sum from wrapping at 32 bits.
    if (quad.textLength == 0 || size_t(quad.textOffset) + quad.textLength > m_text.size())
        return {};
    return std::string_view(m_text).substr(quad.textOffset, quad.textLength);
}

}  // namespace engine
