#pragma once

#include <cstdint>
#include <string>

// The clock rules of the timed rewards, all in network seconds.
namespace BonusTime {

// A stage's bonus pool stays open this long after its first diamond.
inline constexpr int32_t kPoolOpenSeconds = 12 * 3600;
// The lobby's collect bonus comes back this long after it was taken.
inline constexpr int32_t kCollectBonusSeconds = 3 * 3600;

// Seconds of `span` left after `start` at `now`: never negative, and the whole span when the clock
// reads earlier than `start` (a negative elapsed time counts as none).
int32_t remaining(int32_t start, int32_t now, int32_t span);

// "HH:MM:SS", every part two digits.
std::string hhmmss(int32_t seconds);

// The lobby's collect bonus at `now`, taken last at `lastCollect` (0: never, so ready at once).
struct CollectBonus {
    bool ready = false;
    std::string text;  // empty when ready, else the time left ("02:59:59")
};
CollectBonus collectBonus(int32_t lastCollect, int32_t now);

// A stage picture's bonus-pool badge.
struct PoolBadge {
    enum class Show { Hidden, Loading, Countdown, Expired };
    Show show = Show::Hidden;
    std::string text;  // "Loading..." or the time left
};
// `claimed` diamonds, the first at `start`; `stale` while the network time is being fetched again.
// Expired: the 12 hours are over and the pool is to be reset (no countdown, the badge goes).
PoolBadge poolBadge(int32_t claimed, int32_t start, int32_t now, bool stale);

}  // namespace BonusTime
