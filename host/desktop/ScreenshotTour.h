#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

namespace engine {
class Node;
class Scene;
}  // namespace engine

// One stop of the screenshot tour: what the embedded configuration server does, what to do to get
// there, what to wait for, how long to let it settle, and the name of the picture. Stops whose screen
// does not exist (nothing changed on screen, or the awaited state never came) are skipped.
struct TourStop {
    // ShowScene: replace the running scene with tourSceneFor(name) (a screen the route cannot reach yet).
    // Show: `show` puts a screen of its own on the running scene.
    // BackgroundAndReturn: the app goes to the background and comes straight back.
    // Run: the stop's own step, tourStepOf(stop) (given a way to let virtual time pass).
    enum class Action { None, Tap, Back, ShowScene, Show, BackgroundAndReturn, Run };
    enum class WaitFor { Nothing, SceneChange, ConnectionError };
    // The tour starts with the server's replies held and failing, so that the check scene and its
    // connection-error dialog are pictured before the configuration can move the game on.
    // Refuse: the server stops listening (connections are refused) until ServeNormally brings it back
    // on the same port.
    enum class Server { Keep, ReleaseFailing, ServeNormally, Refuse };
    std::string name;
    Server server = Server::Keep;
    Action action = Action::None;
    engine::Vec2 point;  // Tap: design points
    WaitFor waitFor = WaitFor::Nothing;
    double settle = 1.0;  // virtual seconds to let animations finish before the picture
    bool capture = true;  // false: a step on the way (closing a dialog)
    std::function<void(engine::Node& scene)> show = nullptr;
    // A stop of a screen still being built: the tour passes it by (its taps would land on whatever
    // stands there today). Every other stop must be reached, or the tour ends with a non-zero status.
    bool pending = false;
};

// The scene a ShowScene stop shows, by the stop's name (nullptr for none).
engine::RefPtr<engine::Scene> tourSceneFor(const std::string& stopName);

// The own step of a Run stop (given a way to let virtual time pass), or nullptr.
using TourStep = std::function<void(const std::function<void(double)>& advance)>;
const TourStep* tourStepOf(const TourStop& stop);

// What carrying out a stop's action needs of the host that runs the tour.
struct TourActionHost {
    std::function<void()> frame;  // one frame (between a tap's touch down and up, say)
    std::function<void()> enterBackground;
    std::function<void()> enterForeground;
    std::function<void(double seconds)> advance;  // frames for this much of the game's time
};

// Does what the stop asks (a tap, the back key, a trip to the background, a screen shown, its own
// step); waiting for the state it leads to is the caller's.
void performTourAction(const TourStop& stop, const TourActionHost& host);

// The route through the game's screens, in playing order: start-up check and its connection-error
// dialog, lobby with its tips and dialogs, store, card count selection, a round with its overlays.
const std::vector<TourStop>& screenshotTourRoute();

// Real seconds the tour waits for a state (a reply, a scene change) before giving the stop up.
constexpr double kTourWaitSeconds = 60.0;

// Share of pixels (0..1) whose colour differs noticeably between two frames of the same size.
double frameDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

// True when a visible connection-error dialog is in the tree under `root` (with all its ancestors
// up to `root` visible).
bool connectionErrorShown(const engine::Node* root);
