/*
 * Plays the opening of the result's reward chests in turn and credits each prize to the title bar
 * as its chest opens. Creation queues the whole show on the layer at once: one delayed
 * _displayChest per reward and a single closing notification. From there each chest and each prize
 * runs on its own actions and removes itself when done. A title bar is required for any known
 * reward with a positive amount, while the chest label may be null.
 */
#include "results/GameResultChestLayer.h"

#include <algorithm>
#include <string>

#include "app/Util.h"
#include "data/RewardKey.h"
#include "engine/core/Actions.h"
#include "engine/core/NotificationCenter.h"
#include "engine/ui/Label.h"
#include "engine/ui/LabelBMFont.h"
#include "engine/ui/Sprite.h"
#include "widgets/TitleLayer.h"

namespace {

constexpr float kChestY = 269.5f;
constexpr float kOpenSeconds = 0.5f;
constexpr float kRewardAt = 0.5f;
constexpr float kRewardRise = 1.0f;
constexpr float kChestEndsAt = 2.0f;
constexpr const char* kPrizePlate = "UI/img_chest_prize_bg.png";
// The plate's margin beside the prize's icon and count (half of it above and below), in points: the
// plate hides the emptied coin counter the icon rises over whole, not a sliver of its "0".
constexpr float kPlatePadding = 14;

}  // namespace

engine::RefPtr<GameResultChestLayer> GameResultChestLayer::create(ResultMetaEx result, TitleLayer* titleBar,
                                                                  engine::Label* chestLabel) {
    auto layer = engine::makeRef<GameResultChestLayer>(std::move(result), titleBar, chestLabel);
    layer->setUp();
    return layer;
}

GameResultChestLayer::GameResultChestLayer(ResultMetaEx result, TitleLayer* titleBar,
                                           engine::Label* chestLabel)
    : m_result(std::move(result)), m_titleBar(titleBar), m_chestLabel(chestLabel) {}

void GameResultChestLayer::setUp() {
    const int chests = static_cast<int>(m_result.m_chest_rewards.size());
    for (int i = 0; i < chests; ++i) {
        ChestConfig config;
        config.m_reward_index = i;
        // The sequences all start now and run side by side; only the growing delay puts the chests
        // in order, so chest 0 opens without delay and chest 2 after two intervals. The config is
        // captured by value because the callback runs long after this loop iteration has ended.
        auto show = engine::Sequence::create({engine::DelayTime::create(i * kSecondsPerChest).get(),
                                              engine::CallFuncN::create([this, config](engine::Node* node) {
                                                  _displayChest(node, config);
                                              }).get()});
        runAction(show.get());
    }
    // Due one full interval after the last chest opens. With no rewards the delay is 0 and the
    // notification is still scheduled, so a listener waiting for it is not left hanging.
    scheduleOnce([this](float) { _notifyChestOver(); }, chests * kSecondsPerChest, "chests_over");
}

