#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ConfigServer.h"
#include "HttplibListener.h"
#include "app/CheckNetworkSceneLayer.h"
#include "app/PlatformAPI.h"
#include "engine/backend/headless/HeadlessHarness.h"
#include "engine/services/CallbackTarget.h"
#include "support/RecordingPlatformHost.h"

namespace engine {
class Texture2D;
}

// The 42 texture loads held back by the test and finished one by one, in any order it likes.
class SteppedTextures {
public:
    void install();
    static void uninstall();
    size_t started() const { return m_loads.size(); }
    const std::string& path(size_t i) const { return m_loads[i].path; }
    // Finishes the next `n` loads still open, in the order they were started.
    void finish(size_t n);

private:
    struct Load {
        std::string path;
        // Held while the load is open, and asked whether it still wants the result, as the texture
        // cache holds and asks its targets.
        engine::CallbackTarget target;
        CheckNetworkSceneLayer::TextureCallback done;
    };
    std::vector<Load> m_loads;
    size_t m_finished = 0;
};

// The configuration values as DataCenterEx holds them after a check.
struct ConfigStatics {
    int32_t currentTime, needRate, tapjoyVersion, tapjoyProbability, promo, showAds, blockPercent,
        tapjoyMinLevel;
    bool operator==(const ConfigStatics&) const = default;

    static ConfigStatics read();
    void write() const;
};

// Runs the configuration check scene on the headless backend against the real configuration server
// on loopback, through the engine's real HTTP client (libcurl) and, unless a test steps them itself, the
// real texture cache. The stage selection it hands over to is a marker scene (tag kNextSceneTag).
class ConfigCheckFixture : public ::testing::Test {
protected:
    static constexpr int kNextSceneTag = 7100;
    // Values the class-wide configuration holds before each test, so that "kept" is visible.
    static constexpr ConfigStatics kBefore{11, 12, 13, 14, 15, 16, 17, 18};

    void SetUp() override;
    void TearDown() override;

    engine::HeadlessHarness& harness() { return *m_harness; }
    // A fresh harness (the old one goes first): a new virtual clock starting at `clockStart`.
    void restartHarness(double clockStart);
    // Points CHECK_TIME_URL at `host` ("http://127.0.0.1:<port>").
    void useServerHost(const std::string& host);

    // Runs the check scene and returns its layer (held: the check may already have handed over).
    engine::RefPtr<CheckNetworkSceneLayer> startCheck();
    CheckNetworkSceneLayer* checkLayer() const;
    // Runs frames (with real sleeps between them, so loopback traffic can flow) until `done` holds or
    // `realSeconds` have passed. Returns whether it held.
    bool pumpUntil(const std::function<bool()>& done, double realSeconds = 10);
    // The marker scene once it is on the stage by itself (the transition to it over), else nullptr.
    engine::Scene* arrivedNextScene() const;
    bool dialogShowing() const;
    // Taps the try-again button where the player sees it.
    void tapTryAgain();
    // A port on loopback that nothing listens on (a server was bound there and stopped).
    static int unusedPort();

    configserver::ConfigServer m_server{configserver::makeHttplibListener};
    RecordingPlatformHost m_host{"config-check-test"};

private:
    std::unique_ptr<engine::HeadlessHarness> m_harness;
    ConfigStatics m_savedStatics{};
    int32_t m_savedOpenTime = 0;
    std::string m_savedUrl;
    bool m_savedNeedRefresh = false;
};
