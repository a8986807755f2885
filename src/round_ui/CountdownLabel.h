#pragma once

#include "engine/core/Node.h"

// The big count-down words of the round's overlays: a bitmap-font label at the screen's centre that
// starts at double size and grows to twice that while it fades out over a second.
namespace countdown_label {

void show(engine::Node& parent, const char* text, const char* font, float startScale, int zOrder = 10);

}  // namespace countdown_label
