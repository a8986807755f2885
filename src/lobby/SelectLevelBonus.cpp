// The lobby's timed rewards: the 3-hourly collect bonus, the bonus-pool badges on the stage pictures,
// and the network time both count in (fetched again after every trip to the background).
#include <cstdio>
#include <string>

#include "app/GameApplication.h"
#include "app/Util.h"
#include "data/DataCenterEx.h"
#include "data/PlayerActions.h"
#include "engine/core/Actions.h"
#include "engine/services/HttpClient.h"
#include "engine/services/Log.h"
#include "engine/ui/LabelBMFont.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Sprite.h"
#include "lobby/BonusTime.h"
#include "lobby/NetworkTime.h"
#include "lobby/SelectLevelSceneLayer.h"
#include "widgets/TitleLayer.h"

namespace {

// Seconds left of a period that began at `since`, never negative and never more than the period.
int remainingOf(int period, int32_t since) {
    return BonusTime::remaining(since, DataCenterEx::currentServerTime(), period);
}

}  // namespace

std::string SelectLevelSceneLayer::bonusCountdownText(int remaining) {
    // The hours are 0 to 3: written with their leading zero.
    return BonusTime::hhmmss(remaining);
}

std::string SelectLevelSceneLayer::poolCountdownText(int remaining) {
    return BonusTime::hhmmss(remaining);
}

void SelectLevelSceneLayer::startBonusTick() {
    schedule([this](float dt) { bonusCalSchedule(dt); }, 1.0f, kBonusTickKey);
}

void SelectLevelSceneLayer::bonusCalSchedule(float /*dt*/) {
    calBonusCoins();
    updateBonusPoolTimer();
}

void SelectLevelSceneLayer::calBonusCoins() {
    m_collect_btn->setEnabled(false);
    if (GameApplication::needRefreshTime) {
        unschedule(kBonusTickKey);
        m_collect_btn->setEnabled(false);
        m_collect_btn->setVisible(false);
        m_bonus_label->setString(kLoadingText);
        requestNetworkTime();
        return;
    }
    DataCenterEx& center = *DataCenterEx::sharedCenter();
    const int remaining = remainingOf(kBonusInterval, center.getLastBonusCollectTime());
    if (remaining == 0) {
        m_collect_btn->setEnabled(true);
        m_bonus_label->setString("");
        m_collect_btn->setVisible(true);
        return;
    }
    m_bonus_label->setString(bonusCountdownText(remaining));
}

void SelectLevelSceneLayer::onBonusBtnCallback(engine::MenuItem* /*sender*/) {
    Util::playEffect("music/cash");
    m_collect_btn->setEnabled(false);
    m_collect_btn->setVisible(false);
    // The credits and the time that starts the next wait land together.
    const int credits = PlayerActions::collectBonus(*DataCenterEx::sharedCenter(), displayedLevel(),
                                                    DataCenterEx::currentServerTime());
    calBonusCoins();
    addCreditsWhileBonus(credits);
}

void SelectLevelSceneLayer::addCreditsWhileBonus(long credits) {
    if (m_title && credits > 0)
        m_title->updateCoinsBy(credits);
    auto sprite = engine::Sprite::create("UI/powerup_credit.png");
    sprite->setPosition(75.5f, 90);
    sprite->setOpacity(0);
    char text[32];
    std::snprintf(text, sizeof text, "X %ld", credits);
    auto label = engine::LabelBMFont::create(text, "UI/addCreditFont.fnt");
    label->setAnchorPoint({0, 0.5f});
    const engine::Size size = sprite->contentSize();
    label->setPosition(size.width * 9 / 8, size.height / 2);
    label->setOpacity(0);
    sprite->addChild(label.get());
    addChild(sprite.get(), kDialogZOrder);

    auto fadeInAndOut = [] {
        return engine::Spawn::create({engine::Sequence::create({engine::DelayTime::create(0.5f).get(),
                                                                engine::FadeIn::create(1.0f).get()})
                                          .get(),
                                      engine::Sequence::create({engine::DelayTime::create(2.5f).get(),
                                                                engine::FadeOut::create(1.0f).get()})
                                          .get()});
    };
    sprite->runAction(
        engine::Sequence::create(
            {engine::DelayTime::create(0.5f).get(),
             engine::EaseBounceOut::create(engine::MoveTo::create(1.0f, {75.5f, 140}).get()).get()})
            .get());
    sprite->runAction(fadeInAndOut().get());
    label->runAction(fadeInAndOut().get());
}

void SelectLevelSceneLayer::updateBonusPoolTimer() {
    DataCenterEx& center = *DataCenterEx::sharedCenter();
    for (int s = 1; s <= kStageCount; ++s) {
        engine::Sprite* badge = timerBadge(s);
        if (!badge)
            continue;
        const int32_t claimed = center.getBonusPoolClaimedCount(s);
        if (claimed == 0) {
            badge->setVisible(false);
            continue;
        }
        auto* label = dynamic_cast<engine::LabelBMFont*>(badge->getChildByTag(kBadgeLabelTag));
        if (GameApplication::needRefreshTime) {
            if (label)
                label->setString(kLoadingText);
            continue;
        }
        const int remaining = remainingOf(kPoolLifetime, center.getBonusPoolLastTime(s));
        if (remaining > 0) {
            if (label)
                label->setString(poolCountdownText(remaining));
            continue;
        }
        engine::log(">> bonus time end, and claimed count:%d", claimed);
        badge->setVisible(false);
        center.resetBonusPool(s);
    }
}

void SelectLevelSceneLayer::requestNetworkTime() {
    // One request at a time: the tick is stopped while it is out, and a retry waits for its answer.
    if (m_time_request_in_flight)
        return;
    m_time_request_in_flight = true;
    ++m_time_requests;
    NetworkTime::request(this,
                         [this](const engine::HttpResponse& response) { repsonedCallBack(this, response); });
}

void SelectLevelSceneLayer::repsonedCallBack(engine::Node* /*node*/, const engine::HttpResponse& response) {
    m_time_request_in_flight = false;
    if (response.status == 200) {
        // A reply without a usable time leaves it stale: the restarted tick asks again.
        NetworkTime::applyReply(response);
        startBonusTick();
        checkDailyBonus();
        return;
    }
    if (response.status == -1) {
        engine::log("lobby: no connection for the network time");
        m_error_dlg->showDlg();
        return;
    }
    // A server error: the tick asks again a second later rather than leaving the timers stopped.
    engine::log("lobby: the time request answered %d; asking again", response.status);
    startBonusTick();
}

void SelectLevelSceneLayer::onTryAgainClick() {
    requestNetworkTime();
}
