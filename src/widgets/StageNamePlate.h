#pragma once

#include <cstdio>
#include <string>

// A stage's name on its plate ("UI/level<N>_name.png"), laid over the foot of the stage's cover picture
// wherever the cover shows: the lobby's carousel and the level-up's unlock badge.
namespace StageNamePlate {

// The plate's middle above the cover's foot, in the cover's points (the cover leaves that strip calm).
constexpr float kY = 27;

inline std::string path(int stageId) {
    char name[32];
    std::snprintf(name, sizeof name, "UI/level%d_name.png", stageId);
    return name;
}

}  // namespace StageNamePlate
