/*
 * Plays a timed change between two scenes. Entering the stage starts the incoming scene and a
 * timer; tick() adds up time until finish() retires the outgoing scene and hands the incoming one
 * to the director. Drawing runs separately: visit() turns the elapsed time into progress and
 * passes it to drawTransition(), where the subclasses paint a cover over whichever scene
 * drawScenes() picks. The ordinary end and an early exit share m_finished, so the scenes are not
 * taken off the stage twice.
 */
#include "engine/core/Transition.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Director.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/DrawList.h"

namespace engine {

TransitionScene::TransitionScene(float duration, Scene* incoming)
    : m_in(incoming), m_duration(std::max(0.0f, duration)) {}

float TransitionScene::progress() const {
    // The duration test also keeps zero out of the division below.
    if (m_finished || m_duration <= 0)
        return 1;
    return float(std::clamp(m_elapsed / m_duration, 0.0, 1.0));
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    Director::getInstance()->setTransitionRunning(true);
    if (m_out)
        m_out->onExitTransitionDidStart();
    if (m_in && !m_in->isRunning())
        m_in->onEnter();
    // Even a zero duration ends on the first tick, not inside onEnter().
    schedule([this](float dt) { tick(dt); }, "transition");
}

void TransitionScene::tick(float dt) {
    m_elapsed += dt;
    // The margin absorbs rounding in the summed deltas; a total a hair short of the duration would
    // otherwise cost another frame.
    if (m_elapsed + 1e-6 >= m_duration)
        finish();
}

void TransitionScene::finish() {
    if (m_finished)
        return;
    // Set before any of the calls below, so a nested finish() returns at once and onExit() leaves
    // the two scenes alone.
    m_finished = true;
    unschedule("transition");
    // The director may drop its reference to this transition during the hand-over, and m_out and
    // m_in are cleared on the way, so these locals keep all three objects alive to the end.
    RefPtr<TransitionScene> keepSelf(this);
    RefPtr<Scene> in = m_in;
    RefPtr<Scene> out = m_out;
    Director* director = Director::getInstance();
    if (out) {
        if (out->isRunning())
            out->onExit();
        out->cleanup();
        director->releaseAfterFrame(out.get());
        m_out = nullptr;
    }
    director->setTransitionRunning(false);
    director->finishTransition(this, in.get());
    Scene::onExit();
    // The base version is named explicitly: this class's own cleanup() would also clean up m_in,
    // the scene that is taking over.
    Scene::cleanup();
    m_in = nullptr;
    // Comes before the callback, so the incoming scene can switch touches off again from there.
    director->touchDispatcher().setDispatchEvents(true);
    if (in && in->isRunning())
        in->onEnterTransitionDidFinish();
}

void TransitionScene::finishNow() {
    finish();
}

void TransitionScene::onExit() {
    // Reached only when the transition is taken off the stage before it finished (director reset/end).
    if (!m_finished) {
        m_finished = true;
        Director::getInstance()->setTransitionRunning(false);
        if (m_out && m_out->isRunning())
            m_out->onExit();
        if (m_in && m_in->isRunning())
            m_in->onExit();
    }
    Scene::onExit();
}

void TransitionScene::cleanup() {
    // Both pointers are null after finish(); they are still set when the transition was dropped
    // early, and then both scenes need their cleanup here.
    if (m_out)
        m_out->cleanup();
    if (m_in)
        m_in->cleanup();
    m_out = nullptr;
    m_in = nullptr;
    Scene::cleanup();
}

void TransitionScene::visit(DrawList& list, const AffineTransform& parentWorld) {
    drawTransition(list, parentWorld, progress());
}

void TransitionScene::drawScenes(DrawList& list, const AffineTransform& world, float t) {
    // At exactly 0.5 the incoming scene is already shown. Without an outgoing scene the first half
    // draws no scene at all.
    Scene* shown = t < 0.5f ? m_out.get() : m_in.get();
    if (shown)
        shown->visit(list, world);
}

void TransitionScene::drawTransition(DrawList& list, const AffineTransform& world, float t) {
    drawScenes(list, world, t);
}

// ---------------------------------------------------------------- fade

RefPtr<TransitionFade> TransitionFade::create(float duration, Scene* scene, Color3B color) {
    return RefPtr<TransitionFade>(new TransitionFade(duration, scene, color));
}

TransitionFade::TransitionFade(float duration, Scene* scene, Color3B color)
    : TransitionScene(duration, scene), m_color(color) {}

void TransitionFade::drawTransition(DrawList& list, const AffineTransform& world, float t) {
    drawScenes(list, world, t);
    // Up to full colour at the half, back to clear at the end.
    const float cover = t < 0.5f ? t * 2 : (1 - t) * 2;
    // At t = 0.25 and t = 0.75 cover is 0.5, and 127.5 rounds to an alpha of 128.
    const auto alpha = uint8_t(std::lround(std::clamp(cover, 0.0f, 1.0f) * 255));
    if (alpha == 0)
        return;
    const Size win = Director::getInstance()->getWinSize();
    list.addSolidRect(Rect(0, 0, win.width, win.height), world,
                      Color4B{m_color.r, m_color.g, m_color.b, alpha}, this);
}

// ---------------------------------------------------------------- tiles

RefPtr<TransitionFadeTiles> TransitionFadeTiles::create(float duration, Scene* scene, TileCorner corner) {
    return RefPtr<TransitionFadeTiles>(new TransitionFadeTiles(duration, scene, corner));
}

TransitionFadeTiles::TransitionFadeTiles(float duration, Scene* scene, TileCorner corner)
    : TransitionScene(duration, scene), m_corner(corner) {}

float TransitionFadeTiles::tileCoverage(int column, int row, float t) const {
    // The wave starts in the corner opposite `corner`; each tile takes a quarter of a half to close.
    constexpr float kTileSpan = 0.25f;
    const int steps = kColumns + kRows - 2;
    const int fromStart =
        m_corner == TileCorner::BottomLeft ? (kColumns - 1 - column) + (kRows - 1 - row) : column + row;
    // Starts are spread over the first 0.75 of each half so that the last tile still has its full
    // span. With 18 steps, a tile 9 steps along starts at 0.375; at t = 0.25 the phase is 0.5,
    // giving (0.5 - 0.375) / 0.25 = 0.5 cover.
    const float start = float(fromStart) / float(steps) * (1 - kTileSpan);
    float cover = 0;
    if (t < 0.5f) {
        const float phase = t * 2;
        cover = std::clamp((phase - start) / kTileSpan, 0.0f, 1.0f);
    } else {
        const float phase = (t - 0.5f) * 2;
        // At t = 0.5 the phase is 0, so every tile is still fully closed and hides the switch
        // between scenes.
        cover = 1 - std::clamp((phase - start) / kTileSpan, 0.0f, 1.0f);
    }
    // A tile all but closed would leave hairlines of the scene around it, and one just opening a speck
    // of black: on the black middle of the effect such a frame reads as stray squares, so both snap.
    if (cover >= kSolidCoverage)
        return 1;
    if (cover <= kNoCoverage)
        return 0;
    return cover;
}

void TransitionFadeTiles::drawTransition(DrawList& list, const AffineTransform& world, float t) {
    drawScenes(list, world, t);
    const Size win = Director::getInstance()->getWinSize();
    const float tileW = win.width / kColumns;
    const float tileH = win.height / kRows;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const float cover = tileCoverage(column, row, t);
            if (cover <= 0)
                continue;
            // A closing tile grows from its centre.
            const float w = tileW * cover;
            // Cover scales both sides, so a tile at 0.5 hides a quarter of its cell's area.
            const float h = tileH * cover;
            const float cx = tileW * (float(column) + 0.5f);
            const float cy = tileH * (float(row) + 0.5f);
            list.addSolidRect(Rect(cx - w / 2, cy - h / 2, w, h), world, Color4B{0, 0, 0, 255}, this);
        }
    }
}

}  // namespace engine
