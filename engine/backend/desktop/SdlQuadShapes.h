#pragma once

#include <SDL.h>

#include "engine/render/DrawList.h"

namespace engine {

// How a quad's corners (SDL vertices in frame pixels, y down) are best handed to SDL.
// Where a quad stands against the clip rectangle.
enum class ClipFit {
    Outside,  // nothing of it shows: skip it
    Whole,    // drawn as it is; SDL clips what sticks out
    Cut       // cut to the clip rectangle here, texture coordinates moved along
};

// SDL's software renderer clips a stretched upright copy by whole source texels, so a small texture
// stretched wide and cut by a scissor (a one-pixel bar in a scrolling strip) loses all its texels and
// vanishes. Such quads (fewer than two texels left showing along a side) are cut here instead, and a
// range narrower than one texel is widened to the texel under its middle, which is what nearest
// sampling shows anyway. `textureWidth`/`textureHeight` of 0 ask for no cutting (other renderers clip
// each pixel exactly).
ClipFit fitToClip(SDL_Vertex v[4], const SDL_Rect& clip, int textureWidth, int textureHeight);

// The arguments of SDL_RenderCopyEx for a quad.
struct RectangleCopy {
    SDL_Rect source{};
    SDL_FRect target{};
    double angle = 0;  // degrees clockwise on screen
    SDL_RendererFlip flip = SDL_FLIP_NONE;
};

// The copy for a quad that is a rectangle (turned or not, mirrored or not) showing a whole-texel
// rectangle of its texture, straight or stored a quarter turned; false for anything else.
bool asRectangleCopy(const SDL_Vertex v[4], const DrawVertex (&design)[4], RectangleCopy& out);

// The frame-pixel rectangle of a quad's corners (y down; bottom-left, bottom-right, top-right, top-left)
// when they are whole pixels on an upright rectangle; false for anything else. SDL's software renderer
// fills such a solid quad with SDL_RenderFillRect to the very same pixels as its two triangles, in
// one pass instead of a scratch surface per triangle.
bool asWholePixelRect(const SDL_Vertex v[4], SDL_Rect& rect);

}  // namespace engine
