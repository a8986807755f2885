/*
 * Runs one scene at a time and carries each frame through queued tasks, scene changes, scheduled
 * callbacks, drawing, delayed releases and resource purging, in that order. While a scene is
 * running, a replacement is only noted when asked for and takes effect at fixed points of the
 * frame. Objects removed during a frame are held until its traversals are over. Touches arrive in
 * frame pixels and are mapped through the same viewport that drawing uses, reaching the dispatcher
 * in design units. All of it hangs off one process-wide instance, which reset() empties for reuse.
 */
#include "engine/core/Director.h"

#include <algorithm>

#include "engine/core/ActionManager.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/Scheduler.h"
#include "engine/core/TaskQueue.h"
#include "engine/core/Transition.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/services/Clock.h"
#include "engine/services/Log.h"
#include "engine/ui/ResourcePurge.h"

namespace engine {

namespace {
// The action manager runs before every other per-frame callback.
constexpr int kActionManagerPriority = -1'000'000;
}  // namespace

Director* Director::getInstance() {
    // Never destroyed: nodes held by other process-wide objects may still unregister at exit.
    static Director* instance = new Director();
    return instance;
}

Director::Director()
    : m_scheduler(new Scheduler()),
      m_actionManager(new ActionManager()),
      m_touchDispatcher(new TouchDispatcher()),
      m_keypadDispatcher(new KeypadDispatcher()) {
    // The action manager is driven as an ordinary scheduler entry, so pausing the director stops
    // actions along with the other callbacks. The lambda holds a plain pointer, which relies on
    // m_actionManager outliving the entry.
    m_scheduler->scheduleUpdate(
        m_actionManager.get(), kActionManagerPriority,
        [manager = m_actionManager.get()](float dt) { manager->update(dt); }, false);
    updateViewport();
}

// ---------------------------------------------------------------- view

void Director::setFrameSize(Size frameSizePx) {
    m_frameSize = frameSizePx;
    m_hasView = true;
    updateViewport();
}

void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy) {
    // updateViewport() divides by both sides, so a zero or negative size is refused and the
    // previous one stays in force.
    if (width <= 0 || height <= 0) {
        log("Director: ignored design resolution %gx%g", double(width), double(height));
        return;
    }
    m_designSize = Size(width, height);
    updateViewport();
}

// Fits the whole design area into the frame at one scale and centres it, leaving bars on the
// longer side. For a 960x640 design in a 1920x1080 frame the scale is min(2, 1.6875) = 1.6875, the
// view is 1620x1080 and its origin is (150, 0). An empty frame keeps scale 1, so frameToDesign()
// does not divide by zero.
void Director::updateViewport() {
    Viewport v;
    v.frameSize = m_frameSize;
    v.designSize = m_designSize;
    float scale = 1;
    if (m_frameSize.width > 0 && m_frameSize.height > 0)
        scale = std::min(m_frameSize.width / m_designSize.width, m_frameSize.height / m_designSize.height);
    v.scale = scale;
    const float w = m_designSize.width * scale;
    const float h = m_designSize.height * scale;
    v.viewportPx = Rect((m_frameSize.width - w) / 2, (m_frameSize.height - h) / 2, w, h);
    m_viewport = v;
}

// Frame y grows downwards from the top and design y upwards from the bottom, hence the flip. With
// a 960x640 design in a 1920x1080 frame, pixel (150, 0) gives (0, 640). Points on the bars come
// out beyond the design area; they are not clamped.
Vec2 Director::frameToDesign(Vec2 framePx) const {
    const Viewport& v = m_viewport;
    const float x = (framePx.x - v.viewportPx.origin.x) / v.scale;
    const float yFromTop = (framePx.y - v.viewportPx.origin.y) / v.scale;
    return {x, m_designSize.height - yFromTop};
}

Vec2 Director::designToFrame(Vec2 designPoint) const {
    const Viewport& v = m_viewport;
    return {v.viewportPx.origin.x + designPoint.x * v.scale,
            v.viewportPx.origin.y + (m_designSize.height - designPoint.y) * v.scale};
}

// ---------------------------------------------------------------- timing

void Director::startAnimation() {
    m_animating = true;
    // A negative time means there is no earlier frame to measure from. The flag beside it also
    // zeroes the step when the caller passes its own dt to mainLoop(float).
    m_lastFrameTime = -1;
    m_nextDeltaZero = true;
}

void Director::pause() {
    if (m_paused)
        return;
    // Only the scheduler update is skipped while paused: queued tasks, scene changes and drawing
    // go on.
    m_paused = true;
}

void Director::resume() {
    if (!m_paused)
        return;
    m_paused = false;
    // The time spent paused is not game time.
    m_lastFrameTime = -1;
    m_nextDeltaZero = true;
}

