#pragma once

#include "engine/core/Geometry.h"

namespace engine {

class DrawList;

// Where the design area lands in the window: show-all letterboxing keeps the aspect and centres it.
struct Viewport {
    Size frameSize;   // window / surface size in pixels
    Size designSize;  // design resolution in points
    Rect viewportPx;  // the design area inside the frame, in pixels, origin top-left of the frame
    float scale = 1;  // pixels per design point
};

// The seam to a graphics backend. The director calls these once per frame, in this order.
class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void beginFrame(const Viewport& viewport) = 0;
    virtual void submit(const DrawList& frame) = 0;
    virtual void endFrame() = 0;
};

}  // namespace engine
