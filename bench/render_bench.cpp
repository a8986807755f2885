// Frames per second of whole frames drawn by SDL's software renderer into an offscreen surface, and what
// the scene graph costs on top of drawing the same sprites straight through SDL.
//
// Two scenes: the configuration-check scene as the game builds it (its request never answered, so the
// spinner turns), and a round screen as busy as the game's busiest: four card tables of number frames
// from one sheet with pulsing daubs, rolling balls, pulsing buttons and stars, system-font and bitmap-font
// labels (the clock changes every second), two additive particle emitters and a scissored card strip.
// A third is the game's own round screen at its busiest (bench/round/BusyRound: six cards, star bursts,
// the charged powerup); its ratio is also printed as round_scene_over_direct (goal: at most 1.10).
//
// For each scene:
//   engine         a full frame: scheduler and actions, draw-list build, SdlRenderer drawing it.
//   direct_geometry the same quads, positions precomputed from the engine's own frames, drawn with one
//                  SDL_RenderGeometry per run of texture/blend/clip: what a hand-written SDL program does.
//   direct_copyex  the same, one SDL_RenderCopyEx per sprite (angle, flip, colour and alpha mods).
// At the end the ratio engine / fastest direct is printed per scene (goal: at most 1.25). The engine rows
// also count the engine's heap allocations per frame (the round clock's label redraws once a second).
// The real round scene is also timed with the three in one loop (engine_vs_direct: round_scene_over_direct
// and sdl_software_draw_calls), and so on the renderer a desktop window gets (window_vs_direct:
// window_round_scene_over_direct and sdl_draw_calls, goal: at most 12).
//
// The phone's path, OpenGL ES 2.0 on an offscreen EGL context (Mesa's software driver), per scene of
// kGles2Scenes:
//   gles2_engine    a full frame drawn by Gles2Renderer; counter gles2_draw_calls (goal: at most 8),
//                   gles2_clipped_draw_calls of them with the shader's per-pixel clip test.
//   gles2_vs_direct the engine's recorded frames, each drawn by Gles2Renderer and by a minimal
//                   hand-written ES 2.0 loop (bench/gles2/Gles2DirectLoop); counters: CPU time of this
//                   thread per frame to build and submit each (the GPU's work is waited for outside
//                   it), and gles2_over_direct, their ratio (goal: at most 1.15).
//
// Run: build/<dir>/bench/render_bench [--benchmark_repetitions=5]   (assets from build/<dir>/assets,
// or the folder named by BINGO_ASSET_DIR). With BINGO_BENCH_SNAPSHOTS=<folder> the last frame the engine
// drew of each scene is written there as PNG, to see what was measured.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <time.h>

#include "gles2/Gles2DirectLoop.h"
#include "support/AllocationCount.h"
#include "support/SideBySide.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "BuildPaths.h"
#include "app/CheckNetworkSceneLayer.h"
#include "engine/backend/desktop/DesktopPlatform.h"
#include "engine/backend/gles2/Gles2Renderer.h"
#include "engine/backend/headless/HeadlessHarness.h"
#include "engine/core/Actions.h"
#include "engine/core/Scene.h"
#include "engine/render/DrawList.h"
#include "engine/services/FileUtils.h"
#include "engine/services/HttpClient.h"
#include "engine/services/Texture2D.h"
#include "engine/services/TextureCache.h"
#include "engine/ui/Label.h"
#include "engine/ui/LabelBMFont.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/ScissorNode.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteFrameCache.h"
#include "engine/ui/TrueTypeFontRasterizer.h"
#include "round/BusyRound.h"

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 640;
constexpr int kWarmUpFrames = 120;
// Frames recorded for the direct paths: two seconds, so every action passes through its cycle.
constexpr int kRecordedFrames = 120;

std::string assetDir() {
    if (const char* dir = std::getenv("BINGO_ASSET_DIR"))
        return dir;
    return BINGO_ASSET_DIR;
}

// A request that is never answered: the check scene keeps its spinner, as on a slow network.
class SilentTransport final : public engine::HttpTransport {
public:
    engine::HttpResponse perform(const engine::HttpRequest&, const std::atomic<bool>& cancelled) override {
        while (!cancelled.load())
            SDL_Delay(5);
        return {};
    }
};

using SceneBuilder = engine::RefPtr<engine::Scene> (*)();
// Plays a scene into the state to measure, once it runs (may be null).
using ScenePreparer = void (*)(engine::HeadlessHarness& harness);

// The game's own round screen at its busiest (the round screen benchmark's scene), with its clock held
// so that a long run never reaches the end of the round.
std::unique_ptr<bench::BusyRound> g_busyRound;

engine::RefPtr<engine::Scene> buildRealRoundScene() {
    g_busyRound = std::make_unique<bench::BusyRound>();
    return g_busyRound->buildScene();
}

void prepareRealRoundScene(engine::HeadlessHarness& harness) {
    g_busyRound->makeBusy(harness);
    g_busyRound->holdClock();
}

