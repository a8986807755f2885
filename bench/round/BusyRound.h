#pragma once

#include <memory>

#include "engine/core/Ref.h"
#include "engine/core/Scene.h"

namespace engine {
class HeadlessHarness;
}
class GameMainLayer;

namespace bench {

// The busiest round screen a player sees, on the game's real screens: six cards over a data centre of
// its own (a fresh save store in a bench folder), past the countdown, with daubs and a bingo on every
// card, their star bursts running on (made endless here so every frame has them), a charged powerup
// with its glow and hint, the ball history full and the current ball called out. The round clock is
// kept from running out so the screen stays as it is.
class BusyRound {
public:
    BusyRound();
    ~BusyRound();
    BusyRound(const BusyRound&) = delete;
    BusyRound& operator=(const BusyRound&) = delete;

    bool usable() const;
    // The round scene (not yet running).
    engine::RefPtr<engine::Scene> buildScene();
    // With the scene running on `harness`'s director: plays it into its busiest state.
    void makeBusy(engine::HeadlessHarness& harness);
    // Puts the clock back to a minute, so it ticks on without ending the round (no allocation).
    void keepClockAlive();
    // Stops the clock where it is (for runs that cannot put it back between frames).
    void holdClock();
    GameMainLayer* round() const;

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

}  // namespace bench
