#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class DataCenterEx;

namespace economy {

// A table's promised share of each outcome (shares add up to 1).
using Odds = std::map<std::string, double>;

// Each stage's chest odds by reward key, read from the game's own draw: the draw is run once for each
// of the 100 values its roll can take. Index 0 is stage 1.
std::vector<Odds> chestOdds(DataCenterEx& center);
// The daily bonus: every pool key is among the three prizes dealt with the same chance (shares of
// dealt keys), and, opened left to right, each is the matched one equally often.
Odds dailyDealtOdds(const DataCenterEx& center);
Odds dailyWonOdds(const DataCenterEx& center);

struct ChiSquare {
    double statistic = 0;
    int degreesOfFreedom = 0;
    double pValue = 1;
    int64_t draws = 0;
    // Too few draws for the test (an expected count below 5): neither passed nor failed.
    bool tested = false;
    // An outcome the table does not have was drawn.
    bool unexpectedOutcome = false;
};

// Pearson's test of observed counts against the odds.
ChiSquare chiSquareTest(const std::map<std::string, int64_t>& observed, const Odds& odds);

// P(X >= x) for X chi-square distributed with k degrees of freedom.
double chiSquareSurvival(double x, int k);

}  // namespace economy
