/*
 * Sets the game up at launch and carries it through trips to the background. Launch installs what
 * the rounds need, configures the director and only then runs the configuration check as the first
 * scene. Going to the background halts the director and the music before telling observers, and
 * may end the director altogether; coming back reverses the halting. logTables only reads the
 * shared data centre, writing its level, stage and chest tables to the log.
 */
#include "app/GameApplication.h"

#include "app/CheckNetworkSceneLayer.h"
#include "app/PlatformAPI.h"
#include "data/DataCenterEx.h"
#include "engine/core/Director.h"
#include "engine/core/NotificationCenter.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/Log.h"
#include "round/RoundScreens.h"
#include "round_ui/RoundScreenSet.h"

bool GameApplication::needRefreshTime = false;

bool GameApplication::applicationDidFinishLaunching() {
    PlatformAPI::initUMENG();

    // Rounds are played on the real screens from now on.
    static RoundScreenSet roundScreens;
    // RoundScreens is handed a plain pointer, so the object is static to outlive this function.
    RoundScreens::install(&roundScreens);

    engine::Director* director = engine::Director::getInstance();
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60);

    engine::RefPtr<engine::Scene> scene = CheckNetworkSceneLayer::scene();
    director->setDesignResolutionSize(960, 640, engine::ResolutionPolicy::ShowAll);

    logTables();

    director->runWithScene(scene.get());
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    engine::Director* director = engine::Director::getInstance();
    director->stopAnimation();
    director->pause();
    engine::AudioEngine::shared().pauseBackgroundMusic();
    // Set before the notification is posted, so its observers already find the flag true.
    needRefreshTime = true;
    engine::NotificationCenter::getInstance().postNotification(kDidEnterBackground);
    engine::Scene* running = director->runningScene();
    if (running != nullptr && running->tag() == kCheckSceneTag) {
        // Without a configuration there is nothing to come back to: close instead of pausing.
        engine::log("configuration check left for the background: closing the game");
        // Nothing in this class sets it back to false, so the request to close stands once made.
        m_closeRequested = true;
        director->end();
    }
}

// Undoes the halting steps in reverse order: the director is resumed before its animation starts,
// and the music comes last. needRefreshTime is left true, since returning does not make the stored
// time fresh.
void GameApplication::applicationWillEnterForeground() {
    engine::Director* director = engine::Director::getInstance();
    director->resume();
    director->startAnimation();
    engine::AudioEngine::shared().resumeBackgroundMusic();
}

void GameApplication::logTables() const {
    const DataCenterEx& center = *DataCenterEx::sharedCenter();
    for (int level = 1; level <= center.m_max_level; ++level) {
        // Looked up with find() because the centre is const here; a level without an entry is
        // logged with xp -1 instead of stopping the dump.
        auto xp = center.m_xp_levels.find(level);
        engine::log("level:%d xp:%lld getCreditForBounes:%d getCreditWhileLevelUp:%d", level,
                    xp != center.m_xp_levels.end() ? static_cast<long long>(xp->second) : -1LL,
                    center.getCreditForBounes(level), center.getCreditWhileLevelUp(level));
    }
    for (const auto& [stageId, stage] : center.m_stages) {
        engine::log(
            "stage:%d min level:%d xp/cell:%d coins/bingo:%d credits/card:%d coins/coin powerup:%d "
            "xp/xp powerup:%d starting powerups up to:%d",
            stageId, stage.m_min_xp_level, stage.m_xp_each_cell, stage.m_coins_each_bingo,
            stage.m_credits_each_card, stage.m_coin_each_coin_powerup, stage.m_xp_each_xp_powerup,
            stage.m_credit_each_credit_powerup);
        // Inner levels follow their stage's line, and %.0f rounds the duration to a whole number,
        // so 89.6 would be logged as 90.
        for (const auto& [innerId, inner] : stage.m_inner_levels) {
            engine::log("stage:%d inner level:%d credits:%d duration:%.0f", stageId, innerId,
                        inner.m_credits_need, inner.m_duration);
        }
    }
    // Two lookups are chained: the slot gives a reward, and the reward gives its key text. A
    // reward without a key is logged as "-".
    for (const auto& [slot, reward] : center.m_reward_slots) {
        auto key = center.m_reward_keys.find(reward);
        engine::log("chest slot:%d reward:%s", slot,
                    key != center.m_reward_keys.end() ? key->second.c_str() : "-");
    }
}