ScenePreparer preparerFor(SceneBuilder build) {
    return build == buildRealRoundScene ? prepareRealRoundScene : nullptr;
}

engine::RefPtr<engine::Scene> buildCheckScene() {
    engine::HttpClient::shared().setTransport(std::make_shared<SilentTransport>());
    return CheckNetworkSceneLayer::scene();
}

engine::RefPtr<engine::Action> forever(engine::ActionInterval* action) {
    return engine::RepeatForever::create(action);
}

void addCardTable(engine::Node* parent, engine::Vec2 origin, int card) {
    auto table = engine::Sprite::create("UI/table.png");
    table->setPosition(origin.x, origin.y);
    parent->addChild(table.get());
    const engine::Size size = table->contentSize();
    for (int column = 0; column < 5; ++column) {
        for (int row = 0; row < 5; ++row) {
            const int number = column * 15 + 1 + (row * 3 + card * 2) % 15;
            char name[16];
            std::snprintf(name, sizeof name, "%d.png", number);
            auto cell = engine::Sprite::createWithSpriteFrameName(name);
            const float x = size.width * (0.14f + 0.18f * float(column));
            const float y = size.height * (0.82f - 0.16f * float(row));
            cell->setPosition(x, y);
            cell->setScale(0.8f);
            table->addChild(cell.get());
            if ((column + row + card) % 3 == 0) {
                auto daub = engine::Sprite::createWithSpriteFrameName("ball_powerup.png");
                daub->setPosition(x, y);
                daub->setScale(0.8f);
                daub->runAction(forever(engine::Sequence::create({engine::FadeTo::create(0.5f, 90).get(),
                                                                  engine::FadeTo::create(0.5f, 255).get()})
                                            .get())
                                    .get());
                table->addChild(daub.get(), 1);
            }
        }
    }
    auto count = engine::LabelBMFont::create("2", "UI/bingo_count_font.fnt");
    count->setPosition(size.width * 0.9f, size.height * 0.95f);
    table->addChild(count.get(), 2);
}

engine::RefPtr<engine::Scene> buildRoundScene() {
    engine::SpriteFrameCache::shared().addSpriteFramesWithFile("comm/numbers.plist");
    engine::SpriteFrameCache::shared().addSpriteFramesWithFile("comm/bingo_star.plist");
    auto scene = engine::Scene::create();
    auto background = engine::Sprite::create("Theme/1/bg.jpg");
    background->setPosition(480, 320);
    scene->addChild(background.get());

    // The card strip scrolls sideways under a clip, like the card switcher.
    auto strip = engine::ScissorNode::create(engine::Rect(150, 40, 800, 520));
    scene->addChild(strip.get(), 1);
    const engine::Vec2 tables[4] = {{350, 420}, {750, 420}, {350, 170}, {750, 170}};
    for (int card = 0; card < 4; ++card)
        addCardTable(strip.get(), tables[card], card);
    strip->runAction(forever(engine::Sequence::create({engine::MoveBy::create(1.0f, {-40, 0}).get(),
                                                       engine::MoveBy::create(1.0f, {40, 0}).get()})
                                 .get())
                         .get());

    // The control bar: the ball tray with balls rolling in, the bingo and powerup buttons, the labels.
    auto tray = engine::Sprite::create("UI/ball_current_bg.png");
    tray->setPosition(75, 430);
    scene->addChild(tray.get(), 2);
    const char* balls[] = {"comm/current_ball_b.png", "comm/current_ball_i.png", "comm/current_ball_n.png",
                           "comm/current_ball_g.png", "comm/current_ball_o.png"};
    for (int i = 0; i < 5; ++i) {
        auto ball = engine::Sprite::create(balls[i]);
        ball->setPosition(75, 600 - float(i) * 60);
        ball->setScale(0.6f);
        ball->setFlipX(i % 2 == 1);
        ball->runAction(forever(engine::Sequence::create({engine::MoveBy::create(0.7f, {0, -30}).get(),
                                                          engine::RotateBy::create(0.3f, 120).get(),
                                                          engine::MoveBy::create(0.7f, {0, 30}).get()})
                                    .get())
                            .get());
        scene->addChild(ball.get(), 3);
    }
    const char* buttons[] = {"UI/btn_bingo.png", "UI/btn_powerup.png", "UI/btn_next_ball.png"};
    for (int i = 0; i < 3; ++i) {
        auto button = engine::Sprite::create(buttons[i]);
        button->setPosition(75, 230 - float(i) * 80);
        button->setScale(0.8f);
        button->runAction(forever(engine::Sequence::create({engine::ScaleTo::create(0.4f, 0.9f).get(),
                                                            engine::ScaleTo::create(0.4f, 0.8f).get()})
                                      .get())
                              .get());
        scene->addChild(button.get(), 3);
    }
    for (int i = 0; i < 12; ++i) {
        auto star = engine::Sprite::createWithSpriteFrameName("bingo_star.png");
        star->setPosition(180 + float(i) * 64, 610);
        star->setFlipY(i % 3 == 0);
        star->runAction(forever(engine::Spawn::create(
                                    {engine::RotateBy::create(1.0f, 360).get(),
                                     engine::Sequence::create({
                                                                  engine::ScaleTo::create(0.5f, 1.3f).get(),
                                                                  engine::ScaleTo::create(0.5f, 0.8f).get(),
                                                              })
                                         .get()})
                                    .get())
                            .get());
        scene->addChild(star.get(), 4);
    }

    auto clock = engine::Label::create("1:10", "Arial", 30);
    clock->setPosition(75, 330);
    scene->addChild(clock.get(), 4);
    // The round clock ticks once a second.
    auto* clockLabel = clock.get();
    auto seconds = std::make_shared<int>(70);
    clock->runAction(forever(engine::Sequence::create({engine::DelayTime::create(1.0f).get(),
                                                       engine::CallFunc::create([clockLabel, seconds] {
                                                           *seconds = *seconds > 0 ? *seconds - 1 : 70;
                                                           char text[16];
                                                           std::snprintf(text, sizeof text, "%d:%02d",
                                                                         *seconds / 60, *seconds % 60);
                                                           clockLabel->setString(text);
                                                       }).get()})
                                 .get())
                         .get());
    const char* captions[] = {"Credits 12,500", "Coins 340", "Stage 1", "Bingo!"};
    for (int i = 0; i < 4; ++i) {
        auto caption = engine::Label::create(captions[i], "Arial", 22);
        caption->setPosition(260 + float(i) * 190, 20);
        caption->setColor({255, 240, 200});
        scene->addChild(caption.get(), 4);
    }
    auto xp = engine::LabelBMFont::create("XP 12345", "UI/xp.fnt");
    xp->setPosition(820, 610);
    scene->addChild(xp.get(), 4);

    for (int i = 0; i < 2; ++i) {
        auto burst = engine::ParticleSystem::create("comm/ps/ps_bingo_star.plist");
        burst->setDuration(-1);
        burst->setPosition(i == 0 ? 350 : 750, 300);
        burst->resetSystem();
        scene->addChild(burst.get(), 5);
    }
    return scene;
}

