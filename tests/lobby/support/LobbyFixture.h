#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/PlatformAPI.h"
#include "data/DataCenterEx.h"
#include "engine/backend/headless/HeadlessHarness.h"
#include "engine/core/Scene.h"
#include "support/RecordingPlatformHost.h"

class SelectLevelSceneLayer;
class SelectCardSceneLayer;

// A new player's records in a fresh settings folder, the server clock fresh, a headless director.
// Tests shape the player (XP, credits, bonus times) before they build a scene.
class LobbyFixture : public ::testing::Test {
protected:
    static constexpr int32_t kServerTime = 1800000000;

    void SetUp() override;
    void TearDown() override;

    DataCenterEx& center() { return *DataCenterEx::sharedCenter(); }
    engine::HeadlessHarness& harness() { return *m_harness; }

    // XP that shows the given level (1-based).
    void setDisplayedLevel(int level);
    // Builds the lobby, runs it and returns its layer (after `frames` frames).
    SelectLevelSceneLayer* showLobby(int frames = 1);
    SelectCardSceneLayer* showCardSelection(int stage, int frames = 1);
    // The running scene's layer of the given type once any transition has finished (or null).
    template <class T>
    T* running() const {
        engine::Scene* scene = m_harness->director().runningScene();
        return scene ? m_harness->findFirst<T>(scene) : nullptr;
    }
    // Brings stage index `target` to the centre with taps beside it.
    void turnTo(SelectLevelSceneLayer* lobby, int target);
    // Frames until the carousel is still at its target.
    void settleCarousel(SelectLevelSceneLayer* lobby);

    struct LogLines {
        std::mutex mutex;
        std::vector<std::string> lines;
    };
    bool logged(const std::string& part) const;

    std::string m_folder;
    std::unique_ptr<engine::HeadlessHarness> m_harness;
    RecordingPlatformHost m_host{"lobby-test"};
    std::shared_ptr<LogLines> m_log = std::make_shared<LogLines>();
};
