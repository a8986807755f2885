/*
 * Supplies canned HTTP answers and the set-up, tear-down and waiting helpers for tests that run
 * lobby dialogs. A test pushes responses, a dialog sends a request, and a client worker takes the
 * next response in perform() while pumpUntil() keeps frames running on the test's thread. The
 * script and the request log are shared between those threads, so one mutex guards both. SetUp()
 * also changes process-wide state (server times, volumes, transport, platform host), which
 * TearDown() puts back or detaches once requests have settled.
 */
#include "LobbyDialogFixture.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/GameApplication.h"
#include "engine/core/TaskQueue.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/HttpClient.h"
#include "support/HttpSettle.h"
#include "support/TestScale.h"

engine::HttpResponse ScriptedTransport::answer(const std::string& body, int status) {
    engine::HttpResponse response;
    response.status = status;
    response.body = body;
    return response;
}

engine::HttpResponse ScriptedTransport::refused() {
    engine::HttpResponse response;
    response.error = "Connection refused";
    return response;
}

engine::HttpResponse ScriptedTransport::timedOut() {
    engine::HttpResponse response;
    response.error = "Timeout was reached";
    return response;
}

void ScriptedTransport::push(engine::HttpResponse response) {
    std::lock_guard lock(m_mutex);
    m_script.push_back(std::move(response));
}

engine::HttpResponse ScriptedTransport::perform(const engine::HttpRequest& request,
                                                const std::atomic<bool>&) {
    std::lock_guard lock(m_mutex);
    m_requests.push_back(request);
    // An unexpected extra request fails at once instead of leaving a worker waiting. refused()
    // takes no lock, so calling it with the mutex held cannot deadlock.
    if (m_script.empty()) {
        return refused();
    }
    engine::HttpResponse response = std::move(m_script.front());
    m_script.pop_front();
    // A response is scripted before its request exists, so the tag can only be filled in here.
    response.tag = request.tag;
    return response;
}

// Returns a copy made under the lock, so a test can walk it while workers append.
std::vector<engine::HttpRequest> ScriptedTransport::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void LobbyDialogFixture::SetUp() {
    TempSaveStore::SetUp();
    // These are statics that outlive the fixture, so they are saved before the next lines
    // overwrite them.
    m_savedNetworkTime = DataCenterEx::currentNetworkTime;
    m_savedOpenTime = DataCenterEx::currentOpenTime;
    m_savedNeedRefresh = GameApplication::needRefreshTime;
    DataCenterEx::setNetworkTime(kServerStart);
    GameApplication::needRefreshTime = false;
    engine::AudioEngine::shared().setEffectsVolume(1.0f);
    engine::AudioEngine::shared().setBackgroundMusicVolume(1.0f);

    m_sync = std::make_unique<DataSync>(kIdentifier);
    // The center holds a raw pointer to the sync, hence sync first here and center first when
    // destroying.
    m_center = std::make_unique<DataCenterEx>(m_sync.get());
    engine::HttpClient::shared().setTransport(m_transport);
    engine::HttpClient::shared().clearRequestLog();
    PlatformAPI::setHost(&m_host);

    m_scene = engine::Scene::create();
    m_below = engine::makeRef<TouchCounterLayer>();
    m_scene->addChild(m_below.get());
    m_harness.director().runWithScene(m_scene.get());
    m_harness.runFrame();
}

void LobbyDialogFixture::TearDown() {
    settleHttpRequests(std::chrono::seconds(10));
    // The scene leaves the stage while the data center it uses is still there.
    m_harness.director().reset();
    m_scene = nullptr;
    m_below = nullptr;
    engine::HttpClient::shared().setTransport(nullptr);
    PlatformAPI::setHost(nullptr);
    m_center.reset();
    m_sync.reset();
    DataCenterEx::currentNetworkTime = m_savedNetworkTime;
    DataCenterEx::currentOpenTime = m_savedOpenTime;
    GameApplication::needRefreshTime = m_savedNeedRefresh;
    engine::AudioEngine::shared().setEffectsVolume(1.0f);
    engine::AudioEngine::shared().setBackgroundMusicVolume(1.0f);
    TempSaveStore::TearDown();
}

// References taken from center() earlier dangle after this call; fetch it again.
void LobbyDialogFixture::relaunchCenter() {
    m_center.reset();
    m_sync.reset();
    relaunch();
    m_sync = std::make_unique<DataSync>(kIdentifier);
    m_center = std::make_unique<DataCenterEx>(m_sync.get());
}

// A null node fails the test but returns only from this helper; the caller carries on.
void LobbyDialogFixture::tapNode(const engine::Node* node) {
    ASSERT_NE(node, nullptr);
    const engine::Size size = node->contentSize();
    const engine::Vec2 centre = node->convertToWorldSpace({size.width / 2, size.height / 2});
    m_harness.tap(centre.x, centre.y);
}

// The condition is tested before the deadline and before any frame, so one that already holds
// returns true without running a frame.
bool LobbyDialogFixture::pumpUntil(const std::function<bool()>& done, double realSeconds) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration<double>(test_support::guardSeconds(realSeconds));
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        m_harness.runFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Matches whole strings: "Play" is not found in "Play now".
bool LobbyDialogFixture::drawsText(const std::string& text) const {
    const auto texts = m_harness.drawnTexts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}
