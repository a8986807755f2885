// The bingo program's --autoplay bot, fifty rounds headless as fast as it can go, on one core:
//
//     bingo --headless --autoplay 50 --seed 1 --speed 0
//
// from an empty data folder, pinned to CPU 0 with taskset when it is there. Goal: under 30 s
// (counter goal_met = 1). The counter seconds is the wall time of one whole run.
//
// Run: build/<dir>/bench/autoplay_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BuildPaths.h"

namespace {

bool haveTaskset() {
    return std::system("command -v taskset > /dev/null 2>&1") == 0;
}

void BM_Autoplay50Rounds(benchmark::State& state) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "bingo-autoplay-bench";
    const std::string pin = haveTaskset() ? "taskset -c 0 " : "";
    double seconds = 0;
    int failures = 0;
    for (auto _ : state) {
        std::filesystem::remove_all(folder);
        const std::string command =
            pin + "'" BINGO_PROGRAM "' --headless --autoplay 50 --seed 1 --speed 0 --data-dir '" +
            folder.string() + "' > /dev/null 2>&1";
        const auto start = std::chrono::steady_clock::now();
        failures += std::system(command.c_str()) != 0 ? 1 : 0;
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
    }
    std::filesystem::remove_all(folder);
    state.counters["seconds"] = seconds;
    state.counters["one_core"] = pin.empty() ? 0 : 1;
    state.counters["goal_met"] = failures == 0 && seconds < 30.0 ? 1 : 0;
    if (failures)
        state.SkipWithError("the program did not finish its fifty rounds");
}
BENCHMARK(BM_Autoplay50Rounds)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