// ---------------------------------------------------------------- scenes

void Director::runWithScene(Scene* scene) {
    if (!scene)
        return;
    if (m_runningScene) {
        replaceScene(scene);
        return;
    }
    TaskQueue::shared().bindGameThread();
    m_ended = false;
    m_endRequested = false;
    m_runningScene = scene;
    m_touchDispatcher->setOrderingRoot(scene);
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
}

void Director::replaceScene(Scene* scene) {
    if (!scene)
        return;
    if (!m_runningScene) {
        runWithScene(scene);
        return;
    }
    // There is one slot, so a second request before the change is applied replaces the first.
    m_nextScene = scene;
}

void Director::applyPendingScene() {
    if (!m_nextScene)
        return;
    // The slot is emptied before any scene callback runs, so a replaceScene() made from onExit()
    // or onEnter() is kept for the next pass.
    RefPtr<Scene> next = std::move(m_nextScene);
    m_nextScene = nullptr;
    if (m_runningScene && m_runningScene->isTransition()) {
        auto* running = static_cast<TransitionScene*>(m_runningScene.get());
        if (!running->isFinished())
            running->finishNow();
    }
    // Read only after finishNow(), so the scene running at that point counts as the outgoing one.
    RefPtr<Scene> old = m_runningScene;
    m_touchDispatcher->cancelAll(m_designSize.height);
    if (next->isTransition()) {
        // The outgoing scene stays on the stage until the transition ends.
        static_cast<TransitionScene*>(next.get())->setOutScene(old.get());
        m_runningScene = next;
        m_touchDispatcher->setOrderingRoot(next.get());
        next->onEnter();
        // The old scene gets no onExit() or cleanup() here, and no purge is requested yet;
        // finishTransition() requests it once the incoming scene takes over.
        return;
    }
    if (old) {
        old->onExit();
        old->cleanup();
        releaseAfterFrame(old.get());
    }
    m_runningScene = next;
    m_touchDispatcher->setOrderingRoot(next.get());
    next->onEnter();
    next->onEnterTransitionDidFinish();
    m_touchDispatcher->setDispatchEvents(true);
    m_purgeAfterFrame = true;
}

void Director::finishTransition(Scene* transition, Scene* incoming) {
    // A transition that is no longer the running scene must not put its incoming scene on the
    // stage.
    if (m_runningScene.get() != transition)
        return;
    // Queued before m_runningScene is reassigned, since that may hold the last reference to a
    // transition whose own code is still executing.
    releaseAfterFrame(transition);
    m_runningScene = incoming;
    m_touchDispatcher->setOrderingRoot(incoming);
    m_purgeAfterFrame = true;
}

// ---------------------------------------------------------------- frame

void Director::releaseAfterFrame(Ref* object) {
    // Does nothing outside a frame. A count of zero means the object is already being destroyed,
    // and taking a reference then could not keep it alive.
    if (object && m_inFrame && object->referenceCount() > 0)
        m_releaseAfterFrame.emplace_back(object);
}

void Director::mainLoop() {
    const double now = clock().now();
    float dt = 0;
    if (m_lastFrameTime >= 0)
        dt = float(now - m_lastFrameTime);
    m_lastFrameTime = now;
    mainLoop(dt);
}

void Director::mainLoop(float dt) {
    if (m_inFrame)
        return;  // a callback asked for a frame from inside one
    // An end request is carried out at the start of the next call, when no callback of the old
    // scene is on the stack from this loop. It comes before the animation check, so it also works
    // while animation is stopped.
    if (m_endRequested) {
        m_endRequested = false;
        if (m_runningScene) {
            RefPtr<Scene> scene = std::move(m_runningScene);
            m_runningScene = nullptr;
            m_nextScene = nullptr;
            m_touchDispatcher->cancelAll(m_designSize.height);
            m_touchDispatcher->setOrderingRoot(nullptr);
            scene->onExit();
            scene->cleanup();
        }
        m_ended = true;
        return;
    }
    if (!m_animating || m_ended)
        return;

    m_inFrame = true;
    if (!(dt >= 0))
        dt = 0;  // negative or NaN (a clock set backwards)
    // A long stall advances the game by kMaxFrameDelta at most.
    dt = std::min(dt, kMaxFrameDelta);
    if (m_nextDeltaZero) {
        m_nextDeltaZero = false;
        dt = 0;
    }
    m_lastDelta = dt;

    // Tasks run before the first scene change, so a scene requested by a task is already in place
    // for this frame's update.
    TaskQueue::shared().drain();
    applyPendingScene();
    if (!m_paused)
        m_scheduler->update(dt);
    applyPendingScene();  // a change asked for by this frame's callbacks shows at once
    drawScene();
    ++m_frames;
    m_inFrame = false;

    // Nodes removed during the frame go now, outside every traversal. Their destructors may remove more.
    while (!m_releaseAfterFrame.empty()) {
        // Destructors run from one list while the other stays valid for use, and swapping lets
        // both keep their capacity between frames.
        m_releasing.swap(m_releaseAfterFrame);
        m_releasing.clear();
    }
    // The new scene has been drawn once and the old one is gone: what only the old one held can go.
    // Never before that frame, so a scene's start never waits for it.
    if (m_purgeAfterFrame) {
        // Cleared even when purging is switched off, so switching it on later does not purge for
        // an earlier scene change.
        m_purgeAfterFrame = false;
        if (m_purgeOnSceneChange)
            purgeUnusedResources(PurgeReason::SceneChanged);
    }
}

