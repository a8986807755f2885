#pragma once

// The powerup charge states of a round.
enum CharingStatus {
    CHARGING = 0,         // each daub adds a step; three steps charge
    CHARGED = 1,          // just charged: the bar plays its charged effects
    CHARGED_WAITING = 2,  // still charged, waiting for the player's tap
    COOLDOWN = 3,         // the powerup was used; each daub removes a step
    NO_POWERUP = 4,       // the player owns none; charging is off for the rest of the round
};