// What the SDL renderer draws into.
enum class Target {
    SoftwareSurface,  // SDL's software renderer on an offscreen surface (the headless pictures' renderer)
    // A window of SDL's offscreen video driver, nobody's to see, with the accelerated renderer SDL gives a
    // desktop window (OpenGL on Mesa through EGL here): the renderer a player's window draws with.
    Window
};

// The engine and the renderer it draws into, for one benchmark run.
class Stage {
public:
    explicit Stage(SceneBuilder build, engine::DesktopRendererKind kind = engine::DesktopRendererKind::Sdl,
                   Target target = Target::SoftwareSurface) {
        std::string error;
        if (target == Target::Window) {
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
            m_platform = engine::DesktopPlatform::createWindow("render_bench", kWidth, kHeight, &error, kind);
            if (m_platform)
                m_platform->setPresentOnEndFrame(false);
        } else {
            m_platform = engine::DesktopPlatform::createOffscreen(kWidth, kHeight, &error, kind);
        }
        if (!m_platform) {
            m_error = error;
            return;
        }
        engine::FileUtils::shared().setResourceRoot(assetDir());
        engine::FontRasterizer::install(&m_fonts);
        m_platform->attachToDirector();
        engine::Director::getInstance()->setDesignResolutionSize(kWidth, kHeight);
        engine::Director::getInstance()->runWithScene(build().get());
        if (ScenePreparer prepare = preparerFor(build))
            prepare(m_harness);
        for (int i = 0; i < kWarmUpFrames; ++i)
            m_harness.runFrame();
        // The check scene preloads 42 pictures on a worker: let it finish before anything is timed.
        for (int i = 0; i < 1000 && engine::TextureCache::shared().pendingAsyncLoads() > 0; ++i) {
            SDL_Delay(5);
            m_harness.runFrame();
        }
    }
    ~Stage() {
        engine::Director::getInstance()->reset();
        g_busyRound.reset();
        engine::HttpClient::shared().shutdown();
        engine::TextureCache::shared().shutdown();
        engine::FontRasterizer::install(nullptr);
    }
    bool ok() const { return m_platform != nullptr; }
    const std::string& error() const { return m_error; }
    engine::HeadlessHarness& harness() { return m_harness; }
    engine::SdlRenderer& renderer() { return m_platform->renderer(); }
    SDL_Renderer* sdl() { return m_platform->renderer().sdl(); }
    engine::DesktopPlatform& platform() { return *m_platform; }

private:
    engine::HeadlessHarness m_harness;  // first: it resets the director before the platform attaches
    engine::TrueTypeFontRasterizer m_fonts;
    std::unique_ptr<engine::DesktopPlatform> m_platform;
    std::string m_error;
};

