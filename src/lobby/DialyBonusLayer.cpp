/*
 * Runs a find-the-pair game in a popup and decides when the lobby offers it. checkDailyBonus()
 * asks isBonusDue(), builds the box, adds it to the lobby and shows it. Each tap then goes through
 * onTapChest(), which records the prize in m_revealed and opens the chest; a prize already
 * recorded there ends the game. The win is reported to the delegate, which has to store the time
 * of the bonus, as the box does not do so itself.
 */
#include "lobby/DialyBonusLayer.h"

#include <utility>

#include "app/GameApplication.h"
#include "app/Util.h"
#include "data/DataCenterEx.h"
#include "engine/core/Actions.h"
#include "engine/services/Log.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Sprite.h"
#include "widgets/GameButton.h"
#include "widgets/LayerDialog.h"

namespace {

constexpr int kPrizeTagBase = 100;
constexpr int kPrizeZOrder = 60;  // over the halo, which turns behind the prize
constexpr int kHaloZOrder = 50;
constexpr engine::Color3B kGrey{120, 120, 120};
constexpr engine::Color3B kHaloTint{247, 160, 40};

// Indexed by chest, three to a row. The same point serves the closed chest in the dialog and the
// prize picture on the layer itself.
const engine::Vec2 kChestPositions[DialyBonusLayer::kChests] = {
    {303.5f, 330.5f}, {469.5f, 330.5f}, {650.5f, 330.5f},
    {303.5f, 209.5f}, {469.5f, 209.5f}, {650.5f, 209.5f},
};

}  // namespace

engine::RefPtr<DialyBonusLayer> DialyBonusLayer::create() {
    return create(*DataCenterEx::sharedCenter());
}

engine::RefPtr<DialyBonusLayer> DialyBonusLayer::create(DataCenterEx& center) {
    return createWithPrizes(center.randDaliyBonus());
}

engine::RefPtr<DialyBonusLayer> DialyBonusLayer::createWithPrizes(std::vector<std::string> prizes) {
    // The chest code indexes m_prizes up to kChests - 1 on the strength of this check.
    if (prizes.size() != static_cast<size_t>(kChests)) {
        engine::log("daily bonus: %zu prizes for %d chests", prizes.size(), kChests);
        return nullptr;
    }
    auto layer = engine::makeRef<DialyBonusLayer>(std::move(prizes));
    if (!layer->init()) {
        return nullptr;
    }
    return layer;
}

DialyBonusLayer::DialyBonusLayer(std::vector<std::string> prizes) : m_prizes(std::move(prizes)) {}

bool DialyBonusLayer::init() {
    if (!PopupBox::init()) {
        return false;
    }
    auto background = engine::Sprite::create("UI/img_daliy_bg.png");
    background->setPosition(477.5f, 304);
    dialog()->addChild(background.get());

    for (int i = 0; i < kChests; ++i) {
        // The chest's own opening sound answers the tap, not the click.
        auto chest = GameButton::createQuiet("UI/btn_daliy_chest.png",
                                             [this](engine::MenuItem* sender) { onTapChest(sender); });
        // onTapChest() reads this index back; it ties the button to its prize, position and opened
        // flag.
        chest->setUserValue(i);
        chest->setPosition(kChestPositions[i]);
        dialog()->addMenuItem(chest.get());
        m_chests[static_cast<size_t>(i)] = chest.get();
        m_opened[i] = false;
    }
    return true;
}

bool DialyBonusLayer::isBonusDue(DataCenterEx& center, int32_t now) {
    const int32_t last = center.getLastDailyBonusTime();
    if (last == 0) {
        // The first offer comes 24 hours after the first visit.
        center.setLastDailyBonusTime(now);
        return false;
    }
    // Due from exactly 86400 seconds on: with the last bonus at 1000, 87399 is too early and 87400
    // is not.
    return int64_t{now} - int64_t{last} >= kSecondsBetweenBonuses;
}

DialyBonusLayer* DialyBonusLayer::checkDailyBonus(engine::Node& lobby, DialyBonusDelegate* delegate,
                                                  DataCenterEx& center) {
    // A stale time (after the background) decides nothing until the lobby has fetched it again.
    if (!isBonusDue(center, DataCenterEx::currentServerTime()) || GameApplication::needRefreshTime ||
        lobby.getChildByTag(kTag) != nullptr) {
        return nullptr;
    }
    engine::RefPtr<DialyBonusLayer> box = create(center);
    if (!box) {
        return nullptr;
    }
    lobby.addChild(box.get(), kZOrder, kTag);
    // Invisible at scale 0 until show() pops it in. The lobby keeps the box from addChild() on, so
    // the pointer returned below is a borrowed one.
    box->setScale(0);
    box->setDelegate(delegate);
    box->show();
    return box.get();
}

