/*
 * Gives store tests a running headless scene, a fresh data folder and recorders for what the store
 * asks of the platform. SetUp opens the folder, installs the host and observer and then builds the
 * scene; TearDown undoes the global parts, since the data center, the settings and the platform
 * hooks are shared by the whole process. A derived SetUp has to call this one first, because it
 * needs m_scene.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/PlatformAPI.h"
#include "data/DataCenterEx.h"
#include "engine/backend/headless/HeadlessHarness.h"
#include "engine/core/Layer.h"
#include "engine/services/Settings.h"
#include "engine/ui/Menu.h"
#include "support/RecordingPlatformHost.h"
#include "support/TouchCounterLayer.h"
#include "widgets/GameButton.h"

// The Java host as the store sees it: purchase requests and analytics events, in order.
class RecordingStoreHost : public SilentPlatformHost {
public:
    RecordingStoreHost() : SilentPlatformHost("store-test") {}
    void buyProduct(int index) override { requests.push_back(index); }
    void umenOnEvent(const std::string& eventId) override { events.push_back(eventId); }

    std::vector<int> requests;
    std::vector<std::string> events;
};

class RecordingPaymentObserver : public MPaymentObserver {
public:
    void onBuyItemSuccess(int index) override { successes.push_back(index); }
    // Fails the running test if it is ever called.
    void onBuyItemFailded(int index) override {
        ADD_FAILURE() << "nothing native reports a failure: " << index;
    }
    std::vector<int> successes;
};

// A running scene with a touch counter and an ordinary button (at 100, 100) under whatever the test
// puts on top, the shared data center over a fresh data folder, a recording host and observer.
class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "bingo-store-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        ASSERT_TRUE(engine::Settings::shared().open(m_folder));
        PlatformAPI::setHost(&m_host);
        PlatformAPI::setPaymentObserver(&m_observer);
        // The data center outlives the test, so the profile is kept here and put back in TearDown.
        // Only the profile is: powerup counts carry over, and tests should compare them with
        // values read at their own start.
        m_savedProfile = center().m_profile;

        m_scene = engine::Scene::create();
        m_below = engine::makeRef<TouchCounterLayer>();
        m_scene->addChild(m_below.get());
        auto button =
            GameButton::create("UI/btn_dialog_yes.png", [this](engine::MenuItem*) { ++m_belowPresses; });
        button->setPosition(100, 100);
        // Order 1 puts the button above the touch counter.
        m_scene->addChild(engine::Menu::create({button.get()}).get(), 1);
        m_harness.director().runWithScene(m_scene.get());
        m_harness.runFrame();
    }

    void TearDown() override {
        center().m_profile = m_savedProfile;
        // Host and observer are members of this fixture, so the global pointers must be dropped
        // before they are destroyed.
        PlatformAPI::setPaymentObserver(nullptr);
        PlatformAPI::setHost(nullptr);
        // The store is closed before its folder is deleted.
        engine::Settings::shared().close();
        std::filesystem::remove_all(m_folder);
    }

    static DataCenterEx& center() { return *DataCenterEx::sharedCenter(); }

    engine::HeadlessHarness m_harness;
    RecordingStoreHost m_host;
    RecordingPaymentObserver m_observer;
    engine::RefPtr<engine::Scene> m_scene;
    engine::RefPtr<TouchCounterLayer> m_below;
    int m_belowPresses = 0;
    std::string m_folder;
    ProfileInfo m_savedProfile;
};
