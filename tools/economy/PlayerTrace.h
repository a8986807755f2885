#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "Ledger.h"

namespace economy {

constexpr int kStages = 12;

// The wallet at one moment of a player's life.
struct Sample {
    int32_t index = 0;  // rounds played (round samples) or days lived (day samples)
    int64_t coins = 0;
    int64_t credits = 0;
    int64_t xp = 0;
    int32_t level = 0;         // as shown: getLevel + 1
    int32_t bestStage = 0;     // highest unlocked stage
    int32_t outOfCredits = 0;  // rounds: the cheapest round cannot be paid; days: a session ended so
};

struct StageTally {
    int64_t rounds = 0;
    int64_t cards = 0;
    int64_t bingos = 0;
    int64_t creditsSpent = 0;
    int64_t creditsWon = 0;  // round result and chest credits
    int64_t coinsWon = 0;
};

// What one simulated player did, from install to the last round. Built in the worker that played it,
// shipped to the parent as text, and summed there in player order.
struct PlayerTrace {
    int32_t player = 0;
    std::string policy;
    int64_t rounds = 0;
    int32_t days = 0;
    std::vector<Sample> roundSamples;  // after the rounds of roundCheckpoints()
    std::vector<Sample> daySamples;    // at the end of each day
    int32_t roundsToLevel10 = -1;      // -1: never reached
    int32_t roundsToStage5 = -1;
    Ledger ledger;
    std::array<StageTally, kStages> stages{};
    // Chest rewards drawn, by stage (index 0 = stage 1) and reward key.
    std::array<std::map<std::string, int64_t>, kStages> chests{};
    std::map<std::string, int64_t> dailyDealt;  // keys among the three prizes dealt
    std::map<std::string, int64_t> dailyWon;    // the matched prize
    int64_t dailyGames = 0;
    int64_t poolsWon = 0;
    int64_t poolsExpired = 0;
    int64_t itemsFound = 0;
    int64_t itemsBought = 0;
    int64_t timeBought = 0;
    int64_t ballsMissed = 0;
    bool negativeBalance = false;
    int32_t highestLevel = 0;  // getLevel's largest value seen

    void write(std::ostream& out) const;
    // False when the text is not a trace written by write().
    static bool read(std::istream& in, PlayerTrace& trace);
};

// Rounds after which the wallet is sampled: every round to 20, then ever sparser.
bool isRoundCheckpoint(int64_t round);

// Bingos per card at one block_percent value (the withholding sweep).
struct SweepPoint {
    int32_t blockPercent = 0;
    int64_t rounds = 0;
    int64_t cards = 0;
    int64_t bingos = 0;

    void write(std::ostream& out) const;
    static bool read(std::istream& in, SweepPoint& point);
};

}  // namespace economy
