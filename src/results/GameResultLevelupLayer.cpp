/*
 * Builds the level-up announcement as one tree of nodes and lets timed actions play it. Set-up
 * works out the level and any stage it unlocks, then hangs a panel, and where needed a stage
 * badge, under a dimming layer. From there nothing polls: the panel's action sequence sets the
 * lifetime and ends by removing the layer, while the badge's own sequence starts the unlock
 * animation. These timelines share no signal, so their durations have to agree. Nodes kept as
 * plain pointers stay valid through their parents in the tree.
 */
#include "results/GameResultLevelupLayer.h"

#include <cstdio>
#include <string>

#include "app/Util.h"
#include "data/DataCenterEx.h"
#include "engine/core/Actions.h"
#include "engine/services/Log.h"
#include "engine/ui/Label.h"
#include "engine/ui/LabelBMFont.h"
#include "engine/ui/LayerColor.h"
#include "engine/ui/Sprite.h"
#include "widgets/StageNamePlate.h"
#include "widgets/TitleLayer.h"

namespace {

// Also the time of the panel's moves in and out, so the panel takes 1 + 3 + 1 = 5 s. kPanelSeconds
// and the badge's 5 s delay repeat that sum and must change with it.
constexpr float kFadeSeconds = 1.0f;
constexpr float kStaySeconds = 3.0f;
constexpr float kRaysTurnSeconds = 6.0f;
constexpr int kPanelZOrder = 100;

// Additive rays turning once every 6 s behind a picture, at the centre of `parent`.
void addTurningRays(engine::Node* parent) {
    auto rays = engine::Sprite::create("UI/img_shadow.png");
    rays->setBlendFunc(engine::BlendFunc::additive());
    rays->setScale(1.2f);
    rays->setPosition(parent->contentSize().width / 2, parent->contentSize().height / 2);
    rays->runAction(
        engine::RepeatForever::create(engine::RotateBy::create(kRaysTurnSeconds, 360).get()).get());
    parent->addChild(rays.get());
}

}  // namespace

engine::RefPtr<GameResultLevelupLayer> GameResultLevelupLayer::create(ResultMetaEx result,
                                                                      TitleLayer* titleBar,
                                                                      int64_t xpBefore) {
    auto layer = engine::makeRef<GameResultLevelupLayer>(std::move(result), titleBar, xpBefore);
    layer->setUp();
    return layer;
}

GameResultLevelupLayer::GameResultLevelupLayer(ResultMetaEx result, TitleLayer* titleBar, int64_t xpBefore)
    : m_result(std::move(result)), m_titleBar(titleBar), m_xpBefore(xpBefore) {}

int GameResultLevelupLayer::stageUnlockedAt(int shownLevel) {
    const DataCenterEx& center = *DataCenterEx::sharedCenter();
    for (int stage = 1; stage <= 12; ++stage) {
        const auto found = center.m_stages.find(stage);
        // A gap in the stage ids is passed over, so later stages are still looked at.
        if (found == center.m_stages.end()) {
            continue;
        }
        const int minLevel = found->second.m_min_xp_level;
        // A minimum level of 1 means open from the start, so reaching it unlocks nothing. If
        // stages 3 and 4 both asked for level 5, the lower id, 3, would be returned.
        if (minLevel != 1 && minLevel == shownLevel) {
            return stage;
        }
    }
    return 0;
}

