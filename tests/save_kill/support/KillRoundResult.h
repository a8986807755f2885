#pragma once

#include <cstdint>

#include "data/Records.h"
#include "round/ResultMetaEx.h"

// The result the child books as its k-th booking (k from 0), and what a store that holds exactly
// `bookings` whole bookings over a new player's records reads as.
namespace KillRoundResult {

constexpr const char* kIdentifier = "356938035643809";
// Distinct collection items: after this many bookings every one is owned.
constexpr int kDistinctItems = 120;

ResultMetaEx result(int64_t k);

struct Expected {
    ProfileInfo profile;
    int64_t powerups = 0;
};
Expected afterBookings(int64_t bookings);
// Whether item `index` (0 .. kDistinctItems - 1) is owned in `collections`.
bool owns(const CollectionInfo& collections, int index);

}  // namespace KillRoundResult
