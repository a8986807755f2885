#pragma once

#include <cstdint>

namespace bench {

// Heap allocations made through the global operator new since the program started (every benchmark
// program links the counting replacement), so a report can show allocations per frame or per round.
uint64_t allocationCount();

}  // namespace bench
