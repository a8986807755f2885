#pragma once

#include <cstdint>

#include "engine/core/Geometry.h"

namespace engine {

class Texture2D;

// A box of frame pixels (RGBA8, rows top first, tightly packed) that a quad is blended into by hand.
struct PixelBox {
    uint8_t* rgba = nullptr;
    int x = 0;  // the box's top-left corner in frame pixels
    int y = 0;
    int width = 0;
    int height = 0;
};

// How a blend function treats colours. Our pictures keep straight (not premultiplied) alpha, while the
// functions are written as for premultiplied pictures, where "One" already carries the source's alpha.
// So the source colour is weighted by its own alpha exactly once whatever the factors: P = rgb × a, and
// a source factor of One or SrcAlpha both give P. Additive (One, One) is then P + D and brightening
// (DstColor, One) is D + P × D, as the game's artwork expects.
struct BlendMath {
    // One channel: s is the source colour (straight, 0..1), a its alpha, d the destination.
    static float channel(BlendFunc blend, float s, float a, float d);
};

// Blends a quad into `box` pixel by pixel: corners in frame pixels (bottom-left, bottom-right, top-right,
// top-left of the source rectangle; any parallelogram), texels in pixels of `texture` (nearest sample),
// a null texture drawing the colour alone. Pixels whose centre lies outside the quad are left alone.
// Returns how many pixels it changed.
int blendQuadInto(PixelBox& box, const Vec2 corners[4], const Vec2 texels[4], const Texture2D* texture,
                  Color4B colour, BlendFunc blend);

}  // namespace engine
