#pragma once

#include <string>
#include <vector>

#include "Frequencies.h"
#include "Workers.h"

class DataCenterEx;

namespace economy {

// The tables a run is checked against.
struct Promises {
    std::vector<Odds> chests;  // index 0 = stage 1
    Odds dailyDealt;
    Odds dailyWon;
    int maxLevel = 0;  // getLevel may not exceed maxLevel - 1 (the table's last level)
};
Promises promisesOf(DataCenterEx& center);

struct CheckResult {
    bool passed = true;
    std::vector<std::string> lines;  // what was checked and how it came out
};

// Conservation for every player and currency, no negative balance, no level beyond the table, and
// the chest and daily-draw frequencies against their tables (chi-square at 1 % for the whole family
// of tables: each table at 1 % divided by the number of tables tested).
CheckResult checkRun(const RunOutput& run, const Promises& promises);

// Writes the CSVs into `folder` (which must exist). False when a file cannot be written.
bool writeCsvs(const std::string& folder, const RunOutput& run, const Promises& promises);

}  // namespace economy
