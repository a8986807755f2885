/*
 * Runs the configuration check scene against a loopback server and lets a test steer it frame by
 * frame. SetUp saves the class-wide values the check can change, writes known ones and starts the
 * server; TearDown stops everything and puts the saved values back. In between, a test calls
 * startCheck, waits with pumpUntil for a condition such as arrivedNextScene or dialogShowing, and
 * may answer the dialog with tapTryAgain. SteppedTextures swaps the texture loader for a queue
 * that moves only when the test calls finish.
 */
#include "ConfigCheckFixture.h"

#include <chrono>
#include <thread>

#include "app/GameApplication.h"
#include "data/DataCenterEx.h"
#include "engine/core/TaskQueue.h"
#include "engine/services/HttpClient.h"
#include "engine/services/TextureCache.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Sprite.h"
#include "support/HttpSettle.h"
#include "support/TestScale.h"

void SteppedTextures::install() {
    // The loader is class-wide and captures this object, so the object must stay alive until
    // uninstall.
    CheckNetworkSceneLayer::setTextureLoader(
        [this](const std::string& path, engine::Ref* target, CheckNetworkSceneLayer::TextureCallback done) {
            m_loads.push_back({path, engine::CallbackTarget(target), std::move(done)});
        });
}

void SteppedTextures::uninstall() {
    CheckNetworkSceneLayer::setTextureLoader(nullptr);
}

void SteppedTextures::finish(size_t n) {
    // Asking for more loads than are open finishes what is there: with 3 started and 1 finished,
    // finish(5) completes 2 and stops.
    for (size_t i = 0; i < n && m_finished < m_loads.size(); ++i) {
        Load& load = m_loads[m_finished++];
        if (load.target.alive())
            load.done(nullptr);
        // The target is let go even when its callback was skipped. The entry itself stays in
        // m_loads, so started() and path(i) still cover finished loads.
        load.target = engine::CallbackTarget();
    }
}

ConfigStatics ConfigStatics::read() {
    // Values are matched to the members by position. The members are all int32_t, so two swapped
    // entries would still compile.
    return {DataCenterEx::currentNetworkTime,  DataCenterEx::need_rate,
            DataCenterEx::show_tapjoy_version, DataCenterEx::tapjoy_probability,
            DataCenterEx::show_promo_offer_id, DataCenterEx::show_ads,
            DataCenterEx::block_percent,       DataCenterEx::tapjoy_min_level};
}

void ConfigStatics::write() const {
    DataCenterEx::currentNetworkTime = currentTime;
    DataCenterEx::need_rate = needRate;
    DataCenterEx::show_tapjoy_version = tapjoyVersion;
    DataCenterEx::tapjoy_probability = tapjoyProbability;
    DataCenterEx::show_promo_offer_id = promo;
    DataCenterEx::show_ads = showAds;
    DataCenterEx::block_percent = blockPercent;
    DataCenterEx::tapjoy_min_level = tapjoyMinLevel;
}

void ConfigCheckFixture::SetUp() {
    // Saving has to come before kBefore.write(), or TearDown would put the test values back
    // instead of the real ones.
    m_savedStatics = ConfigStatics::read();
    m_savedOpenTime = DataCenterEx::currentOpenTime;
    m_savedUrl = DataCenterEx::CHECK_TIME_URL;
    m_savedNeedRefresh = GameApplication::needRefreshTime;
    kBefore.write();
    DataCenterEx::currentOpenTime = 0;

    m_harness = std::make_unique<engine::HeadlessHarness>();
    // Port 0 lets the system pick a free port, so the host URL can only be read after the start.
    ASSERT_TRUE(m_server.start(0));
    useServerHost(m_server.hostUrl());
    PlatformAPI::setHost(&m_host);
    CheckNetworkSceneLayer::setNextSceneFactory([] {
        auto scene = engine::Scene::create();
        scene->setTag(kNextSceneTag);
        return scene;
    });
}

void ConfigCheckFixture::TearDown() {
    // Replies still on their way are cut short and their callbacks dropped with the scene.
    m_server.stop();
    settleHttpRequests(std::chrono::seconds(15));
    m_harness.reset();

    // These hooks and timeouts are class-wide and would leak into the next test, so they are reset
    // whether or not this test changed them.
    CheckNetworkSceneLayer::setNextSceneFactory(nullptr);
    CheckNetworkSceneLayer::setRequestTimeouts(10, 30);
    SteppedTextures::uninstall();
    PlatformAPI::setHost(nullptr);
    m_savedStatics.write();
    DataCenterEx::currentOpenTime = m_savedOpenTime;
    DataCenterEx::CHECK_TIME_URL = m_savedUrl;
    GameApplication::needRefreshTime = m_savedNeedRefresh;
}

void ConfigCheckFixture::restartHarness(double clockStart) {
    // Assigning the new harness directly would build it while the old one is still alive; the
    // reset makes sure that two never overlap.
    m_harness.reset();
    m_harness = std::make_unique<engine::HeadlessHarness>();
    m_harness->clock().set(clockStart);
}

void ConfigCheckFixture::useServerHost(const std::string& host) {
    DataCenterEx::setConfigServerHost(host);
}

engine::RefPtr<CheckNetworkSceneLayer> ConfigCheckFixture::startCheck() {
    auto scene = CheckNetworkSceneLayer::scene();
    // Found before the first frame: on a busy machine the reply and the cached textures can all arrive
    // within it, and the check then already hands over to the next scene.
    engine::RefPtr<CheckNetworkSceneLayer> layer = m_harness->findFirst<CheckNetworkSceneLayer>(scene.get());
    harness().director().runWithScene(scene.get());
    harness().runFrame();
    return layer;
}

CheckNetworkSceneLayer* ConfigCheckFixture::checkLayer() const {
    return m_harness->findFirst<CheckNetworkSceneLayer>();
}

bool ConfigCheckFixture::pumpUntil(const std::function<bool()>& done, double realSeconds) {
    // The limit is real time, not the harness's virtual clock, because loopback traffic takes real
    // time. The condition is tested before the deadline, so one that already holds returns true
    // without running a frame.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration<double>(test_support::guardSeconds(realSeconds));
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        harness().runFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

engine::Scene* ConfigCheckFixture::arrivedNextScene() const {
    engine::Scene* running = m_harness->director().runningScene();
    return running != nullptr && running->tag() == kNextSceneTag ? running : nullptr;
}

bool ConfigCheckFixture::dialogShowing() const {
    CheckNetworkSceneLayer* layer = checkLayer();
    return layer != nullptr && layer->dialog()->isShowing();
}

void ConfigCheckFixture::tapTryAgain() {
    CheckNetworkSceneLayer* layer = checkLayer();
    // A failed assertion only leaves this helper; the calling test continues with the failure
    // recorded.
    ASSERT_NE(layer, nullptr);
    engine::Menu* menu = layer->dialog()->menu();
    // Exactly one item is required, so front() below can only be the button meant.
    ASSERT_EQ(menu->children().size(), 1u);
    engine::Node* item = menu->children().front().get();
    const engine::Size size = item->contentSize();
    // The middle is computed in the item's own coordinates, then converted: an item of 200 by 80
    // gives the local point (100, 40).
    const engine::Vec2 centre = item->convertToWorldSpace({size.width / 2, size.height / 2});
    harness().tap(centre.x, centre.y);
}

int ConfigCheckFixture::unusedPort() {
    configserver::ConfigServer probe{configserver::makeHttplibListener};
    // 0 tells the caller that no port could be bound.
    if (!probe.start(0)) {
        return 0;
    }
    const int port = probe.port();
    probe.stop();
    return port;
}