// One run of quads the direct paths draw alike; without a texture, one solid rectangle (a dimmed
// screen), which a hand-written SDL program fills with SDL_RenderFillRect.
struct Batch {
    SDL_Texture* texture = nullptr;
    SDL_FRect fill{};
    SDL_Color fillColour{};
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    SDL_Rect clip{};
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
};

// One sprite for SDL_RenderCopyEx (without a texture: a solid rectangle for SDL_RenderFillRect).
struct Copy {
    SDL_Texture* texture = nullptr;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    SDL_Rect clip{};
    SDL_Rect source{};
    SDL_FRect target{};
    double angle = 0;
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    SDL_Color colour{};
};

struct RecordedFrame {
    std::vector<Batch> batches;
    std::vector<Copy> copies;
};

SDL_BlendMode directBlend(engine::BlendFunc blend) {
    if (blend == engine::BlendFunc::normal())
        return SDL_BLENDMODE_BLEND;
    if (blend.dst == engine::BlendFactor::One)
        return SDL_BLENDMODE_ADD;
    return SDL_BLENDMODE_BLEND;
}

SDL_Rect clipFor(const engine::DrawList& list, int index, const engine::Viewport& v) {
    engine::Rect r(0, 0, v.designSize.width, v.designSize.height);
    if (index >= 0 && size_t(index) < list.scissors().size())
        r = list.scissors()[size_t(index)];
    const float left = v.viewportPx.origin.x + r.minX() * v.scale;
    const float top = v.viewportPx.origin.y + (v.designSize.height - r.maxY()) * v.scale;
    return SDL_Rect{int(std::lround(left)), int(std::lround(top)), int(std::lround(r.size.width * v.scale)),
                    int(std::lround(r.size.height * v.scale))};
}

bool sameRect(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// Converts the engine's frame into precomputed SDL calls, with the renderer's own textures.
RecordedFrame record(const engine::DrawList& list, const engine::Viewport& v, engine::SdlRenderer& renderer) {
    RecordedFrame frame;
    auto px = [&v](engine::Vec2 p) {
        return SDL_FPoint{v.viewportPx.origin.x + p.x * v.scale,
                          v.viewportPx.origin.y + (v.designSize.height - p.y) * v.scale};
    };
    for (const engine::DrawQuad& q : list.quads()) {
        if (q.color.a == 0)
            continue;
        if (!q.texture) {
            float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
            for (const engine::DrawVertex& vertex : q.vertices) {
                const SDL_FPoint p = px(vertex.position);
                x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x),
                y1 = std::max(y1, p.y);
            }
            const SDL_FRect rect{x0, y0, x1 - x0, y1 - y0};
            const SDL_Color colour{q.color.r, q.color.g, q.color.b, q.color.a};
            const SDL_Rect clip = clipFor(list, q.scissorIndex, v);
            frame.batches.push_back(Batch{nullptr, rect, colour, directBlend(q.blend), clip, {}, {}});
            Copy fill;
            fill.blend = directBlend(q.blend);
            fill.clip = clip;
            fill.target = rect;
            fill.colour = colour;
            frame.copies.push_back(fill);
            continue;
        }
        SDL_Texture* texture = renderer.textureFor(q.texture);
        if (!texture)
            continue;
        const SDL_BlendMode blend = directBlend(q.blend);
        const SDL_Rect clip = clipFor(list, q.scissorIndex, v);
        const SDL_Color colour{q.color.r, q.color.g, q.color.b, q.color.a};
        const float tw = float(q.texture->pixelsWide()), th = float(q.texture->pixelsHigh());

        if (frame.batches.empty() || frame.batches.back().texture != texture ||
            frame.batches.back().blend != blend || !sameRect(frame.batches.back().clip, clip)) {
            frame.batches.push_back(Batch{texture, {}, {}, blend, clip, {}, {}});
        }
        Batch& batch = frame.batches.back();
        const int base = int(batch.vertices.size());
        for (const engine::DrawVertex& vertex : q.vertices)
            batch.vertices.push_back(SDL_Vertex{px(vertex.position), colour,
                                                SDL_FPoint{vertex.texel.x / tw, vertex.texel.y / th}});
        for (int i : {0, 1, 3, 1, 2, 3})
            batch.indices.push_back(base + i);

        // The same quad as a rotated, flipped rectangle.
        const SDL_FPoint bl = px(q.vertices[0].position), br = px(q.vertices[1].position),
                         tl = px(q.vertices[3].position), tr = px(q.vertices[2].position);
        Copy copy;
        copy.texture = texture;
        copy.blend = blend;
        copy.clip = clip;
        copy.colour = colour;
        const float w = std::hypot(br.x - bl.x, br.y - bl.y), h = std::hypot(tl.x - bl.x, tl.y - bl.y);
        const float cx = (bl.x + tr.x) / 2, cy = (bl.y + tr.y) / 2;
        copy.target = SDL_FRect{cx - w / 2, cy - h / 2, w, h};
        copy.angle = std::atan2(br.y - bl.y, br.x - bl.x) * 180.0 / M_PI;
        const engine::Vec2 t0 = q.vertices[0].texel, t1 = q.vertices[1].texel, t3 = q.vertices[3].texel;
        int flip = SDL_FLIP_NONE;
        if (t1.x < t0.x)
            flip |= SDL_FLIP_HORIZONTAL;
        if (t3.y > t0.y)
            flip |= SDL_FLIP_VERTICAL;
        copy.flip = SDL_RendererFlip(flip);
        const float sx = std::min({t0.x, t1.x, t3.x}), sy = std::min({t0.y, t1.y, t3.y});
        const float ex = std::max({t0.x, t1.x, t3.x}), ey = std::max({t0.y, t1.y, t3.y});
        copy.source = SDL_Rect{int(std::lround(sx)), int(std::lround(sy)), int(std::lround(ex - sx)),
                               int(std::lround(ey - sy))};
        frame.copies.push_back(copy);
    }
    return frame;
}

