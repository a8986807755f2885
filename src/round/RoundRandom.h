#pragma once

#include "engine/core/Random.h"

// Every random choice of a round goes through the process-wide lrand48 generator:
// an index below n is the next value modulo n, a percentage roll the next value modulo 100.
namespace round_random {

inline int indexBelow(int n) {
    long value = engine::Rand48::shared().next();
    return n > 0 ? static_cast<int>(value % n) : 0;
}

inline int percentRoll() {
    return static_cast<int>(engine::Rand48::shared().next() % 100);
}

}  // namespace round_random
