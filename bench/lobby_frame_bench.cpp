// One frame of the lobby while its carousel is flung: twelve stage covers with locks, stars, prices
// and bonus-pool countdown badges, the collect-bonus countdown, and the wallet bar counting up. Measures
// the director's frame without a renderer (scheduler, actions, the carousel's update, the draw list).
//
// Goal: at most 0.3 ms a frame, counter frame_budget_share (share of a 60 fps frame) at most 0.018.
//
// Run: build/<dir>/bench/lobby_frame_bench   (assets from build/<dir>/assets, or BINGO_ASSET_DIR)
#include <benchmark/benchmark.h>

#include "support/AllocationCount.h"
#include "support/QuietLog.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BuildPaths.h"
#include "app/GameApplication.h"
#include "data/DataCenterEx.h"
#include "engine/backend/headless/HeadlessHarness.h"
#include "engine/core/Scene.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/DrawList.h"
#include "engine/services/FileUtils.h"
#include "engine/services/Settings.h"
#include "engine/services/TextureCache.h"
#include "lobby/SelectLevelSceneLayer.h"
#include "widgets/TitleLayer.h"

namespace {

std::string assetDir() {
    if (const char* dir = std::getenv("BINGO_ASSET_DIR"))
        return dir;
    return BINGO_ASSET_DIR;
}

// A fling every this many frames: the row never comes to rest.
constexpr int kFramesPerFling = 24;

void fling(engine::Director& director, int frame) {
    // Alternate directions so the offset stays near the start.
    const float from = frame % (2 * kFramesPerFling) == 0 ? 800.f : 160.f;
    const float to = frame % (2 * kFramesPerFling) == 0 ? 160.f : 800.f;
    director.handleDesignTouches(engine::TouchPhase::Began, {engine::TouchPoint{0, {from, 300}}});
    director.handleDesignTouches(engine::TouchPhase::Moved, {engine::TouchPoint{0, {(from + to) / 2, 300}}});
    director.handleDesignTouches(engine::TouchPhase::Moved, {engine::TouchPoint{0, {to, 300}}});
    director.handleDesignTouches(engine::TouchPhase::Ended, {engine::TouchPoint{0, {to, 300}}});
}

void BM_LobbyFrameFlung(benchmark::State& state) {
    bench::QuietLog quiet;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "bingo-lobby-bench";
    std::filesystem::create_directories(folder);
    engine::Settings::shared().open(folder.string());
    engine::FileUtils::shared().setResourceRoot(assetDir());

    engine::HeadlessHarness harness;
    engine::Director& director = harness.director();
    director.setRenderer(nullptr);  // the draw list is built; nothing is copied out

    // A player well into the game: every stage open, pools running on every stage.
    DataCenterEx& center = *DataCenterEx::sharedCenter();
    DataCenterEx::setNetworkTime(1800000000);
    GameApplication::needRefreshTime = false;
    center.m_profile.m_xp = center.m_xp_levels[47];
    for (int stage = 1; stage <= 12; ++stage) {
        center.setBonusPoolClaimedCount(stage, 1 + stage % 4);
        center.setBonusPoolLastTime(stage, DataCenterEx::currentServerTime() - stage * 600);
    }
    center.setLastBonusCollectTime(DataCenterEx::currentServerTime() - 60);

    auto scene = SelectLevelSceneLayer::scene();
    director.runWithScene(scene.get());
    for (int i = 0; i < 180; ++i) {  // warm up: textures in, every vector at its steady size
        if (i % kFramesPerFling == 0)
            fling(director, i);
        director.mainLoop(engine::HeadlessHarness::kFrameStep);
    }
    // The wallet bar counts its credits up for the whole measurement (one step every frame).
    if (TitleLayer* title = harness.findFirst<SelectLevelSceneLayer>(scene.get())->titleBar())
        title->updateCoinsBy(1000000000);

    int frame = 0;
    const uint64_t allocationsBefore = bench::allocationCount();
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (++frame % kFramesPerFling == 0)
            fling(director, frame);
        director.mainLoop(engine::HeadlessHarness::kFrameStep);
        benchmark::DoNotOptimize(director.lastDrawList().size());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const double frames = double(state.iterations());
    state.counters["allocs_per_frame"] = double(bench::allocationCount() - allocationsBefore) / frames;
    state.counters["quads"] = double(director.lastDrawList().size());
    // Seconds per frame over the 1/60 s a frame may take.
    state.counters["frame_budget_share"] = seconds / frames * 60.0;

    director.reset();
    engine::TextureCache::shared().removeAllTextures();
    engine::Settings::shared().close();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_LobbyFrameFlung)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
