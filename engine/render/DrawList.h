#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Geometry.h"

namespace engine {

class Texture2D;
class Node;

struct DrawVertex {
    Vec2 position;  // world space, design points, origin bottom-left
    Vec2 texel;     // texture coordinates in pixels of the texture (ignored for solid quads)
};

// One textured (or solid, when `texture` is null) quad of a frame.
struct DrawQuad {
    const Texture2D* texture = nullptr;
    // Corners in the order bottom-left, bottom-right, top-right, top-left of the source rectangle.
    DrawVertex vertices[4];
    Color4B color;
    BlendFunc blend = BlendFunc::normal();
    int16_t scissorIndex = -1;  // index into DrawList::scissors(), -1 for none
    uint32_t textOffset = 0;    // debug text (a label's string) in the list's text arena
    uint32_t textLength = 0;
    const Node* node = nullptr;  // who drew it; for tests and diagnostics only
};

// Everything one frame draws, in painter's order. Built by the director's traversal and handed to the
// renderer; it reuses its storage from frame to frame so that a steady scene allocates nothing.
class DrawList {
public:
    void clear();

    void addQuad(const DrawQuad& quad, std::string_view debugText = {});
    // Convenience: an untextured quad covering `rect` under `world`.
    void addSolidRect(const Rect& rect, const AffineTransform& world, Color4B color,
                      const Node* node = nullptr, BlendFunc blend = BlendFunc::normal());

    // Scissor rectangles in design points (origin bottom-left). Nested rectangles intersect.
    void pushScissor(const Rect& rect);
    void popScissor();
    // A scissor rectangle outside the stack, for quads placed by hand (the letterbox fill); its index.
    int16_t addScissor(const Rect& rect);
    // Exchanges the quads with `quads` (scissors and debug texts stay): for passes that rewrite a frame.
    void swapQuads(std::vector<DrawQuad>& quads) { m_quads.swap(quads); }

    const std::vector<DrawQuad>& quads() const { return m_quads; }
    const std::vector<Rect>& scissors() const { return m_scissors; }
    size_t size() const { return m_quads.size(); }
    std::string_view textOf(const DrawQuad& quad) const;

private:
    std::vector<DrawQuad> m_quads;
    std::vector<Rect> m_scissors;
    std::vector<int16_t> m_scissorStack;
    std::string m_text;
};

}  // namespace engine