void clearFrame(SDL_Renderer* sdl) {
    SDL_RenderSetClipRect(sdl, nullptr);
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
    SDL_RenderClear(sdl);
}

void fillRect(SDL_Renderer* sdl, const SDL_FRect& rect, SDL_Color colour, SDL_BlendMode blend) {
    SDL_SetRenderDrawBlendMode(sdl, blend);
    SDL_SetRenderDrawColor(sdl, colour.r, colour.g, colour.b, colour.a);
    SDL_RenderFillRectF(sdl, &rect);
}

void drawGeometry(SDL_Renderer* sdl, const RecordedFrame& frame) {
    clearFrame(sdl);
    for (const Batch& b : frame.batches) {
        SDL_RenderSetClipRect(sdl, &b.clip);
        if (!b.texture) {
            fillRect(sdl, b.fill, b.fillColour, b.blend);
            continue;
        }
        SDL_SetTextureBlendMode(b.texture, b.blend);
        SDL_RenderGeometry(sdl, b.texture, b.vertices.data(), int(b.vertices.size()), b.indices.data(),
                           int(b.indices.size()));
    }
    SDL_RenderFlush(sdl);
}

void drawCopies(SDL_Renderer* sdl, const RecordedFrame& frame) {
    clearFrame(sdl);
    for (const Copy& c : frame.copies) {
        SDL_RenderSetClipRect(sdl, &c.clip);
        if (!c.texture) {
            fillRect(sdl, c.target, c.colour, c.blend);
            continue;
        }
        SDL_SetTextureBlendMode(c.texture, c.blend);
        SDL_SetTextureColorMod(c.texture, c.colour.r, c.colour.g, c.colour.b);
        SDL_SetTextureAlphaMod(c.texture, c.colour.a);
        SDL_RenderCopyExF(sdl, c.texture, &c.source, &c.target, c.angle, nullptr, c.flip);
    }
    SDL_RenderFlush(sdl);
}

// Plays the stage's scene for kRecordedFrames frames and returns their draw lists, each also handed to
// `each`. Label pictures that the scene replaces meanwhile are kept alive in `keep`, so every recorded
// texture stays valid.
std::vector<engine::DrawList> recordDrawLists(Stage& stage,
                                              std::vector<engine::RefPtr<engine::Texture2D>>& keep,
                                              const std::function<void(const engine::DrawList&)>& each = {}) {
    std::vector<engine::DrawList> lists;
    for (int i = 0; i < kRecordedFrames; ++i) {
        stage.harness().runFrame();
        const engine::DrawList& list = engine::Director::getInstance()->lastDrawList();
        for (const engine::DrawQuad& q : list.quads()) {
            if (q.texture)
                keep.emplace_back(const_cast<engine::Texture2D*>(q.texture));
        }
        if (each)
            each(list);
        lists.push_back(list);
    }
    return lists;
}

// The stage's next frames as precomputed SDL calls for the direct loops (and as draw lists in `lists`,
// when given).
std::vector<RecordedFrame> recordDirectFrames(Stage& stage,
                                              std::vector<engine::RefPtr<engine::Texture2D>>& keep,
                                              std::vector<engine::DrawList>* lists = nullptr) {
    std::vector<RecordedFrame> frames;
    std::vector<engine::DrawList> recorded = recordDrawLists(stage, keep, [&](const engine::DrawList& list) {
        frames.push_back(record(list, engine::Director::getInstance()->viewport(), stage.renderer()));
    });
    if (lists)
        *lists = std::move(recorded);
    return frames;
}

void setFrameCounters(benchmark::State& state, size_t quads, size_t calls) {
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["quads"] = double(quads);
    state.counters["draw_calls"] = double(calls);
}

