// The economy report's simulation speed: bingo-economy playing whole players (fresh install, lobby,
// rounds, result booking) on 1, 2, 4 and all cores, without the withholding sweep (its rounds book
// nothing) or the plots:
//
//     bingo-economy --players 100 --rounds 334 --sweep-rounds 0 --no-plots --workers N
//
// pinned to the first N CPUs with taskset when it is there. Counters: rounds_per_second_per_core (the
// goal: at least 20,000, goal_met = 1 on the one-core run) and speedup, against the one-core run.
//
// Run: build/<dir>/bench/economy_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "BuildPaths.h"

namespace {

constexpr double kGoalPerCore = 20000.0;

bool haveTaskset() {
    return std::system("command -v taskset > /dev/null 2>&1") == 0;
}

// Runs the simulation on `workers` cores; the rounds per second it printed, or 0 when it failed.
double roundsPerSecond(int workers, const std::filesystem::path& out) {
    const std::string pin = haveTaskset() ? "taskset -c 0-" + std::to_string(workers - 1) + " " : "";
    const std::string command = pin + "'" BINGO_ECONOMY "' --players 100 --rounds 334 --sweep-rounds 0 " +
                                "--no-plots --no-progress --workers " + std::to_string(workers) + " --out '" +
                                out.string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return 0;
    }
    // "... on N workers: R rounds/s, ..." is the first line.
    char line[512] = {};
    double rate = 0;
    if (std::fgets(line, sizeof line, pipe) != nullptr) {
        const char* colon = std::strstr(line, "workers: ");
        if (colon != nullptr) {
            rate = std::atof(colon + 9);
        }
    }
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
    }
    return ::pclose(pipe) == 0 ? rate : 0;
}

double g_oneCore = 0;

void BM_EconomyRounds(benchmark::State& state) {
    const int workers = static_cast<int>(state.range(0));
    const std::filesystem::path out = std::filesystem::temp_directory_path() / "bingo-economy-bench";
    double rate = 0;
    for (auto _ : state) {
        rate = roundsPerSecond(workers, out);
    }
    std::filesystem::remove_all(out);
    if (rate <= 0) {
        state.SkipWithError("bingo-economy failed");
        return;
    }
    if (workers == 1) {
        g_oneCore = rate;
        state.counters["goal_met"] = rate >= kGoalPerCore ? 1 : 0;
    }
    state.counters["rounds_per_second"] = rate;
    state.counters["rounds_per_second_per_core"] = rate / workers;
    if (g_oneCore > 0) {
        state.counters["speedup"] = rate / g_oneCore;
    }
}

void coreCounts(benchmark::internal::Benchmark* bench) {
    const int all = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (int n : {1, 2, 4}) {
        if (n < all) {
            bench->Arg(n);
        }
    }
    bench->Arg(all);
}
BENCHMARK(BM_EconomyRounds)->Apply(coreCounts)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
