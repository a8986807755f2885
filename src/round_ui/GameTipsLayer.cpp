/*
 * Runs a fixed chain of four modal tips over a round. The node itself draws nothing: it tracks the
 * open dialog, which is a child of the round and so has to be dismissed explicitly. A tap on the
 * skip button closes the current dialog and opens the next, from bingo to paytable, next ball and
 * charging. The last tap stores the setting, detaches this node and hands control back to the
 * round for its countdown.
 */
#include "round_ui/GameTipsLayer.h"

#include "app/Util.h"
#include "engine/core/Actions.h"
#include "engine/services/Settings.h"
#include "engine/ui/LayerColor.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Sprite.h"
#include "round/GameMainLayer.h"
#include "round_ui/ButtonsLayer.h"
#include "widgets/GameButton.h"
#include "widgets/LayerDialog.h"
#include "widgets/TipBox.h"
#include "widgets/TipHighlight.h"

namespace {

constexpr float kSkipX = 544.5f;
constexpr float kArrowTravel = 8.0f;
constexpr engine::Vec2 kBubbleAt{456, 328.5f};

// The controls the tips point at, where the round's control bar is not there to ask (a round drawn
// without its screens).
constexpr engine::Rect kNextBallArea{892 - 60, 273 - 60, 120, 120};
// Written as centre minus half the size: the centre (852, 578.5) with a 200 by 100 box gives the
// corner (752, 528.5).
constexpr engine::Rect kChargingArea{852 - 100, 578.5f - 50, 200, 100};

}  // namespace

// The round holds the reference that keeps the node alive, so the returned pointer is non-owning
// and must not be used once the last tip has been skipped.
GameTipsLayer* GameTipsLayer::start(GameMainLayer& round) {
    auto tips = engine::makeRef<GameTipsLayer>(round);
    round.addChild(tips.get());
    tips->showTipsBingo();
    return tips.get();
}

GameTipsLayer::GameTipsLayer(GameMainLayer& round) : m_round(round) {}

// Builds the parts shared by the four tips and makes the new dialog the current one. It overwrites
// m_dialog without closing what was there, so callers dismiss the old tip first.
LayerDialog* GameTipsLayer::buildTip(const char* text, float skipY, void (GameTipsLayer::*onSkip)()) {
    auto dialog = LayerDialog::create();
    auto shade = engine::LayerColor::create({0, 0, 0, 180});
    dialog->addChild(shade.get());
    // The callback captures this object by raw pointer while the button lives in a dialog owned
    // elsewhere, so the node has to stay alive as long as the button can be tapped.
    auto skip = GameButton::createQuiet("UI/btn_tips_skip.png",
                                        [this, onSkip](engine::MenuItem*) { (this->*onSkip)(); });
    skip->setPosition(kSkipX, skipY);
    TipBox::addBubbleAndText(*dialog, {kBubbleAt, true, {kSkipX, skipY}}, text, skip->contentSize());
    dialog->addMenuItem(skip.get());
    m_round.addChild(dialog.get(), kTipZOrder);
    m_dialog = dialog.get();
    return m_dialog;
}

engine::Rect GameTipsLayer::controlArea(Control control) const {
    // The cast gives null both for a missing bar and for one of another type; either way the fixed
    // areas above are used.
    const auto* bar = dynamic_cast<const ButtonsLayer*>(m_round.controlBar());
    const engine::Node* node = nullptr;
    if (bar)
        node = control == Control::NextBall ? static_cast<const engine::Node*>(bar->nextBallButton())
                                            : bar->powerupPanel();
    if (!node)
        return control == Control::NextBall ? kNextBallArea : kChargingArea;
    return TipHighlight::worldBoundsOf(*node);
}

void GameTipsLayer::addHighlight(LayerDialog& dialog, const engine::Rect& area) {
    dialog.addChild(TipHighlight::create(area).get());
}

void GameTipsLayer::addArrow(LayerDialog& dialog, float x, float y, float rotation, float dx, float dy,
                             bool flipY) {
    auto arrow = engine::Sprite::create("UI/img_tips_arrow.png");
    arrow->setFlipY(flipY);
    arrow->setRotation(rotation);
    arrow->setPosition(x, y);
    dialog.addChild(arrow.get());
    // The reverse move brings the arrow back to its start, so repeating it causes no drift. One
    // cycle takes two seconds.
    auto there = engine::MoveBy::create(1.0f, {dx, dy});
    auto back = there->reverse();
    arrow->runAction(
        engine::RepeatForever::create(engine::Sequence::create({there.get(), back.get()}).get()).get());
}

void GameTipsLayer::dismissOpenTip() {
    if (m_dialog)
        m_dialog->dismiss();
    // The pointer is non-owning, so it is cleared at once rather than left aimed at a dialog on
    // its way out.
    m_dialog = nullptr;
}

void GameTipsLayer::showTipsBingo() {
    m_shown = Tip::Bingo;
    buildTip("Complete a line, then tap BINGO!", 137, &GameTipsLayer::onTapTipsBingoBtn);
}

void GameTipsLayer::showTipsPaytable() {
    m_shown = Tip::Paytable;
    buildTip("More bingos on a card pay more credits.", 137, &GameTipsLayer::onTapTipsPaytable);
}

void GameTipsLayer::showTipsNextBall() {
    m_shown = Tip::NextBall;
    LayerDialog* dialog =
        buildTip("No match?\nTap NEXT for the next ball.", 147, &GameTipsLayer::onTapTipsNextballBtn);
    addHighlight(*dialog, controlArea(Control::NextBall));
    // The arrow swings between x 811 and 819. Its place is fixed, whereas the highlight follows
    // the real button, so moving that button means adjusting these numbers too.
    addArrow(*dialog, 811, 270, 90, kArrowTravel, 0, true);
}

void GameTipsLayer::showTipsCharging() {
    m_shown = Tip::Charging;
    LayerDialog* dialog =
        buildTip("Daub numbers to charge your powerup.", 147, &GameTipsLayer::onTapTipsChargingBtn);
    addHighlight(*dialog, controlArea(Control::Charging));
    // Here the swing is vertical, from y 489 to 497.
    addArrow(*dialog, 859, 489, 0, 0, kArrowTravel, true);
}

void GameTipsLayer::onTapTipsBingoBtn() {
    Util::playEffect("music/click_sound");
    // Dismissal comes before the next tip is built; in the opposite order it would close the new
    // dialog and lose track of the old one.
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

// Ends the chain, so it opens no further tip and leaves m_dialog null.
void GameTipsLayer::onTapTipsChargingBtn() {
    Util::playEffect("music/click_sound");
    dismissOpenTip();
    m_shown = Tip::Done;
    engine::Settings::shared().setBool("game_tips", false);
    engine::Settings::shared().flush();
    // The tips are over; the round goes on with its countdown.
    GameMainLayer& round = m_round;
    // Leaving the parent can destroy this object, so the round was copied to a local reference
    // first and no member is touched afterwards.
    removeFromParent();
    round.addReadyGoLayer();
}
