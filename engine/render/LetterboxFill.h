#pragma once

#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"

namespace engine {

// Show-all keeps the whole design area on screen and leaves margins beside it (or above and below it) when
// the screen's shape differs. So that the picture still reaches the screen's edges, every quad that covers
// the whole design area (a scene's background, a dialog's dimming, a fade) is drawn again into each margin,
// mirrored at the design area's edge: the two meet without a seam, and nothing else leaves the design area.
// Positions and touches keep the design area's mapping; only the margins change.
class LetterboxFill {
public:
    // The margins of `viewport` in design points (0 when the frame has the design's shape).
    static float marginX(const Viewport& viewport);
    static float marginY(const Viewport& viewport);
    // Whether `quad` covers the whole design area, unclipped and upright.
    static bool coversDesignArea(const DrawQuad& quad, Size design);

    // Adds the mirrored copies to `frame`, each right after the quad it copies (painter's order holds).
    // Does nothing when there are no margins. Reuses its own storage from frame to frame.
    void apply(DrawList& frame, const Viewport& viewport);

private:
    std::vector<DrawQuad> m_quads;
};

}  // namespace engine
