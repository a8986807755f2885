#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"

// One stop of the screenshot tour: what to do to get there, how long to let it settle, and the name
// of the picture. Stops whose screen does not exist (nothing changed on screen) are skipped.
struct TourStop {
    enum class Action { None, Tap, Back, WaitForSceneChange };
    std::string name;
    Action action = Action::None;
    engine::Vec2 point;   // Tap: design points
    double settle = 1.0;  // virtual seconds to let animations finish before the picture
    bool capture = true;  // false: a step on the way (closing a dialog)
};

// The route through the game's screens, in playing order: start-up check, lobby with its tips and
// dialogs, store, card count selection, a round with its overlays.
const std::vector<TourStop>& screenshotTourRoute();

// Share of pixels (0..1) whose colour differs noticeably between two frames of the same size.
double frameDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);