void GameResultChestLayer::_displayChest(engine::Node* /*node*/, ChestConfig config) {
    Util::playEffect("music/open_chest");
    const int chests = static_cast<int>(m_result.m_chest_rewards.size());
    if (m_chestLabel != nullptr) {
        // Counts the chests still to open after this one: with three chests the label reads 2, 1,
        // then 0.
        m_chestLabel->setString(std::to_string(std::max(0, chests - config.m_reward_index - 1)));
    }

    auto chest = engine::Sprite::create("UI/img_chest.png");
    chest->setPosition(758, 350);
    // Starts at nothing and grows while it moves into place. The glow is a child of the chest, so
    // it scales and travels with it.
    chest->setScale(0);
    auto glow = engine::Sprite::create("UI/img_chest_bg.png");
    glow->setBlendFunc(engine::BlendFunc::additive());
    glow->setPosition(chest->contentSize().width / 2 - 11.5f, chest->contentSize().height / 2 + 80);
    chest->addChild(glow.get());
    addChild(chest.get());
    chest->runAction(
        engine::Spawn::create({engine::ScaleTo::create(kOpenSeconds, config.m_target_scale).get(),
                               engine::MoveTo::create(kOpenSeconds, {config.m_target_x, kChestY}).get()})
            .get());
    // A plain pointer is enough here: the callback belongs to an action run by the chest itself,
    // so the chest exists whenever it fires.
    engine::Node* chestNode = chest.get();
    chest->runAction(engine::Sequence::create(
                         {engine::DelayTime::create(kChestEndsAt).get(),
                          engine::CallFunc::create([this, chestNode] { _endUpdateBox(chestNode); }).get()})
                         .get());

    // The amount is credited right here, when the chest starts to open, so the title bar is
    // updated before the prize becomes visible. An amount of 0 or less leaves the title bar alone,
    // but the prize is still shown with that number. Note the pairing: COINS goes to updateMoneyBy
    // and CREDIT to updateCoinsBy.
    const RewardKey reward = RewardKey::parse(m_result.m_chest_rewards[config.m_reward_index]);
    const char* icon = nullptr;
    if (reward.kind == "POWERUP") {
        icon = "UI/powerup.png";
        if (reward.amount > 0) {
            m_titleBar->updatePowerupsBy(reward.amount);
        }
    } else if (reward.kind == "COINS") {
        icon = "UI/powerup_coin.png";
        if (reward.amount > 0) {
            m_titleBar->updateMoneyBy(reward.amount);
        }
    } else if (reward.kind == "CREDIT") {
        icon = "UI/powerup_credit.png";
        if (reward.amount > 0) {
            m_titleBar->updateCoinsBy(reward.amount);
        }
    }
    if (icon == nullptr) {
        return;  // a kind the game does not know: the chest alone
    }

    auto prize = engine::Sprite::create(icon);
    const engine::Size iconSize = prize->contentSize();
    auto text = engine::LabelBMFont::create("X " + std::to_string(reward.amount), "UI/addCreditFont.fnt");
    text->setAnchorPoint({0, 0.5f});
    // The count starts an eighth of the icon's width past its right edge, anchored at its left
    // middle so that longer numbers grow to the right only.
    text->setPosition(iconSize.width * 9 / 8, iconSize.height / 2);
    text->setOpacity(0);
    // The prize rises where the board's counters are: it shows on a plate of its own, stretched to the
    // icon and its count, so the count never reads against a counter's tile.
    auto plate = engine::Sprite::create(kPrizePlate);
    const engine::Size plateSize = plate->contentSize();
    const float left = -kPlatePadding;
    // Both edges are in the icon's own coordinates. For an icon 64 wide and a count 50 wide, left
    // is -14 and right is 72 + 50 + 14 = 136, so the plate is stretched to 150 and centred at 61.
    const float right = iconSize.width * 9 / 8 + text->contentSize().width + kPlatePadding;
    // An image without a size would make the scale a division by zero.
    if (plateSize.width > 0 && plateSize.height > 0) {
        plate->setScaleX((right - left) / plateSize.width);
        plate->setScaleY((iconSize.height + kPlatePadding) / plateSize.height);
    }
    plate->setPosition((left + right) / 2, iconSize.height / 2);
    plate->setOpacity(0);
    // The negative order draws the plate behind the icon although it is the icon's child; as
    // children, plate and count follow the icon's rise and are removed with it.
    prize->addChild(plate.get(), -1);
    prize->addChild(text.get());
    prize->setOpacity(0);
    prize->setPosition(config.m_target_x - 30, 340);
    addChild(prize.get(), kIconZOrder);

    // Waits for the chest to finish opening, rises 30 points with a bounce while fading in, holds,
    // then leaves at the moment the chest begins to shrink.
    prize->runAction(engine::Sequence::create(
                         {engine::DelayTime::create(kRewardAt).get(),
                          engine::Spawn::create(
                              {engine::EaseBounceOut::create(
                                   engine::MoveTo::create(kRewardRise, {config.m_target_x - 30, 370}).get())
                                   .get(),
                               engine::FadeIn::create(kRewardRise).get()})
                              .get(),
                          engine::DelayTime::create(kChestEndsAt - kRewardAt - kRewardRise).get(),
                          engine::RemoveSelf::create().get()})
                         .get());
    // Plate and count were made transparent separately, so each needs a fade of its own, timed to
    // match the icon's.
    for (engine::Node* shown :
         {static_cast<engine::Node*>(text.get()), static_cast<engine::Node*>(plate.get())}) {
        shown->runAction(engine::Sequence::create({engine::DelayTime::create(kRewardAt).get(),
                                                   engine::FadeIn::create(kRewardRise).get()})
                             .get());
    }
}

// Runs at kChestEndsAt, so the chest leaves the layer half a second later, 2.5 seconds after it
// began to open.
void GameResultChestLayer::_endUpdateBox(engine::Node* chest) {
    chest->runAction(engine::Sequence::create({engine::Spawn::create({engine::ScaleTo::create(0.5f, 0).get(),
                                                                      engine::FadeOut::create(0.5f).get()})
                                                   .get(),
                                               engine::RemoveSelf::create().get()})
                         .get());
}

void GameResultChestLayer::_notifyChestOver() {
    engine::NotificationCenter::getInstance().postNotification("BOX_UPDATE_OVER");
}
