#pragma once

#include <cstdint>
#include <string>

// The clock rules of the timed rewards, all in network seconds.
namespace BonusTime {

// A stage's bonus pool stays open this long after its first diamond.
inline constexpr int32_t kPoolOpenSeconds = 12 * 3600;

// Seconds of `span` left after `start` at `now`: never negative, and the whole span when the clock
// reads earlier than `start` (a negative elapsed time counts as none).
int32_t remaining(int32_t start, int32_t now, int32_t span);

// "HH:MM:SS", every part two digits.
std::string hhmmss(int32_t seconds);

}  // namespace BonusTime
