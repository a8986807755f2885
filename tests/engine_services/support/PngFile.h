#pragma once

#include <string>

#include "engine/core/Geometry.h"

namespace test_support {

// Writes a PNG of one colour, with the top-left pixel in `corner` (to tell orientation apart).
void writeSolidPng(const std::string& path, int width, int height, engine::Color4B fill,
                   engine::Color4B corner);

}  // namespace test_support
