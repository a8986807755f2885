#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"
#include "engine/services/Texture2D.h"

namespace desktop_test {

// Points SDL at drivers that need neither a display nor a sound card (before any SDL start-up).
void useHeadlessSdlDrivers();

// A texture of one colour.
engine::RefPtr<engine::Texture2D> solidTexture(int width, int height, engine::Color4B colour);
// A texture whose left half is `left` and right half `right`.
engine::RefPtr<engine::Texture2D> twoColourTexture(int width, int height, engine::Color4B left,
                                                   engine::Color4B right);

// A viewport that maps design points onto pixels one to one (origin bottom-left).
engine::Viewport identityViewport(int width, int height);

// A quad showing all of `texture` (or a solid quad when it is null) over the design rectangle.
engine::DrawQuad quadOver(const engine::Rect& rect, const engine::Texture2D* texture, engine::Color4B colour,
                          engine::BlendFunc blend = engine::BlendFunc::normal());

// One pixel of an RGBA8 frame (rows top first).
engine::Color4B pixelAt(const std::vector<uint8_t>& rgba, int width, int x, int y);

std::string describe(engine::Color4B c);
// True when every channel but alpha is within `tolerance`.
bool near(engine::Color4B actual, engine::Color4B expected, int tolerance);

}  // namespace desktop_test
