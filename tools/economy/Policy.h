#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace economy {

// How a simulated player plays a round. Stage and card count are always the lobby's best: the highest
// unlocked stage whose one card is affordable, with as many cards as the credits cover.
struct Policy {
    std::string name;
    int missPercent = 0;          // balls whose daubs the player misses
    double secondsPerStep = 1.0;  // the player's pace: one ball looked at per step
    bool usePowerups = true;
    bool buyTime = true;  // accepts the time offer whenever the coins cover it
    // Buys collection items with coins, keeping this many coins back.
    long long collectionReserve = 2000;
};

// "perfect", "slow" or "nopowerups".
std::optional<Policy> policyNamed(std::string_view name);
const std::vector<std::string>& policyNames();

}  // namespace economy
