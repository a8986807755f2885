#pragma once

#include <string>
#include <vector>

#include "PlayerSim.h"
#include "PlayerTrace.h"
#include "Policy.h"

namespace economy {

struct RunPlan {
    SimConfig config;
    std::vector<Policy> policies;
    int players = 0;  // per policy
    int workers = 1;
    bool sweep = true;  // the block_percent sweep, 0 to 100
    bool progress = false;
};

struct RunOutput {
    std::vector<PlayerTrace> players;  // policy by policy, player by player
    std::vector<SweepPoint> sweep;     // block_percent 0, 1, ... 100
    double seconds = 0;                // wall-clock time of the simulation
    bool ok = false;
    std::string error;
};

// Plays every job of the plan in `workers` processes (the game keeps one data centre and one random
// generator per process), each taking the next job left. Results come back in job order, so they are
// the same whatever the number of workers.
RunOutput runPlan(const RunPlan& plan);

}  // namespace economy
