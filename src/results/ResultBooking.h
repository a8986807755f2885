#pragma once

#include "round/ResultMetaEx.h"

class DataCenterEx;

// Books a round's result into the wallet: its three amounts, its first collection item and every chest
// reward. All of it lands in one flush of the save store, so a kill part-way leaves none of it.
namespace ResultBooking {

void book(DataCenterEx& center, const ResultMetaEx& result);

}  // namespace ResultBooking
