#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "engine/backend/headless/RecordingRenderer.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/services/AudioDevice.h"
#include "engine/services/Clock.h"
#include "engine/services/HttpClient.h"

namespace engine {

class Application;

// Drives the engine without a window: a virtual clock, a fixed frame step of 1/60 s and a renderer that
// records what was drawn. Construct one per test; it resets the director and the notification hooks on
// both ends so tests do not leak into each other. Coordinates are design points (origin bottom-left).
class HeadlessHarness {
public:
    static constexpr float kFrameStep = 1.0f / 60.0f;

    // `frameSize` is the simulated window in pixels (letterboxed onto the 960 x 640 design area).
    explicit HeadlessHarness(Size frameSize = {960, 640});
    ~HeadlessHarness();
    HeadlessHarness(const HeadlessHarness&) = delete;
    HeadlessHarness& operator=(const HeadlessHarness&) = delete;

    Director& director() { return *Director::getInstance(); }
    ManualClock& clock() { return m_clock; }

    // --- application lifecycle ---
    bool launch(Application& app);
    void enterBackground();
    void enterForeground();

    // --- time ---
    // One frame: the clock advances by `dt`, then the director runs a frame with it.
    void runFrame(float dt = kFrameStep);
    void runFrames(int count);
    // Whole frames covering `seconds` (rounded to the nearest frame).
    void runSeconds(double seconds);
    // The clock jumps without frames (a stall, or time in the background); the next frame sees the gap.
    void stall(double seconds);

    // --- input (design points) ---
    void touchDown(float x, float y, int id = 0);
    void touchMove(float x, float y, int id = 0);
    void touchUp(float x, float y, int id = 0);
    void touchCancel(float x, float y, int id = 0);
    void tap(float x, float y, int id = 0);
    void drag(Vec2 from, Vec2 to, int steps = 5, int id = 0);
    void pressBack();
    void pressMenu();

    // --- finding nodes (in the running scene unless a root is given) ---
    Node* findByTag(int tag, Node* root = nullptr) const;
    Node* findByName(const std::string& name, Node* root = nullptr) const;
    template <class T>
    std::vector<T*> findAll(Node* root = nullptr) const {
        std::vector<T*> found;
        collect(root, [&found](Node* n) {
            if (auto* t = dynamic_cast<T*>(n))
                found.push_back(t);
        });
        return found;
    }
    template <class T>
    T* findFirst(Node* root = nullptr) const {
        auto all = findAll<T>(root);
        return all.empty() ? nullptr : all.front();
    }

    // --- what happened ---
    const DrawList& lastFrame() const { return m_renderer.lastFrame(); }
    const RecordingRenderer& renderer() const { return m_renderer; }
    // Quads of the last frame drawn by `node`.
    size_t quadsDrawnBy(const Node* node) const;
    // Debug texts (label strings) of the last frame, in drawing order.
    std::vector<std::string> drawnTexts() const;
    // Every notification name posted since the harness was created (or since clearNotifications).
    const std::vector<std::string>& notifications() const { return m_notifications; }
    size_t notificationCount(const std::string& name) const;
    void clearNotifications() { m_notifications.clear(); }
    // The shared audio engine's sound log (empty when a real audio device is installed).
    std::vector<RecordingAudioDevice::Event> soundLog() const;
    std::vector<std::string> playedEffects() const;
    // Requests sent through the shared HTTP client, in order.
    std::vector<HttpClient::LoggedRequest> httpRequests() const;

private:
    void collect(Node* root, const std::function<void(Node*)>& visitor) const;
    void touch(int phase, float x, float y, int id);

    ManualClock m_clock;
    RecordingRenderer m_renderer;
    std::vector<std::string> m_notifications;
    Application* m_app = nullptr;
};

}  // namespace engine