void Director::drawScene() {
    m_drawList.clear();
    // The scene is visited even without a renderer, so visit() code runs in headless use as well.
    if (m_runningScene)
        m_runningScene->visit(m_drawList, AffineTransform());
    m_letterboxFill.apply(m_drawList, m_viewport);
    if (m_renderer) {
        m_renderer->beginFrame(m_viewport);
        m_renderer->submit(m_drawList);
        m_renderer->endFrame();
    }
}

// ---------------------------------------------------------------- input

void Director::handleTouches(TouchPhase phase, const std::vector<TouchPoint>& framePoints) {
    std::vector<TouchPoint> design;
    design.reserve(framePoints.size());
    for (const TouchPoint& p : framePoints)
        design.push_back({p.id, frameToDesign(p.location)});
    handleDesignTouches(phase, design);
}

void Director::handleDesignTouches(TouchPhase phase, const std::vector<TouchPoint>& designPoints) {
    if (m_transitionRunning || !m_runningScene || m_ended)
        return;
    // Holds the scene through the dispatch in case a handler makes the director drop it, as
    // reset() would.
    RefPtr<Scene> keep = m_runningScene;
    m_touchDispatcher->dispatch(phase, designPoints, m_designSize.height);
}

void Director::handleBackKey() {
    if (m_transitionRunning || !m_runningScene || m_ended)
        return;
    RefPtr<Scene> keep = m_runningScene;
    m_keypadDispatcher->dispatchBack();
}

void Director::handleMenuKey() {
    if (m_transitionRunning || !m_runningScene || m_ended)
        return;
    RefPtr<Scene> keep = m_runningScene;
    m_keypadDispatcher->dispatchMenu();
}

void Director::setDispatchEvents(bool on) {
    m_touchDispatcher->setDispatchEvents(on);
}

// ---------------------------------------------------------------- reset

void Director::reset() {
    if (m_runningScene) {
        RefPtr<Scene> scene = std::move(m_runningScene);
        m_runningScene = nullptr;
        m_touchDispatcher->cancelAll(m_designSize.height);
        if (scene->isRunning())
            scene->onExit();
        scene->cleanup();
    }
    // Cleared after the scene's exit callbacks, so a replacement they ask for is dropped as well.
    m_nextScene = nullptr;
    m_touchDispatcher->setOrderingRoot(nullptr);
    m_touchDispatcher->removeAllDelegates();
    m_touchDispatcher->setDispatchEvents(true);
    m_keypadDispatcher->removeAllDelegates();
    m_actionManager->removeAllActions();
    m_scheduler->unscheduleAll();
    m_scheduler->setTimeScale(1);
    // unscheduleAll() has also removed the action manager's entry made in the constructor; without
    // this, actions would stand still after a reset.
    m_scheduler->scheduleUpdate(
        m_actionManager.get(), kActionManagerPriority,
        [manager = m_actionManager.get()](float dt) { manager->update(dt); }, false);
    m_releasing.clear();
    m_purgeAfterFrame = false;
    m_purgeOnSceneChange = true;
    m_releaseAfterFrame.clear();
    m_drawList.clear();
    m_renderer = nullptr;
    m_frameSize = Size(960, 640);
    m_designSize = Size(960, 640);
    m_hasView = false;
    updateViewport();
    m_animationInterval = 1.0 / 60;
    // The first clock-driven frame after a reset therefore has a zero step, while a dt passed in
    // by the caller is used, up to the cap.
    m_lastFrameTime = -1;
    m_lastDelta = 0;
    m_frames = 0;
    m_animating = true;
    m_paused = false;
    m_endRequested = false;
    m_ended = false;
    m_transitionRunning = false;
    m_nextDeltaZero = false;
}

}  // namespace engine
