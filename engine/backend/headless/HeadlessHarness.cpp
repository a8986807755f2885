/*
 * Steps the engine by hand: time moves on request, touches and keys go straight to the director,
 * and the results are read back from recorders. The constructor plugs this object's clock,
 * renderer and notification hook into process-wide singletons, and the destructor detaches the
 * hook and the clock again. Two harnesses must therefore not overlap, since the second would take
 * over the first one's hooks. Input is delivered at once and runs no frame, except in a drag, so a
 * test usually runs frames afterwards to see the effect.
 */
#include "engine/backend/headless/HeadlessHarness.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/TaskQueue.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/services/AudioEngine.h"

namespace engine {

HeadlessHarness::HeadlessHarness(Size frameSize) {
    setClock(&m_clock);
    Director* d = Director::getInstance();
    // The reset comes before the sizes and the renderer, so that they are set on a fresh director.
    d->reset();
    d->setFrameSize(frameSize);
    d->setDesignResolutionSize(960, 640, ResolutionPolicy::ShowAll);
    d->setRenderer(&m_renderer);
    TaskQueue::shared().bindGameThread();
    NotificationCenter::getInstance().setPostHook(
        [this](const std::string& name, Ref*) { m_notifications.push_back(name); });
}

// The hook goes first, so notifications posted during the reset are not recorded. The clock goes
// last: the reset and the drain still run on virtual time, yet the global clock must not point at
// a member that is about to die.
HeadlessHarness::~HeadlessHarness() {
    NotificationCenter::getInstance().setPostHook(nullptr);
    Director::getInstance()->reset();
    TaskQueue::shared().drain();
    setClock(nullptr);
}

// The application is not owned and must outlive later background and foreground calls. It is
// remembered even when its launch returns false.
bool HeadlessHarness::launch(Application& app) {
    m_app = &app;
    return app.launch();
}

void HeadlessHarness::enterBackground() {
    if (m_app)
        m_app->enterBackground();
}

void HeadlessHarness::enterForeground() {
    if (m_app)
        m_app->enterForeground();
}

// The clock moves first, so code that reads it during the frame sees the frame's own time.
void HeadlessHarness::runFrame(float dt) {
    m_clock.advance(dt);
    Director::getInstance()->mainLoop(dt);
}

void HeadlessHarness::runFrames(int count) {
    for (int i = 0; i < count; ++i)
        runFrame();
}

// For example, 0.5 s gives 30 frames and 0.01 s gives 0.6, rounded to one, while 0.008 s gives
// 0.48 and runs none.
void HeadlessHarness::runSeconds(double seconds) {
    runFrames(int(std::lround(seconds / double(kFrameStep))));
}

void HeadlessHarness::stall(double seconds) {
    m_clock.advance(seconds);
}

void HeadlessHarness::touch(int phase, float x, float y, int id) {
    Director* d = Director::getInstance();
    // Through the window: design point -> pixel -> back, as a real backend's touches arrive.
    const Vec2 px = d->designToFrame({x, y});
    d->handleTouches(TouchPhase(phase), {TouchPoint{id, px}});
}

void HeadlessHarness::touchDown(float x, float y, int id) {
    touch(int(TouchPhase::Began), x, y, id);
}
void HeadlessHarness::touchMove(float x, float y, int id) {
    touch(int(TouchPhase::Moved), x, y, id);
}
void HeadlessHarness::touchUp(float x, float y, int id) {
    touch(int(TouchPhase::Ended), x, y, id);
}
void HeadlessHarness::touchCancel(float x, float y, int id) {
    touch(int(TouchPhase::Cancelled), x, y, id);
}

// No frame runs between the two touches or after them.
void HeadlessHarness::tap(float x, float y, int id) {
    touchDown(x, y, id);
    touchUp(x, y, id);
}

// From x 0 to 100 in 5 steps the moves land on 20, 40, 60, 80 and 100, with one frame after each.
// The release comes after the last frame, so its effects on drawing need another one. A step count
// below 1 becomes a single move straight to the end.
void HeadlessHarness::drag(Vec2 from, Vec2 to, int steps, int id) {
    touchDown(from.x, from.y, id);
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        const float t = float(i) / float(steps);
        touchMove(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, id);
        runFrame();
    }
    touchUp(to.x, to.y, id);
}

void HeadlessHarness::pressBack() {
    Director::getInstance()->handleBackKey();
}

void HeadlessHarness::pressMenu() {
    Director::getInstance()->handleMenuKey();
}

void HeadlessHarness::collect(Node* root, const std::function<void(Node*)>& visitor) const {
    Node* start = root ? root : Director::getInstance()->runningScene();
    forEachNode(start, visitor);
}

Node* HeadlessHarness::findByTag(int tag, Node* root) const {
    // The visitor cannot stop the walk, so the test on `found` keeps the first match in visiting
    // order; null means no match.
    Node* found = nullptr;
    collect(root, [&](Node* n) {
        if (!found && n->tag() == tag)
            found = n;
    });
    return found;
}

Node* HeadlessHarness::findByName(const std::string& name, Node* root) const {
    Node* found = nullptr;
    collect(root, [&](Node* n) {
        if (!found && n->name() == name)
            found = n;
    });
    return found;
}

size_t HeadlessHarness::quadsDrawnBy(const Node* node) const {
    const auto& quads = lastFrame().quads();
    // Nodes are matched by address only and never dereferenced here.
    return size_t(
        std::count_if(quads.begin(), quads.end(), [node](const DrawQuad& q) { return q.node == node; }));
}

std::vector<std::string> HeadlessHarness::drawnTexts() const {
    std::vector<std::string> texts;
    for (const DrawQuad& q : lastFrame().quads()) {
        std::string_view text = lastFrame().textOf(q);
        // The text is copied, so the result outlives the recorded frame. A text appears once for
        // each quad that carries it.
        if (!text.empty())
            texts.emplace_back(text);
    }
    return texts;
}

size_t HeadlessHarness::notificationCount(const std::string& name) const {
    return size_t(std::count(m_notifications.begin(), m_notifications.end(), name));
}

std::vector<RecordingAudioDevice::Event> HeadlessHarness::soundLog() const {
    // An empty result can mean that there is no recorder as well as that no sound was played.
    const RecordingAudioDevice* recorder = AudioEngine::shared().recordingDevice();
    return recorder ? recorder->events() : std::vector<RecordingAudioDevice::Event>();
}

std::vector<std::string> HeadlessHarness::playedEffects() const {
    const RecordingAudioDevice* recorder = AudioEngine::shared().recordingDevice();
    return recorder ? recorder->playedEffects() : std::vector<std::string>();
}

std::vector<HttpClient::LoggedRequest> HeadlessHarness::httpRequests() const {
    return HttpClient::shared().requestLog();
}

}  // namespace engine