void engineFrames(benchmark::State& state, SceneBuilder build, const char* name) {
    Stage stage(build);
    if (!stage.ok()) {
        state.SkipWithError(stage.error().c_str());
        return;
    }
    const uint64_t allocationsBefore = bench::allocationCount();
    for (auto _ : state)
        stage.harness().runFrame();
    state.counters["allocs_per_frame"] = double(bench::allocationCount() - allocationsBefore) /
                                         double(std::max<int64_t>(state.iterations(), 1));
    if (const char* folder = std::getenv("BINGO_BENCH_SNAPSHOTS"))
        stage.platform().writeScreenshot(std::string(folder) + "/" + name + ".png");
    setFrameCounters(state, engine::Director::getInstance()->lastDrawList().size(),
                     stage.renderer().geometryCallsLastFrame());
    state.counters["sdl_software_draw_calls"] = double(stage.renderer().geometryCallsLastFrame());
}

enum class DirectKind { Geometry, CopyEx, Renderer };

void directFrames(benchmark::State& state, SceneBuilder build, DirectKind kind) {
    Stage stage(build);
    if (!stage.ok()) {
        state.SkipWithError(stage.error().c_str());
        return;
    }
    // The engine plays the scene once; its frames become precomputed SDL calls.
    std::vector<engine::RefPtr<engine::Texture2D>> keep;
    std::vector<engine::DrawList> lists;
    const std::vector<RecordedFrame> frames = recordDirectFrames(stage, keep, &lists);
    const engine::Viewport viewport = engine::Director::getInstance()->viewport();
    SDL_Renderer* sdl = stage.sdl();
    size_t next = 0;
    for (auto _ : state) {
        const RecordedFrame& frame = frames[next];
        next = (next + 1) % frames.size();
        if (kind == DirectKind::Geometry) {
            drawGeometry(sdl, frame);
        } else if (kind == DirectKind::CopyEx) {
            drawCopies(sdl, frame);
        } else {
            stage.renderer().beginFrame(viewport);
            stage.renderer().submit(lists[&frame - frames.data()]);
            stage.renderer().endFrame();
        }
    }
    const RecordedFrame& last = frames.back();
    setFrameCounters(state, last.copies.size(),
                     kind == DirectKind::Geometry ? last.batches.size() : last.copies.size());
}

