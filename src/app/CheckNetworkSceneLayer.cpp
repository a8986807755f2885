/*
 * Runs two jobs side by side, a configuration request and a batch of texture loads, and moves to
 * the next scene when both are done. build() starts them; onAsyncLoaded() counts finished loads
 * while repsonedCallBack() stores the configuration, and each raises a flag before calling
 * goToStageSelectionIfReady(), which acts only when both flags are up. A failed request goes
 * through onConfigFailed() to the dialog, whose button comes back to onTryAgainClick() and
 * sendRequest(). The scene factory, texture loader and time-outs are shared by all layers of this
 * class.
 */
#include "app/CheckNetworkSceneLayer.h"

#include <cstdio>
#include <utility>

#include "app/ConfigReply.h"
#include "app/GameApplication.h"
#include "app/PlatformAPI.h"
#include "app/Util.h"
#include "data/DataCenterEx.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Transition.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/Clock.h"
#include "engine/services/HttpClient.h"
#include "engine/services/Log.h"
#include "engine/services/Settings.h"
#include "engine/services/TextureCache.h"
#include "engine/ui/Label.h"
#include "engine/ui/Sprite.h"
#include "lobby/SelectLevelSceneLayer.h"

namespace {

CheckNetworkSceneLayer::SceneFactory& nextSceneFactory() {
    static CheckNetworkSceneLayer::SceneFactory factory;
    return factory;
}

CheckNetworkSceneLayer::TextureLoader& textureLoader() {
    static CheckNetworkSceneLayer::TextureLoader loader;
    return loader;
}

double g_connectTimeout = 10;
double g_totalTimeout = 30;

}  // namespace

engine::RefPtr<engine::Scene> CheckNetworkSceneLayer::scene() {
    auto scene = engine::Scene::create();
    scene->setTag(GameApplication::kCheckSceneTag);
    auto layer = create();
    scene->addChild(layer.get());
    return scene;
}

// Creating the layer already sends the request and starts the loads, whether or not it is ever
// shown. build() runs once a RefPtr holds the layer, because it hands `this` to the loaders, the
// request and the dialog.
engine::RefPtr<CheckNetworkSceneLayer> CheckNetworkSceneLayer::create() {
    auto layer = engine::makeRef<CheckNetworkSceneLayer>();
    layer->build();
    return layer;
}

// Read only at the moment of leaving, so it can still be changed after the layer exists.
void CheckNetworkSceneLayer::setNextSceneFactory(SceneFactory factory) {
    nextSceneFactory() = std::move(factory);
}

// Read once per layer, while create() runs, so it has to be installed before that.
void CheckNetworkSceneLayer::setTextureLoader(TextureLoader loader) {
    textureLoader() = std::move(loader);
}

// Each request copies these values when it is sent: a change reaches the next try, not one under
// way.
void CheckNetworkSceneLayer::setRequestTimeouts(double connectSeconds, double totalSeconds) {
    g_connectTimeout = connectSeconds;
    g_totalTimeout = totalSeconds;
}

const std::vector<std::string>& CheckNetworkSceneLayer::buildPictures() {
    static const std::vector<std::string> pictures{
        kBackgroundPicture, kSpinnerPicture, ConnectErrorDlgLayer::kBoxPicture,
        ConnectErrorDlgLayer::kHeaderPicture, ConnectErrorDlgLayer::kTryAgainPicture};
    return pictures;
}

