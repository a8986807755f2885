/*
 * Turns a reward's start time and the current clock into what the lobby shows: a ready flag, a
 * badge state or a countdown text. Both rule functions rest on remaining(), where 0 means the span
 * is over, and format a positive rest with hhmmss().
 */
#include "lobby/BonusTime.h"

#include <algorithm>
#include <cstdio>

namespace BonusTime {

int32_t remaining(int32_t start, int32_t now, int32_t span) {
    // Widened before subtracting, as the difference of two int32_t values can overflow 32 bits.
    const int64_t elapsed = std::max<int64_t>(0, int64_t{now} - int64_t{start});
    return static_cast<int32_t>(std::max<int64_t>(0, int64_t{span} - elapsed));
}

std::string hhmmss(int32_t seconds) {
    seconds = std::max(0, seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, (seconds % 3600) / 60, seconds % 60);
    return text;
}

CollectBonus collectBonus(int32_t lastCollect, int32_t now) {
    const int32_t left = remaining(lastCollect, now, kCollectBonusSeconds);
    if (left == 0) {
        return {true, ""};
    }
    return {false, hhmmss(left)};
}

PoolBadge poolBadge(int32_t claimed, int32_t start, int32_t now, bool stale) {
    if (claimed == 0) {
        return {PoolBadge::Show::Hidden, ""};
    }
    if (stale) {
        return {PoolBadge::Show::Loading, "Loading..."};
    }
    const int32_t left = remaining(start, now, kPoolOpenSeconds);
    if (left == 0) {
        return {PoolBadge::Show::Expired, ""};
    }
    return {PoolBadge::Show::Countdown, hhmmss(left)};
}

}  // namespace BonusTime
