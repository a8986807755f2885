#pragma once

#include "engine/core/Geometry.h"

namespace test_support {

// Pure colours for test pictures: a pixel read back tells at a glance which picture it came from.
inline constexpr engine::Color4B kRed{255, 0, 0, 255};
inline constexpr engine::Color4B kBlue{0, 0, 255, 255};

}  // namespace test_support