// Waits until the renderer has drawn everything asked of it, by reading one pixel back: a GPU-backed
// renderer queues its work, and a frame is timed only once it is done. (Cheap on the software renderer.)
void finishFrame(SDL_Renderer* sdl) {
    const SDL_Rect one{0, 0, 1, 1};
    uint32_t pixel = 0;
    SDL_RenderReadPixels(sdl, &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
    benchmark::DoNotOptimize(pixel);
}

// The engine's live frames and both direct loops on one renderer in one loop, a frame of each per
// iteration, their order turning from one iteration to the next, so that whatever else the machine does
// weighs on all three alike (the separate rows above swing by 15 % from run to run on a shared machine).
// Counters: the median microseconds of each, engine_over_direct (the engine's median against the faster
// direct loop's) and the renderer's calls in the engine's last frame.
void engineVersusDirect(benchmark::State& state, SceneBuilder build, Target target) {
    Stage stage(build, engine::DesktopRendererKind::Sdl, target);
    if (!stage.ok()) {
        state.SkipWithError(stage.error().c_str());
        return;
    }
    std::vector<engine::RefPtr<engine::Texture2D>> keep;
    const std::vector<RecordedFrame> frames = recordDirectFrames(stage, keep);
    SDL_Renderer* sdl = stage.sdl();
    // Every texture the direct loops use uploaded before anything is timed.
    for (const RecordedFrame& frame : frames) {
        drawGeometry(sdl, frame);
        drawCopies(sdl, frame);
    }
    finishFrame(sdl);
    std::vector<double> times[3];  // engine, direct geometry, direct copies
    size_t next = 0;
    int turn = 0;
    for (auto _ : state) {
        const RecordedFrame& frame = frames[next];
        next = (next + 1) % frames.size();
        for (int k = 0; k < 3; ++k) {
            const int which = (turn + k) % 3;
            const auto start = std::chrono::steady_clock::now();
            if (which == 0)
                stage.harness().runFrame();
            else if (which == 1)
                drawGeometry(sdl, frame);
            else
                drawCopies(sdl, frame);
            finishFrame(sdl);
            times[which].push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
        turn = (turn + 1) % 3;
    }
    const double engineUs = bench::median(times[0]), geometryUs = bench::median(times[1]),
                 copiesUs = bench::median(times[2]);
    state.counters["engine_us"] = engineUs;
    state.counters["direct_geometry_us"] = geometryUs;
    state.counters["direct_copyex_us"] = copiesUs;
    const double fastest = std::min(geometryUs, copiesUs);
    state.counters["engine_over_direct"] = fastest > 0 ? engineUs / fastest : 0;
    state.counters["draw_calls"] = double(stage.renderer().geometryCallsLastFrame());
    state.counters["direct_copyex_calls"] = double(frames.back().copies.size());
    state.counters["direct_geometry_calls"] = double(frames.back().batches.size());
}

// ---------------------------------------------------------------- the ES 2.0 path

// The scenes the ES 2.0 path is measured on: the game's own round screen at its busiest first, then
// the stand-in round and the start screen. Another scene is one more line here.
struct Gles2Scene {
    const char* name;
    SceneBuilder build;
};
const Gles2Scene kGles2Scenes[] = {{"BM_RealRoundScene", buildRealRoundScene},
                                   {"BM_RoundScene", buildRoundScene},
                                   {"BM_CheckScene", buildCheckScene}};

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void gles2EngineFrames(benchmark::State& state, SceneBuilder build) {
    Stage stage(build, engine::DesktopRendererKind::Gles2);
    if (!stage.ok()) {
        state.SkipWithError(stage.error().c_str());
        return;
    }
    engine::Gles2Renderer& gles2 = *stage.platform().gles2Renderer();
    for (auto _ : state) {
        stage.harness().runFrame();
        glFinish();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["quads"] = double(gles2.quadsLastFrame());
    state.counters["gles2_draw_calls"] = double(gles2.drawCallsLastFrame());
    state.counters["gles2_clipped_draw_calls"] = double(gles2.clippedDrawCallsLastFrame());
}

void gles2VersusDirect(benchmark::State& state, SceneBuilder build) {
    Stage stage(build, engine::DesktopRendererKind::Gles2);
    if (!stage.ok()) {
        state.SkipWithError(stage.error().c_str());
        return;
    }
    // The engine plays the scene once; both paths then draw the same recorded frames.
    std::vector<engine::RefPtr<engine::Texture2D>> keep;
    const std::vector<engine::DrawList> lists = recordDrawLists(stage, keep);
    engine::Director::getInstance()->setRenderer(nullptr);
    const engine::Viewport viewport = engine::Director::getInstance()->viewport();
    engine::Gles2Renderer& gles2 = *stage.platform().gles2Renderer();
    bench::Gles2DirectLoop direct(lists);
    // Every picture uploaded by both before anything is timed.
    for (const engine::DrawList& list : lists) {
        gles2.beginFrame(viewport);
        gles2.submit(list);
        gles2.endFrame();
        direct.draw(viewport, list);
    }
    glFinish();
    double gles2Seconds = 0, directSeconds = 0;
    size_t next = 0;
    for (auto _ : state) {
        const engine::DrawList& list = lists[next];
        next = (next + 1) % lists.size();
        const double t0 = threadCpuSeconds();
        gles2.beginFrame(viewport);
        gles2.submit(list);
        gles2.endFrame();
        const double t1 = threadCpuSeconds();
        glFinish();
        const double t2 = threadCpuSeconds();
        direct.draw(viewport, list);
        const double t3 = threadCpuSeconds();
        glFinish();
        gles2Seconds += t1 - t0;
        directSeconds += t3 - t2;
    }
    const double frames = double(std::max<int64_t>(state.iterations(), 1));
    state.counters["quads"] = double(gles2.quadsLastFrame());
    state.counters["gles2_draw_calls"] = double(gles2.drawCallsLastFrame());
    state.counters["direct_draw_calls"] = double(direct.drawCallsLastFrame());
    state.counters["gles2_cpu_us"] = gles2Seconds / frames * 1e6;
    state.counters["direct_cpu_us"] = directSeconds / frames * 1e6;
    state.counters["gles2_over_direct"] = directSeconds > 0 ? gles2Seconds / directSeconds : 0;
}

// A run's counter, 0 when it has none.
double counterOf(const benchmark::BenchmarkReporter::Run& run, const char* key) {
    auto found = run.counters.find(key);
    return found == run.counters.end() ? 0.0 : double(found->second);
}

// Prints engine / fastest direct for each scene after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const std::string name = run.benchmark_name();
            // With repetitions only the means count; without them the single run.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "mean")
                continue;
            // With repetitions, their mean; without, the single run.
            const bool summary =
                run.run_type == Run::RT_Aggregate ? run.aggregate_name == "mean" : run.repetitions <= 1;
            if (name.find("/gles2_vs_direct") != std::string::npos && summary) {
                m_gles2Lines.push_back(
                    name.substr(0, name.find('/')) + ": gles2 " +
                    std::to_string(int(counterOf(run, "gles2_draw_calls"))) +
                    " draw calls (goal <= 8), direct loop " +
                    std::to_string(int(counterOf(run, "direct_draw_calls"))) + "; CPU per frame " +
                    std::to_string(counterOf(run, "gles2_cpu_us")) + " us against " +
                    std::to_string(counterOf(run, "direct_cpu_us")) + " us: gles2_over_direct = " +
                    std::to_string(counterOf(run, "gles2_over_direct")) + " (goal <= 1.15)");
            }
            if (summary && (name.rfind("BM_RealRoundScene/engine_vs_direct", 0) == 0 ||
                            name.rfind("BM_RealRoundScene/window_vs_direct", 0) == 0)) {
                const bool window = name.find("window") != std::string::npos;
                SideBySideFigures& figures = window ? m_window : m_software;
                figures.seen = true;
                figures.overDirect = counterOf(run, "engine_over_direct");
                figures.engineUs = counterOf(run, "engine_us");
                figures.directUs =
                    std::min(counterOf(run, "direct_geometry_us"), counterOf(run, "direct_copyex_us"));
                figures.calls = counterOf(run, "draw_calls");
            }
            if (name == "BM_RealRoundScene/engine" && summary)
                m_realRoundCalls = counterOf(run, "sdl_software_draw_calls");
            const std::string base = name.substr(0, name.find("_mean"));
            if (run.run_type == Run::RT_Aggregate || !m_seenMean.count(base))
                m_times[base] = run.GetAdjustedRealTime();
            if (run.run_type == Run::RT_Aggregate)
                m_seenMean[base] = true;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const std::string& line : m_gles2Lines)
            std::printf("%s\n", line.c_str());
        for (const char* scene : {"BM_CheckScene", "BM_RoundScene", "BM_RealRoundScene"}) {
            const std::string s(scene);
            auto engineTime = m_times.find(s + "/engine");
            auto geometry = m_times.find(s + "/direct_geometry");
            auto copies = m_times.find(s + "/direct_copyex");
            if (engineTime == m_times.end() || geometry == m_times.end() || copies == m_times.end())
                continue;
            const double fastest = std::min(geometry->second, copies->second);
            std::printf(
                "%s: engine %.1f fps, direct geometry %.1f fps, direct copyex %.1f fps; "
                "engine / fastest direct = %.3f (goal <= 1.25)\n",
                scene, 1e6 / engineTime->second, 1e6 / geometry->second, 1e6 / copies->second,
                engineTime->second / fastest);
            if (s == "BM_RealRoundScene" && !m_software.seen)
                std::printf("round_scene_over_direct = %.3f (goal <= 1.10)\n", engineTime->second / fastest);
        }
        if (m_software.seen) {
            std::printf(
                "BM_RealRoundScene, software renderer, interleaved: engine %.0f us, fastest direct %.0f us "
                "(medians)\nround_scene_over_direct = %.3f (goal <= 1.10)\n",
                m_software.engineUs, m_software.directUs, m_software.overDirect);
        }
        if (m_window.seen) {
            std::printf(
                "BM_RealRoundScene, window renderer, interleaved: engine %.0f us, fastest direct %.0f us "
                "(medians)\nwindow_round_scene_over_direct = %.3f\n"
                "sdl_draw_calls = %.0f per frame of the real round scene in a window (goal <= 12)\n",
                m_window.engineUs, m_window.directUs, m_window.overDirect, m_window.calls);
        }
        const double softwareCalls = m_software.seen ? m_software.calls : m_realRoundCalls;
        if (softwareCalls > 0) {
            std::printf(
                "sdl_software_draw_calls = %.0f per frame of the real round scene on the software "
                "renderer\n",
                softwareCalls);
        }
    }

private:
    std::map<std::string, double> m_times;  // microseconds per frame
    std::map<std::string, bool> m_seenMean;
    std::vector<std::string> m_gles2Lines;
    double m_realRoundCalls = 0;
    // The interleaved rows of the real round scene.
    struct SideBySideFigures {
        bool seen = false;
        double overDirect = 0;
        double engineUs = 0;
        double directUs = 0;
        double calls = 0;
    };
    SideBySideFigures m_software;
    SideBySideFigures m_window;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("BM_CheckScene/engine", engineFrames, buildCheckScene, "check_scene")
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_CheckScene/direct_geometry", directFrames, buildCheckScene,
                                 DirectKind::Geometry)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_CheckScene/direct_copyex", directFrames, buildCheckScene,
                                 DirectKind::CopyEx)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_RoundScene/renderer_only", directFrames, buildRoundScene,
                                 DirectKind::Renderer)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_RoundScene/engine", engineFrames, buildRoundScene, "round_scene")
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_RoundScene/direct_geometry", directFrames, buildRoundScene,
                                 DirectKind::Geometry)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_RoundScene/direct_copyex", directFrames, buildRoundScene,
                                 DirectKind::CopyEx)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_RealRoundScene/engine", engineFrames, buildRealRoundScene,
                                 "real_round_scene")
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_RealRoundScene/direct_geometry", directFrames, buildRealRoundScene,
                                 DirectKind::Geometry)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_RealRoundScene/direct_copyex", directFrames, buildRealRoundScene,
                                 DirectKind::CopyEx)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_RealRoundScene/engine_vs_direct", engineVersusDirect,
                                 buildRealRoundScene, Target::SoftwareSurface)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_RealRoundScene/window_vs_direct", engineVersusDirect,
                                 buildRealRoundScene, Target::Window)
        ->Unit(benchmark::kMicrosecond);
    for (const Gles2Scene& scene : kGles2Scenes) {
        benchmark::RegisterBenchmark((std::string(scene.name) + "/gles2_engine").c_str(), gles2EngineFrames,
                                     scene.build)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string(scene.name) + "/gles2_vs_direct").c_str(),
                                     gles2VersusDirect, scene.build)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
