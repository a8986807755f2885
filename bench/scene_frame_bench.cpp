// One frame of a busy scene: 1,000 sprites, each running a repeating sequence of actions. Measures the
// director's frame (scheduler + actions + traversal into the draw list), without a renderer, for a
// minimal leaf and for the engine's Sprite.
#include <benchmark/benchmark.h>

#include "support/AllocationCount.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/backend/headless/HeadlessHarness.h"
#include "engine/core/Actions.h"
#include "engine/core/Scene.h"
#include "engine/render/DrawList.h"
#include "engine/services/Texture2D.h"
#include "engine/ui/Sprite.h"

namespace {

// A minimal textured leaf: one quad with texture coordinates, like a sprite.
class BenchSprite : public engine::Node {
public:
    static engine::RefPtr<BenchSprite> create() {
        engine::RefPtr<BenchSprite> s(new BenchSprite());
        s->setContentSize({64, 64});
        s->setAnchorPoint({0.5f, 0.5f});
        return s;
    }
    void draw(engine::DrawList& list, const engine::AffineTransform& world) override {
        engine::DrawQuad quad;
        const engine::Size s = contentSize();
        quad.vertices[0] = {world.apply({0, 0}), {0, 64}};
        quad.vertices[1] = {world.apply({s.width, 0}), {64, 64}};
        quad.vertices[2] = {world.apply({s.width, s.height}), {64, 0}};
        quad.vertices[3] = {world.apply({0, s.height}), {0, 0}};
        const engine::Color3B c = displayedColor();
        quad.color = {c.r, c.g, c.b, displayedOpacity()};
        quad.node = this;
        list.addQuad(quad);
    }
};

// Each sprite runs a repeating sequence of moves, scales, fades and turns.
template <class MakeSprite>
void runSceneFrames(benchmark::State& state, MakeSprite makeSprite) {
    const int count = int(state.range(0));
    engine::HeadlessHarness harness;
    engine::Director& director = harness.director();
    director.setRenderer(nullptr);  // the draw list is built; nothing is copied out
    auto scene = engine::Scene::create();
    for (int i = 0; i < count; ++i) {
        engine::RefPtr<engine::Node> sprite = makeSprite(i);
        sprite->setPosition(float(i % 40) * 24, float(i / 40) * 24);
        // Different phases so the nodes are not all in the same part of the cycle.
        const float phase = float(i % 17) / 17.0f;
        sprite->runAction(engine::RepeatForever::create(engine::Sequence::create({
            engine::MoveBy::create(0.4f + phase * 0.2f, {30, 10}),
            engine::ScaleTo::create(0.3f, 1.5f),
            engine::FadeTo::create(0.3f, 80),
            engine::RotateBy::create(0.5f, 90),
            engine::MoveBy::create(0.4f + phase * 0.2f, {-30, -10}),
            engine::ScaleTo::create(0.3f, 1.0f),
            engine::FadeTo::create(0.3f, 255),
        })));
        scene->addChild(sprite, i % 5);
    }
    director.runWithScene(scene);
    for (int i = 0; i < 120; ++i)  // warm up: every vector has reached its steady size
        director.mainLoop(engine::HeadlessHarness::kFrameStep);

    const uint64_t allocationsBefore = bench::allocationCount();
    for (auto _ : state) {
        director.mainLoop(engine::HeadlessHarness::kFrameStep);
        benchmark::DoNotOptimize(director.lastDrawList().size());
    }
    const double frames = double(state.iterations());
    state.counters["allocs_per_frame"] = double(bench::allocationCount() - allocationsBefore) / frames;
    state.counters["quads"] = double(director.lastDrawList().size());
    // Seconds of frame time per sprite (shown with a unit suffix, e.g. "105ns").
    state.counters["per_sprite"] =
        benchmark::Counter(double(count) * frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(int64_t(frames) * count);
}

// The minimal leaf above: what the frame loop itself costs.
void BM_SceneFrame(benchmark::State& state) {
    runSceneFrames(state, [](int) { return engine::RefPtr<engine::Node>(BenchSprite::create()); });
}
BENCHMARK(BM_SceneFrame)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The engine's own Sprite, showing frames of one shared 256 x 256 texture (sheet-like rects).
void BM_SceneFrameEngineSprites(benchmark::State& state) {
    auto texture =
        engine::Texture2D::createWithPixels(256, 256, std::vector<uint8_t>(256 * 256 * 4, 200), "sheet");
    runSceneFrames(state, [&texture](int i) {
        const float x = float(i % 4) * 64;
        const float y = float((i / 4) % 4) * 64;
        auto sprite = engine::Sprite::createWithTexture(texture.get(), engine::Rect(x, y, 64, 64));
        sprite->setFlipX(i % 2 == 1);
        return engine::RefPtr<engine::Node>(sprite);
    });
}
BENCHMARK(BM_SceneFrameEngineSprites)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