void DialyBonusLayer::show() {
    Util::playEffect("music/show_daliy_dialog");
    PopupBox::show();
}

bool DialyBonusLayer::isOpened(int index) const {
    const auto it = m_opened.find(index);
    return it != m_opened.end() && it->second;
}

engine::Node* DialyBonusLayer::prizePicture(int index) const {
    return getChildByTag(kPrizeTagBase + index);
}

void DialyBonusLayer::openChest(int index, bool withSound) {
    // Opened chests are skipped, which lets the win loop in onTapChest() run over all six without
    // a second picture or sound.
    if (index < 0 || index >= kChests || isOpened(index)) {
        return;
    }
    if (withSound) {
        Util::playEffect("music/open_daliy_chest");
    }
    engine::MenuItem* chest = m_chests[static_cast<size_t>(index)];
    chest->runAction(engine::FadeOut::create(0.2f).get());
    chest->setEnabled(false);
    m_opened[index] = true;

    // The pictures go on the layer, not the dialog, because prizePicture() looks the tag up among
    // the layer's own children. The backing shares the prize's z-order and is added first to lie
    // under it.
    const engine::Vec2 at = kChestPositions[index];
    auto backing = engine::Sprite::create("UI/daliy_reward_bg.png");
    backing->setPosition(at);
    addChild(backing.get(), kPrizeZOrder);
    auto prize = engine::Sprite::create("UI/" + m_prizes[static_cast<size_t>(index)] + ".png");
    prize->setPosition(at);
    addChild(prize.get(), kPrizeZOrder, kPrizeTagBase + index);
    PopupBox::popIn(*prize);
}

void DialyBonusLayer::onTapChest(engine::MenuItem* sender) {
    const int index = sender->userValue();
    if (m_matched || isDismissing() || index < 0 || index >= kChests || isOpened(index)) {
        return;
    }
    const std::string key = m_prizes[static_cast<size_t>(index)];
    // insert() yields false when the prize was seen before, and that is the win. With prizes A, B,
    // A, C, B, C, chests 0 and 1 reveal A and B, then chest 2 wins A. Three prizes in pairs make
    // the fourth chest a win at the latest.
    const bool firstSight = m_revealed.insert(key).second;
    openChest(index, firstSight);
    if (firstSight) {
        return;
    }

    // Set before the other chests open, so that further taps do nothing in the 3.5 s until the box
    // closes.
    m_matched = true;
    Util::playEffect("music/daliy_bonus");
    engine::log("daily bonus won: %s", key.c_str());
    if (m_delegate) {
        m_delegate->onMatchDailyBonus(key);
    }
    for (int j = 0; j < kChests; ++j) {
        openChest(j, true);
    }
    // Has to follow the loop, as highlightPair() passes over chests without a prize picture.
    highlightPair(index, key);
    scheduleOnce([this](float) { dismiss(); }, kCloseDelay, "daily_bonus_close");
}

void DialyBonusLayer::highlightPair(int winner, const std::string& key) {
    int partner = -1;
    for (int k = 0; k < kChests; ++k) {
        if (k != winner && m_prizes[static_cast<size_t>(k)] == key) {
            partner = k;
            break;
        }
    }
    for (int j = 0; j < kChests; ++j) {
        engine::Node* prize = prizePicture(j);
        if (!prize) {
            continue;
        }
        if (j != winner && j != partner) {
            prize->setColor(kGrey);
            continue;
        }
        // The pop-in from openChest() may still be running here; it is stopped and the scale put
        // back to 1 so that it does not fight the pulse.
        prize->stopAllActions();
        prize->setScale(1.0f);
        prize->runAction(engine::RepeatForever::create(
                             engine::Sequence::create({engine::ScaleTo::create(0.25f, 1.1f).get(),
                                                       engine::ScaleTo::create(0.25f, 1.0f).get()})
                                 .get())
                             .get());
        auto halo = engine::Sprite::create("UI/ball_current_bg.png");
        halo->setPosition(prize->position());
        halo->setScale(1.2f);
        // Warmed up so that the pale rays show on the box's cream panel.
        halo->setColor(kHaloTint);
        halo->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.0f, 360).get()).get());
        addChild(halo.get(), kHaloZOrder);
    }
}

void DialyBonusLayer::onTapCloseBtn() {
    dismiss();
}
