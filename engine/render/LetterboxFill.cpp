/*
 * Fills the margins around the design area with mirrored copies of the quads that cover it. It
 * measures the margins, looks for a covering quad, registers two scissor rectangles, then rebuilds
 * the quad list and swaps it into the frame. The copies depend on those scissors, so they belong
 * to the frame they were made for.
 */
#include "engine/render/LetterboxFill.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// A background placed by hand may miss the design area's edge by a fraction of a point.
constexpr float kCoverSlack = 0.5f;
// A margin thinner than this rounds to no pixel column.
constexpr float kNoMargin = 0.01f;

enum class Mirror { Left, Right, Bottom, Top };

// Reflects positions across one design edge and leaves texels alone, so the image itself is
// flipped. With a width of 960, a corner at x = 960 stays put on the right side and one at 0 goes
// to 1920.
DrawQuad mirrored(const DrawQuad& quad, Mirror side, Size design, int16_t scissor) {
    DrawQuad copy = quad;
    for (DrawVertex& v : copy.vertices) {
        switch (side) {
            case Mirror::Left:
                v.position.x = -v.position.x;
                break;
            case Mirror::Right:
                v.position.x = 2 * design.width - v.position.x;
                break;
            case Mirror::Bottom:
                v.position.y = -v.position.y;
                break;
            case Mirror::Top:
                v.position.y = 2 * design.height - v.position.y;
                break;
        }
    }
    copy.scissorIndex = scissor;
    return copy;
}

}  // namespace

float LetterboxFill::marginX(const Viewport& viewport) {
    // An origin of 100 pixels at scale 2 is a margin of 50 points. A scale of zero or less counts
    // as no margin, which avoids the division.
    return viewport.scale > 0 ? std::max(0.0f, viewport.viewportPx.origin.x / viewport.scale) : 0;
}

float LetterboxFill::marginY(const Viewport& viewport) {
    return viewport.scale > 0 ? std::max(0.0f, viewport.viewportPx.origin.y / viewport.scale) : 0;
}

bool LetterboxFill::coversDesignArea(const DrawQuad& quad, Size design) {
    // A clipped quad may show less than its corners suggest, and a fully transparent one is not
    // worth copying. This also rules out the mirrored copies, since they carry a scissor.
    if (quad.scissorIndex >= 0 || quad.color.a == 0)
        return false;
    const DrawVertex* v = quad.vertices;
    // Upright: bottom-left, bottom-right, top-right, top-left share their edges (mirrored sprites too).
    if (v[0].position.y != v[1].position.y || v[2].position.y != v[3].position.y ||
        v[0].position.x != v[3].position.x || v[1].position.x != v[2].position.x)
        return false;
    // Min and max are needed because a flipped sprite can have its left corners on the right.
    const float x0 = std::min(v[0].position.x, v[1].position.x);
    const float x1 = std::max(v[0].position.x, v[1].position.x);
    const float y0 = std::min(v[0].position.y, v[3].position.y);
    const float y1 = std::max(v[0].position.y, v[3].position.y);
    return x0 <= kCoverSlack && y0 <= kCoverSlack && x1 >= design.width - kCoverSlack &&
           y1 >= design.height - kCoverSlack;
}

void LetterboxFill::apply(DrawList& frame, const Viewport& viewport) {
    const float mx = marginX(viewport);
    const float my = marginY(viewport);
    if (mx < kNoMargin && my < kNoMargin)
        return;
    const Size design = viewport.designSize;
    bool any = false;
    // Looks first, so a frame without a covering quad gets no scissors and no rebuilt list.
    for (const DrawQuad& q : frame.quads()) {
        if (coversDesignArea(q, design)) {
            any = true;
            break;
        }
    }
    if (!any)
        return;
    // Each copy is cut to its margin (a point more, so rounding leaves no gap at the screen's edge).
    int16_t first = -1, second = -1;
    Mirror firstSide = Mirror::Left, secondSide = Mirror::Right;
    if (mx >= kNoMargin) {
        // With a margin of 50 and a width of 960, the left cut runs from -51 to 0 and the right
        // one from 960 to 1011. Both stop exactly at the design edge, so copies never draw over
        // the scene.
        first = frame.addScissor(Rect(-mx - 1, -my - 1, mx + 1, design.height + 2 * my + 2));
        second = frame.addScissor(Rect(design.width, -my - 1, mx + 1, design.height + 2 * my + 2));
    } else {
        firstSide = Mirror::Bottom;
        secondSide = Mirror::Top;
        first = frame.addScissor(Rect(-1, -my - 1, design.width + 2, my + 1));
        second = frame.addScissor(Rect(-1, design.height, design.width + 2, my + 1));
    }
    m_quads.clear();
    for (const DrawQuad& q : frame.quads()) {
        // The result goes to a separate vector because growing the frame's own list would
        // invalidate this loop.
        m_quads.push_back(q);
        if (!coversDesignArea(q, design))
            continue;
        m_quads.push_back(mirrored(q, firstSide, design, first));
        m_quads.push_back(mirrored(q, secondSide, design, second));
    }
    // The swap leaves the frame's old storage in m_quads, to be cleared and reused by the next
    // call that rebuilds.
    frame.swapQuads(m_quads);
}

}  // namespace engine
