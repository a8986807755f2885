/*
 * Supplies pi as a float, so phase arithmetic stays in single precision.
 */
#pragma once

#include <numbers>

namespace assetgen {

inline constexpr float kPi = std::numbers::pi_v<float>;

}  // namespace assetgen
