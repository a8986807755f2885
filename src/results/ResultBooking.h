#pragma once

#include <cstdint>
#include <optional>

#include "round/ResultMetaEx.h"

class DataCenterEx;

// Books a round's result into the wallet: its three amounts, its first collection item and every chest
// reward. All of it lands in one flush of the save store, so a kill part-way leaves none of it.
namespace ResultBooking {

void book(DataCenterEx& center, const ResultMetaEx& result);

// The credits the result's level check adds to the result before it is booked: those of the level
// that `xpWon` reaches; nothing when it reaches no new level.
std::optional<int> levelUpCredits(const DataCenterEx& center, int64_t xpWon);

}  // namespace ResultBooking
