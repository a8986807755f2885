#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/PlatformAPI.h"
#include "data/DataCenterEx.h"
#include "engine/backend/headless/HeadlessHarness.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/services/HttpTypes.h"
#include "persist/DataSync.h"
#include "persist/support/TempSaveStore.h"
#include "support/RecordingPlatformHost.h"
#include "support/TouchCounterLayer.h"

// Answers HTTP requests from a script, in order, on the client's worker threads; once the script is used
// up it answers as a refused connection. Remembers every request it was given.
class ScriptedTransport : public engine::HttpTransport {
public:
    static engine::HttpResponse answer(const std::string& body, int status = 200);
    static engine::HttpResponse refused();
    static engine::HttpResponse timedOut();

    void push(engine::HttpResponse response);
    engine::HttpResponse perform(const engine::HttpRequest& request,
                                 const std::atomic<bool>& cancelled) override;
    std::vector<engine::HttpRequest> requests() const;

private:
    mutable std::mutex m_mutex;
    std::deque<engine::HttpResponse> m_script;
    std::vector<engine::HttpRequest> m_requests;
};

// A host that remembers the platform calls by name.
class CallLogHost : public SilentPlatformHost {
public:
    CallLogHost() : SilentPlatformHost("lobby-dialog-test") {}
    std::vector<std::string> calls;
    void buyProduct(int index) override { calls.push_back("buyProduct:" + std::to_string(index)); }
    void showRateDlg(int) override { calls.push_back("showRateDlg"); }
    void umenOnEvent(const std::string& id) override { calls.push_back("event:" + id); }
    void feedback() override { calls.push_back("feedback"); }
};

// The lobby's dialogs on the headless backend: a plain scene with a touch counter at the bottom, a data
// center over a fresh save store, a known network time, the HTTP client answering from a script, and
// the platform calls recorded.
class LobbyDialogFixture : public TempSaveStore {
public:
    // The server's clock when each test starts.
    static constexpr int32_t kServerStart = 1'700'000'000;

protected:
    static constexpr const char* kIdentifier = "356938035643809";

    void SetUp() override;
    void TearDown() override;

    engine::HeadlessHarness& harness() { return m_harness; }
    engine::Scene& scene() { return *m_scene; }
    DataCenterEx& center() { return *m_center; }
    // Durable writes of the player's records so far (one per player action).
    uint64_t flushes() const { return m_sync->flushCount(); }
    static int32_t networkNow() { return DataCenterEx::currentServerTime(); }

    // A new launch over the same save files (the data center reads them back).
    void relaunchCenter();

    // Taps the centre of `node` where the player sees it.
    void tapNode(const engine::Node* node);
    // Runs frames (with short real sleeps, so that the HTTP workers can answer) until `done` holds.
    bool pumpUntil(const std::function<bool()>& done, double realSeconds = 10);
    // Whether any visible node draws text equal to `text` in the last frame.
    bool drawsText(const std::string& text) const;

    engine::HeadlessHarness m_harness;
    std::shared_ptr<ScriptedTransport> m_transport = std::make_shared<ScriptedTransport>();
    CallLogHost m_host;
    engine::RefPtr<engine::Scene> m_scene;
    engine::RefPtr<TouchCounterLayer> m_below;

private:
    std::unique_ptr<DataSync> m_sync;
    std::unique_ptr<DataCenterEx> m_center;
    int32_t m_savedNetworkTime = 0;
    int32_t m_savedOpenTime = 0;
    bool m_savedNeedRefresh = false;
};
