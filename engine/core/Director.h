#pragma once

#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/render/DrawList.h"
#include "engine/render/LetterboxFill.h"
#include "engine/render/Renderer.h"

namespace engine {

class Scheduler;
class ActionManager;
class TouchDispatcher;
class KeypadDispatcher;
struct TouchPoint;
enum class TouchPhase;

enum class ResolutionPolicy {
    ShowAll,  // the whole design area visible, aspect kept, letterboxed
};

// The frame loop and the scene stack's top. One per process (game thread only).
//
// A frame (mainLoop): run tasks posted from other threads, apply a pending scene change, advance the
// scheduler (which drives actions) by the clamped delta unless paused, traverse the running scene into
// the frame's DrawList and hand it to the renderer, then release the nodes removed during the frame.
//
// The delta clamp: a frame never advances game time by more than kMaxFrameDelta (0.1 s). After a long
// stall or a return from the background the first frame would otherwise jump every action and timer
// forward at once. Game logic that must count wall-clock time (a round clock) reads engine::clock().
class Director {
public:
    static constexpr float kMaxFrameDelta = 0.1f;

    static Director* getInstance();

    // --- view ---
    void setFrameSize(Size frameSizePx);
    Size frameSize() const { return m_frameSize; }
    bool hasView() const { return m_hasView; }
    void setDesignResolutionSize(float width, float height,
                                 ResolutionPolicy policy = ResolutionPolicy::ShowAll);
    Size getWinSize() const { return m_designSize; }
    Size visibleSize() const { return m_designSize; }
    Vec2 visibleOrigin() const { return {0, 0}; }
    const Viewport& viewport() const { return m_viewport; }
    // Window pixel (origin top-left) to design point (origin bottom-left), and back.
    Vec2 frameToDesign(Vec2 framePx) const;
    Vec2 designToFrame(Vec2 designPoint) const;
    void setDisplayStats(bool) {}

    void setRenderer(Renderer* renderer) { m_renderer = renderer; }
    Renderer* renderer() const { return m_renderer; }

    // --- timing ---
    void setAnimationInterval(double seconds) { m_animationInterval = seconds; }
    double animationInterval() const { return m_animationInterval; }
    void stopAnimation() { m_animating = false; }
    void startAnimation();
    bool isAnimating() const { return m_animating; }
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }
    // The delta the last frame gave the scheduler (after the clamp).
    float deltaTime() const { return m_lastDelta; }
    uint64_t frameCount() const { return m_frames; }

    // --- scenes ---
    void runWithScene(Scene* scene);
    // The change happens at the start of the next frame (safe from any callback). `scene` may be a
    // transition wrapping the next scene.
    void replaceScene(Scene* scene);
    // After the first frame of each new scene the engine releases the sheets, textures and sounds no
    // screen uses any more (ResourcePurge.h). On by default; tests of the caches themselves turn it off.
    void setPurgeOnSceneChange(bool on) { m_purgeOnSceneChange = on; }
    Scene* runningScene() const { return m_runningScene.get(); }
    // Asks the loop to end: the scene leaves the stage at the next frame and isEnded() turns true.
    void end() { m_endRequested = true; }
    bool isEnded() const { return m_ended; }

    // --- frame ---
    // One frame with an explicit delta (headless backend, hosts with their own timing).
    void mainLoop(float dt);
    // One frame timed by engine::clock().
    void mainLoop();
    const DrawList& lastDrawList() const { return m_drawList; }
    bool isInFrame() const { return m_inFrame; }
    // Keeps `object` alive until the end of the current frame (nodes removed during a frame).
    void releaseAfterFrame(Ref* object);

    // --- input ---
    // Touches in window pixels (origin top-left); converted through the letterbox.
    void handleTouches(TouchPhase phase, const std::vector<TouchPoint>& framePoints);
    // Touches already in design points.
    void handleDesignTouches(TouchPhase phase, const std::vector<TouchPoint>& designPoints);
    void handleBackKey();
    void handleMenuKey();
    // Shortcut for touchDispatcher().setDispatchEvents.
    void setDispatchEvents(bool on);

    Scheduler& scheduler() { return *m_scheduler; }
    ActionManager& actionManager() { return *m_actionManager; }
    TouchDispatcher& touchDispatcher() { return *m_touchDispatcher; }
    KeypadDispatcher& keypadDispatcher() { return *m_keypadDispatcher; }

    // Called by transitions.
    void setTransitionRunning(bool running) { m_transitionRunning = running; }
    bool isTransitionRunning() const { return m_transitionRunning; }
    // A transition hands the stage to its incoming scene without re-entering it.
    void finishTransition(Scene* transition, Scene* incoming);

    // Back to a fresh state: scenes, schedules, actions, handlers and flags (tests and backends).
    void reset();

private:
    Director();
    void applyPendingScene();
    void drawScene();
    void updateViewport();

    RefPtr<Scene> m_runningScene;
    RefPtr<Scene> m_nextScene;
    Scheduler* m_scheduler;
    RefPtr<ActionManager> m_actionManager;
    TouchDispatcher* m_touchDispatcher;
    KeypadDispatcher* m_keypadDispatcher;
    Renderer* m_renderer = nullptr;
    DrawList m_drawList;
    LetterboxFill m_letterboxFill;
    std::vector<RefPtr<Ref>> m_releaseAfterFrame;
    std::vector<RefPtr<Ref>> m_releasing;
    Viewport m_viewport;
    Size m_frameSize{960, 640};
    Size m_designSize{960, 640};
    double m_animationInterval = 1.0 / 60;
    double m_lastFrameTime = -1;
    float m_lastDelta = 0;
    uint64_t m_frames = 0;
    bool m_hasView = false;
    bool m_animating = true;
    bool m_paused = false;
    bool m_endRequested = false;
    bool m_ended = false;
    bool m_inFrame = false;
    bool m_transitionRunning = false;
    bool m_purgeAfterFrame = false;
    bool m_purgeOnSceneChange = true;
    bool m_nextDeltaZero = false;
};

}  // namespace engine
