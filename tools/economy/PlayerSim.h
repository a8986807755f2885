#pragma once

#include <cstdint>

#include "PlayerTrace.h"
#include "Policy.h"

namespace economy {

struct SimConfig {
    long seed = 1;
    int64_t rounds = 0;  // rounds per player; 0: play `days` days
    int days = 0;
    int blockPercent = 0;
    int sessionsPerDay = 3;
    int roundsPerSession = 12;
    int sweepRounds = 200;  // rounds per block_percent value of the withholding sweep
    // Save through the game's encrypted store (on an unopened, in-memory settings store) instead of
    // keeping the records as they are: the same results at the phone's cost of every save.
    bool sealedSaves = false;
};

// The seed of a player's configuration check: the same for a player whatever worker plays it.
long playerSeed(long seed, int player, const Policy& policy);

// Plays one player from a fresh install with the process's data centre, in memory, on a virtual
// clock: each day its play sessions (lobby visits between rounds), until the rounds or days are done.
// The player's save starts empty: the previous player's is gone.
PlayerTrace simulatePlayer(const SimConfig& config, const Policy& policy, int player);

// Stage-1 rounds of four cards at one block_percent value, for the withholding sweep: an attentive
// player at a person's pace (a ball every 2.5 s), each round from the same powerup inventory.
SweepPoint sweepBlockPercent(const SimConfig& config, int blockPercent);

}  // namespace economy
