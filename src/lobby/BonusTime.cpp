#include "lobby/BonusTime.h"

#include <algorithm>
#include <cstdio>

namespace BonusTime {

int32_t remaining(int32_t start, int32_t now, int32_t span) {
    const int64_t elapsed = std::max<int64_t>(0, int64_t{now} - int64_t{start});
    return static_cast<int32_t>(std::max<int64_t>(0, int64_t{span} - elapsed));
}

std::string hhmmss(int32_t seconds) {
    seconds = std::max(0, seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, (seconds % 3600) / 60, seconds % 60);
    return text;
}

}  // namespace BonusTime
