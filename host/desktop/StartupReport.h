#pragma once

#include <cstdint>
#include <string>

// What a start costs, for the start-up benchmark (bench/startup_bench.sh): the wall-clock moment of the
// first presented frame and the shared libraries the process has mapped by then.

// Microseconds since the Unix epoch (wall clock: the benchmark compares it with a launch time taken
// outside the process).
int64_t unixMicrosNow();

// Distinct shared objects mapped into this process (from /proc/self/maps), whether linked or opened later.
int loadedSharedLibraries();

// "first_present_unix_us=N shared_libraries=K": the line both the game and the bare SDL program print.
std::string startupReportLine();