// The 12 stage pictures and the 30 named ones make 42, which must equal kTexturesToLoad. With
// fewer paths the count would stop short and the scene would never change; with more it would
// change before the last loads ended.
const std::vector<std::string>& CheckNetworkSceneLayer::texturePaths() {
    static const std::vector<std::string> paths = [] {
        std::vector<std::string> list;
        for (int stage = 1; stage <= 12; ++stage) {
            char name[32];
            std::snprintf(name, sizeof name, "UI/level%d.png", stage);
            list.emplace_back(name);
        }
        for (const char* name : {"UI/main_bg.png",
                                 "UI/title.png",
                                 "UI/btn_add.png",
                                 "UI/store_bg.png",
                                 "UI/btn_close.png",
                                 "UI/btn_tab_credits.png",
                                 "UI/btn_tab_coins.png",
                                 "UI/btn_tab_powerup.png",
                                 "UI/btn_credits_99.png",
                                 "UI/btn_credits_49.png",
                                 "UI/btn_credits_19.png",
                                 "UI/btn_credits_9.png",
                                 "UI/btn_credits_4.png",
                                 "UI/btn_credits_2.png",
                                 "UI/btn_coins_99.png",
                                 "UI/btn_coins_49.png",
                                 "UI/btn_coins_19.png",
                                 "UI/btn_coins_9.png",
                                 "UI/btn_coins_4.png",
                                 "UI/btn_coins_2.png",
                                 "UI/store_powerup_bg.png",
                                 "UI/btn_power_normal_3.png",
                                 "UI/btn_power_normal_6.png",
                                 "UI/btn_power_normal_9.png",
                                 "UI/btn_power_normal_12.png",
                                 "UI/btn_elite_1.png",
                                 "UI/btn_elite_3.png",
                                 "UI/level_bingos_need.png",
                                 "UI/level_lock.png",
                                 "UI/level_btn_ci.png"}) {
            list.emplace_back(name);
        }
        return list;
    }();
    return paths;
}

void CheckNetworkSceneLayer::build() {
    applySoundSettings();

    setKeypadEnabled(true);
    setTag(GameApplication::kCheckSceneTag);

    auto background = engine::Sprite::create(kBackgroundPicture);
    background->setPosition(480, 320);
    addChild(background.get());

    auto spinner = engine::Sprite::create(kSpinnerPicture);
    spinner->setPosition(314, 137);
    // Half a turn in 0.5 s is one turn a second, and 999999 repeats last about 5.8 days, in effect
    // until onExit() stops them.
    spinner->runAction(engine::Repeat::create(engine::RotateBy::create(0.5f, 180).get(), 999999).get());
    addChild(spinner.get());
    m_spinner = spinner.get();

    auto status = engine::Label::create("Checking game status...", "Arial", 30);
    status->setPosition(500, 137);
    addChild(status.get());

    auto dialog = ConnectErrorDlgLayer::create(this);
    addChild(dialog.get(), kDialogZOrder);
    m_dialog = dialog.get();

    // These two come last: a failed reply calls m_dialog->showDlg(), so the dialog has to exist
    // before any request goes out.
    startTextureLoads();
    sendRequest();
}

void CheckNetworkSceneLayer::applySoundSettings() {
    engine::Settings& settings = engine::Settings::shared();
    engine::AudioEngine& audio = engine::AudioEngine::shared();
    audio.setEffectsVolume(settings.getBool("sound_on", true) ? 1.0f : 0.0f);
    audio.setBackgroundMusicVolume(settings.getBool("music_on", true) ? 1.0f : 0.0f);
}

void CheckNetworkSceneLayer::startTextureLoads() {
    const TextureLoader& loader = textureLoader();
    for (const std::string& path : texturePaths()) {
        // Aimed at this layer: a result that comes back after it has left the stage is dropped.
        TextureCallback done = [this](engine::Texture2D* texture) { onAsyncLoaded(texture); };
        if (loader) {
            loader(path, this, std::move(done));
        } else {
            engine::TextureCache::shared().addImageAsync(path, this, std::move(done));
        }
    }
}

// Serves the first try and every repeat. The in-flight flag stays up until the response handler
// clears it, which keeps onTryAgainClick() from sending a second request alongside.
void CheckNetworkSceneLayer::sendRequest() {
    ++m_requests;
    m_requestInFlight = true;
    engine::HttpRequest request;
    request.url = DataCenterEx::CHECK_TIME_URL;
    request.connectTimeoutSeconds = g_connectTimeout;
    request.totalTimeoutSeconds = g_totalTimeout;
    request.maxBodyBytes = kMaxConfigReplyBytes;
    engine::HttpClient::shared().send(std::move(request), this, [this](const engine::HttpResponse& response) {
        repsonedCallBack(this, response);
    });
}

