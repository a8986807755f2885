/*
 * Runs the tips as a fixed chain: Bingo, Paytable, NextBall, Charging. Each show method records
 * its Tip and calls buildTip(), which wires the skip button to the handler that closes this box
 * and opens the next. m_dialog is the link between the steps: the handlers close whatever box it
 * points at, so it has to be dismissed before the next one is built. The last handler stores the
 * setting, takes this layer off the round and hands control back to it.
 */
#include "round_ui/GameTipsLayer.h"

#include "app/Util.h"
#include "engine/core/Actions.h"
#include "engine/services/Settings.h"
#include "engine/ui/LayerColor.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Sprite.h"
#include "round/GameMainLayer.h"
#include "widgets/GameButton.h"
#include "widgets/LayerDialog.h"

namespace {

constexpr float kSkipX = 544.5f;
constexpr float kArrowTravel = 8.0f;

}  // namespace

GameTipsLayer* GameTipsLayer::start(GameMainLayer& round) {
    auto tips = engine::makeRef<GameTipsLayer>(round);
    round.addChild(tips.get());
    tips->showTipsBingo();
    // The round's child list keeps the layer alive once the local reference goes, so the caller
    // gets a plain pointer that it does not own.
    return tips.get();
}

GameTipsLayer::GameTipsLayer(GameMainLayer& round) : m_round(round) {}

// Builds the parts that the four tips share and leaves the new box in m_dialog. The member pointer
// is what tells one skip button from another, so a new step in the chain needs its own handler.
LayerDialog* GameTipsLayer::buildTip(const char* picture, float pictureX, float pictureY, float skipY,
                                     void (GameTipsLayer::*onSkip)()) {
    auto dialog = LayerDialog::create();
    auto shade = engine::LayerColor::create({0, 0, 0, 180});
    dialog->addChild(shade.get());
    auto bubble = engine::Sprite::create("UI/img_tips_bg.png");
    bubble->setPosition(456, 328.5f);
    bubble->setFlipX(true);
    dialog->addChild(bubble.get());
    auto context = engine::Sprite::create(picture);
    context->setPosition(pictureX, pictureY);
    dialog->addChild(context.get());
    auto skip = GameButton::createQuiet("UI/btn_tips_skip.png",
                                        [this, onSkip](engine::MenuItem*) { (this->*onSkip)(); });
    skip->setPosition(kSkipX, skipY);
    dialog->addMenuItem(skip.get());
    // The box is a child of the round, not of this layer. Removing this layer would leave the box
    // on screen with a button that still calls into it, so a box is dismissed before the layer
    // goes.
    m_round.addChild(dialog.get(), kTipZOrder);
    m_dialog = dialog.get();
    return m_dialog;
}

void GameTipsLayer::addHighlight(LayerDialog& dialog, const Highlight& area) {
    // Two stacked brightening squares: the area under them shows through the dimmed screen.
    for (int i = 0; i < 2; ++i) {
        auto square = engine::LayerColor::create({255, 255, 255, 255}, 1, 1);
        // With these factors a white square adds the screen colour to itself, which doubles it,
        // and two squares give four times. The shade's alpha of 180 leaves about 29% of the
        // brightness, so four times that is back at full, capped at white.
        square->setBlendFunc({engine::BlendFactor::DstColor, engine::BlendFactor::One});
        square->setIgnoreAnchorPointForPosition(false);
        square->setAnchorPoint({0.5f, 0.5f});
        square->setPosition(area.x, area.y);
        // The square is created 1 by 1, so the scale is directly its width and height, centred on
        // the area's point.
        square->setScaleX(area.width);
        square->setScaleY(area.height);
        dialog.addChild(square.get());
    }
}

void GameTipsLayer::addArrow(LayerDialog& dialog, float x, float y, float rotation, float dx, float dy,
                             bool flipY) {
    auto arrow = engine::Sprite::create("UI/img_tips_arrow.png");
    arrow->setFlipY(flipY);
    arrow->setRotation(rotation);
    arrow->setPosition(x, y);
    dialog.addChild(arrow.get());
    auto there = engine::MoveBy::create(1.0f, {dx, dy});
    auto back = there->reverse();
    // The move and its reverse cancel out, so the arrow swings between its start and the offset
    // without drifting.
    arrow->runAction(
        engine::RepeatForever::create(engine::Sequence::create({there.get(), back.get()}).get()).get());
}

void GameTipsLayer::dismissOpenTip() {
    if (m_dialog)
        m_dialog->dismiss();
    m_dialog = nullptr;
}

void GameTipsLayer::showTipsBingo() {
    m_shown = Tip::Bingo;
    buildTip("UI/img_tips_bingo_context.png", 552.5f, 321, 137, &GameTipsLayer::onTapTipsBingoBtn);
}

void GameTipsLayer::showTipsPaytable() {
    m_shown = Tip::Paytable;
    buildTip("UI/img_tips_payout_context.png", 552.5f, 321, 137, &GameTipsLayer::onTapTipsPaytable);
}

void GameTipsLayer::showTipsNextBall() {
    m_shown = Tip::NextBall;
    LayerDialog* dialog =
        buildTip("UI/img_tips_nextball_context.png", 551.5f, 330, 147, &GameTipsLayer::onTapTipsNextballBtn);
    addHighlight(*dialog, {892, 273, 120, 120});
    // The highlight spans x from 832 to 952, and the arrow swings from 811 to 819, just beside it.
    addArrow(*dialog, 811, 270, 90, kArrowTravel, 0, true);
}

void GameTipsLayer::showTipsCharging() {
    m_shown = Tip::Charging;
    LayerDialog* dialog =
        buildTip("UI/img_tips_charging_context.png", 551.5f, 320, 147, &GameTipsLayer::onTapTipsChargingBtn);
    addHighlight(*dialog, {852, 578.5f, 200, 100});
    addArrow(*dialog, 859, 489, 0, 0, kArrowTravel, true);
}

void GameTipsLayer::onTapTipsBingoBtn() {
    Util::playEffect("music/click_sound");
    // Dismissing comes first, because the next show method overwrites m_dialog and the old box
    // could then no longer be reached from here.
    dismissOpenTip();
    showTipsPaytable();
}

void GameTipsLayer::onTapTipsPaytable() {
    Util::playEffect("music/click_sound");
    dismissOpenTip();
    showTipsNextBall();
}

void GameTipsLayer::onTapTipsNextballBtn() {
    Util::playEffect("music/click_sound");
    dismissOpenTip();
    showTipsCharging();
}

void GameTipsLayer::onTapTipsChargingBtn() {
    Util::playEffect("music/click_sound");
    dismissOpenTip();
    m_shown = Tip::Done;
    engine::Settings::shared().setBool("game_tips", false);
    engine::Settings::shared().flush();
    // The tips are over; the round goes on with its countdown.
    GameMainLayer& round = m_round;
    // The round is taken out first because removeFromParent() can release the last reference to
    // this layer, after which no member may be read.
    removeFromParent();
    round.addReadyGoLayer();
}