void GameResultLevelupLayer::setUp() {
    const DataCenterEx& center = *DataCenterEx::sharedCenter();
    // Counts from the XP before the result, because the data centre's own total may already
    // include m_xp and would count it twice. getLevel counts from 0 and the shown level from 1: a
    // 4 from it is shown as 5.
    m_newLevel = center.getLevel(m_xpBefore + m_result.m_xp) + 1;
    m_unlockedStage = stageUnlockedAt(m_newLevel);
    const float unlockWait = m_unlockedStage != 0 ? kUnlockSeconds : 0.0f;

    auto dim = engine::LayerColor::create({10, 10, 10, 0});
    addChild(dim.get());
    m_dim = dim.get();
    // Lasts as long as the layer: 1 + 3 + 0 + 1 = 5 s, or 1 + 3 + 5 + 1 = 10 s with an unlock.
    dim->runAction(engine::Sequence::create({engine::FadeTo::create(kFadeSeconds, 150).get(),
                                             engine::DelayTime::create(kStaySeconds + unlockWait).get(),
                                             engine::FadeTo::create(kFadeSeconds, 0).get()})
                       .get());

    Util::playEffect("music/level_up");
    scheduleOnce([this](float) { _playLevelupVoice(); }, 2.0f, "levelup_voice");

    auto panel = engine::Sprite::create("UI/img_levelup.png");
    const engine::Size size = panel->contentSize();
    addTurningRays(panel.get());
    // The rays are a child of the panel and so draw over its picture; this second copy, added
    // after them, covers their middle and carries the texts.
    auto upper = engine::Sprite::create("UI/img_levelup.png");
    upper->setPosition(size.width / 2, size.height / 2);
    panel->addChild(upper.get());

    // The bold face of the game's one family, as the panel's own words are drawn.
    auto levelText = engine::Label::create(std::to_string(m_newLevel), "Arial Bold", 50);
    levelText->setColor({0, 0, 0});
    levelText->setPosition(size.width / 2, size.height / 3);
    upper->addChild(levelText.get());

    const int credits = center.getCreditWhileLevelUp(m_newLevel);
    auto icon = engine::Sprite::create("UI/powerup_credit.png");
    icon->setPosition(size.width / 2 - 35, size.height * 5 / 24);
    auto amount = engine::LabelBMFont::create("X " + std::to_string(credits), "UI/addCreditFont.fnt");
    amount->setColor({0, 0, 0});
    // Anchored at its left edge, so a longer number grows to the right, away from the icon.
    amount->setAnchorPoint({0, 0.5f});
    amount->setPosition(icon->contentSize().width * 9 / 8, icon->contentSize().height / 2);
    icon->addChild(amount.get());
    panel->addChild(icon.get());
    // Only the title bar's display is raised here; this layer books no credits. A null title bar
    // is accepted.
    if (credits > 0 && m_titleBar != nullptr) {
        m_titleBar->updateCoinsBy(credits);
    }

    // The whole panel fades with its picture and texts.
    panel->setCascadeOpacityEnabled(true);
    // Opacity passes down one level per enabled node, so the level text and the amount fade only
    // if their own parents have it on too.
    upper->setCascadeOpacityEnabled(true);
    icon->setCascadeOpacityEnabled(true);
    panel->setOpacity(0);
    panel->setPosition(480, -size.height / 2);
    dim->addChild(panel.get(), kPanelZOrder);
    panel->runAction(engine::Sequence::create({engine::FadeIn::create(kFadeSeconds).get(),
                                               engine::DelayTime::create(kStaySeconds).get(),
                                               engine::FadeOut::create(kFadeSeconds).get()})
                         .get());
    // Runs beside the fade above with the same three steps, then waits out the unlock. The removal
    // comes last because it takes the badge and its running actions along.
    panel->runAction(
        engine::Sequence::create(
            {engine::EaseBackIn::create(engine::MoveTo::create(kFadeSeconds, {480, 340}).get()).get(),
             engine::DelayTime::create(kStaySeconds).get(),
             engine::EaseBackOut::create(
                 engine::MoveTo::create(kFadeSeconds, {480, size.height / 2 + 640}).get())
                 .get(),
             engine::DelayTime::create(unlockWait).get(),
             engine::CallFunc::create([this] { removeFromParent(); }).get()})
            .get());

    if (m_unlockedStage != 0) {
        engine::log("show unlock animation, as we reached:%d", m_newLevel);
        buildUnlockBadge();
    }
}

void GameResultLevelupLayer::buildUnlockBadge() {
    char path[32];
    // The stage is 1 to 12 here, so the longest path, "UI/level12.png", is 14 characters and fits.
    std::snprintf(path, sizeof path, "UI/level%d.png", m_unlockedStage);
    auto badge = engine::Sprite::create(path);
    const engine::Size size = badge->contentSize();
    addTurningRays(badge.get());
    auto copy = engine::Sprite::create(path);
    copy->setPosition(size.width / 2, size.height / 2);
    badge->addChild(copy.get());
    auto lock = engine::Sprite::create("UI/level_lock.png");
    lock->setPosition(size.width / 2, size.height / 2);
    copy->addChild(lock.get());
    auto level = engine::Label::create(std::to_string(m_newLevel), "Arial", 30);
    level->setPosition(size.width / 2, size.height / 2 - 25);
    copy->addChild(level.get());
    // The stage's name on its plate, where the lobby's front cover shows it.
    auto name = engine::Sprite::create(StageNamePlate::path(m_unlockedStage));
    name->setPosition(size.width / 2, StageNamePlate::kY);
    copy->addChild(name.get());
    m_lock = lock.get();
    m_badgeLevel = level.get();

    badge->setPosition(480, 320);
    // Stays invisible at scale 0 until the panel has left at 5 s, is full size at 6 s and starts
    // to unlock at 7 s.
    badge->setScale(0);
    m_dim->addChild(badge.get());
    m_badge = badge.get();
    badge->runAction(engine::Sequence::create(
                         {engine::DelayTime::create(5.0f).get(), engine::ScaleTo::create(1.0f, 1.0f).get(),
                          engine::DelayTime::create(1.0f).get(),
                          engine::CallFunc::create([this] { _executeUnlockAnimation(); }).get()})
                         .get());
}

void GameResultLevelupLayer::_playLevelupVoice() {
    Util::playEffect("music/level-up-voice");
}

// Needs the three pointers that buildUnlockBadge sets; they are null when no stage was unlocked.
// Started at 7 s, the lock is gone by 7.5 s and the badge leaves from 9 to 9.5 s, before the layer
// goes at 10 s.
void GameResultLevelupLayer::_executeUnlockAnimation() {
    m_lock->runAction(engine::FadeOut::create(0.5f).get());
    m_badgeLevel->runAction(engine::FadeOut::create(0.5f).get());
    engine::Sprite* lock = m_lock;
    m_badge->runAction(
        engine::Sequence::create({engine::DelayTime::create(2.0f).get(),
                                  engine::MoveTo::create(0.5f, {480, 1000}).get(),
                                  engine::CallFunc::create([lock] { lock->removeFromParent(); }).get()})
            .get());
}