void CheckNetworkSceneLayer::onAsyncLoaded(engine::Texture2D* /*texture*/) {
    // Calls past the 42nd are dropped, so the step to the full count happens once. The texture is
    // not looked at: a failed load counts like a good one, and a missing picture cannot hold the
    // player here.
    if (m_loadedCount >= kTexturesToLoad) {
        return;
    }
    ++m_loadedCount;
    if (m_loadedCount == kTexturesToLoad) {
        m_texturesLoaded = true;
        goToStageSelectionIfReady();
    }
}

void CheckNetworkSceneLayer::repsonedCallBack(engine::Node* /*node*/, const engine::HttpResponse& response) {
    // Cleared before any early return, or "try again" would be refused after a failure.
    m_requestInFlight = false;
    if (m_configReceived) {
        return;
    }
    if (response.status != 200) {
        // No connection, a time-out (-1) or a broken server (any other status): only "try again" helps.
        onConfigFailed(response.status == -1 ? "no connection or time-out" : "server error");
        return;
    }
    const ConfigReplyOutcome outcome = applyConfigReply(response.body);
    if (!outcome.accepted) {
        onConfigFailed("unusable reply");
        return;
    }
    // applyConfigReply() leaves the open time alone, so it is stamped here, for accepted replies
    // only. needRefreshTime is lowered only if the reply brought a usable currentTime; otherwise
    // it keeps its value.
    DataCenterEx::currentOpenTime = Util::getCurrentSystemTick();
    if (outcome.storedCurrentTime) {
        GameApplication::needRefreshTime = false;
    }
    engine::log("configuration received: time %d, ads %d, block %d%%", DataCenterEx::currentNetworkTime,
                DataCenterEx::show_ads, DataCenterEx::block_percent);

    // The flag goes up first because the next call tests it. If textures are still loading that
    // call returns at once, and the 42nd onAsyncLoaded() makes the change later.
    m_configReceived = true;
    goToStageSelectionIfReady();

    // Seeds before the roll below. The clock is cut to whole seconds, so 12.2 and 12.9 give the
    // same seed.
    Util::seedRandom(static_cast<long>(engine::clock().seconds()));
    const int roll = Util::percentRoll();
    // With tapjoy_probability at 30 a roll of 29 starts it and a roll of 30 does not.
    if (roll < DataCenterEx::tapjoy_probability) {
        PlatformAPI::initTapjoy();
    }
    PlatformAPI::startChartboostSDK();
    PlatformAPI::showChartboostAds();
}

void CheckNetworkSceneLayer::onConfigFailed(const char* why) {
    engine::log("configuration check failed: %s", why);
    m_dialog->showDlg();
}

void CheckNetworkSceneLayer::onTryAgainClick() {
    if (m_requestInFlight || m_configReceived) {
        return;
    }
    sendRequest();
}

void CheckNetworkSceneLayer::keyBackClicked() {
    engine::Director::getInstance()->end();
}

void CheckNetworkSceneLayer::onEnter() {
    engine::Layer::onEnter();
    // Both results may have come in before the scene was shown.
    goToStageSelectionIfReady();
}

void CheckNetworkSceneLayer::onExit() {
    m_spinner->stopAllActions();
    engine::Layer::onExit();
}

void CheckNetworkSceneLayer::goToStageSelectionIfReady() {
    // Only the check on the stage changes the scene; one that was never shown, or has left, does not.
    if (!m_configReceived || !m_texturesLoaded || m_leaving || !isRunning()) {
        return;
    }
    // Raised before the next scene is built, so a further call, such as a second onEnter(), cannot
    // start another transition.
    m_leaving = true;
    const SceneFactory& factory = nextSceneFactory();
    engine::RefPtr<engine::Scene> next = factory ? factory() : SelectLevelSceneLayer::scene();
    if (!next) {
        engine::log("configuration check: no stage selection scene to go to");
        return;
    }
    engine::Director::getInstance()->replaceScene(engine::TransitionFadeBL::create(0.6f, next.get()).get());
}
