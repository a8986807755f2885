// The busiest round frame the game shows (six cards, their star bursts, the charged powerup's glow and
// hint, the turning rays behind the current ball, the clock ticking), headless: the director's update
// plus building the draw list, without a renderer. Reported as microseconds per frame, as the share of
// the 16.7 ms frame budget it takes (counter frame_budget_share, goal <= 0.024) and as heap
// allocations per steady frame (counter allocations_per_frame, goal 0).
//
// Run: build/<dir>/bench/round_screen_bench   (assets from build/<dir>/assets, or BINGO_ASSET_DIR).
#include <benchmark/benchmark.h>

#include "support/AllocationCount.h"

#include <chrono>
#include <cstdlib>
#include <string>

#include "BuildPaths.h"
#include "app/DesktopPlatformHost.h"
#include "app/PlatformAPI.h"
#include "engine/backend/headless/HeadlessHarness.h"
#include "engine/render/DrawList.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/FileUtils.h"
#include "round/BusyRound.h"

namespace {

constexpr double kFrameBudgetSeconds = 1.0 / 60.0;

std::string assetDir() {
    if (const char* dir = std::getenv("BINGO_ASSET_DIR"))
        return dir;
    return BINGO_ASSET_DIR;
}

void BM_BusiestRoundFrame(benchmark::State& state) {
    engine::HeadlessHarness harness;
    DesktopPlatformHost platform;
    PlatformAPI::setHost(&platform);
    engine::AudioEngine::shared().setDevice(nullptr);
    engine::FileUtils::shared().setResourceRoot(assetDir());
    {
        bench::BusyRound busy;
        if (!busy.usable()) {
            state.SkipWithError("no folder for the save store");
        } else {
            harness.director().setRenderer(nullptr);
            harness.director().runWithScene(busy.buildScene().get());
            harness.runFrame();
            busy.makeBusy(harness);
            const uint64_t allocationsBefore = bench::allocationCount();
            double seconds = 0;
            for (auto _ : state) {
                const auto start = std::chrono::steady_clock::now();
                harness.runFrame();
                seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                busy.keepClockAlive();
            }
            // Read before the counters below, whose own entries allocate.
            const uint64_t allocations = bench::allocationCount() - allocationsBefore;
            const double frames = double(std::max<int64_t>(state.iterations(), 1));
            state.counters["us_per_frame"] = seconds / frames * 1e6;
            state.counters["frame_budget_share"] = seconds / frames / kFrameBudgetSeconds;
            state.counters["allocations_per_frame"] = double(allocations) / frames;
            state.counters["quads"] = double(harness.director().lastDrawList().size());
        }
    }
    engine::Director::getInstance()->reset();
    PlatformAPI::setHost(nullptr);
}
BENCHMARK(BM_BusiestRoundFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
