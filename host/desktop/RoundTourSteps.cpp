/*
 * Drives a round from outside, by touches sent through the director at design points and by direct
 * calls into the round. Nothing is remembered between steps: those that need the round or its
 * control bar look them up in the running scene and do nothing when they are not there. Virtual
 * time passes only in playBalls and runOutOfTime, through the caller's advance; after the other
 * steps the caller has to let it pass.
 */
#include "RoundTourSteps.h"

#include "app/WorkScene.h"
#include "data/DataCenterEx.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/services/Settings.h"
#include "lobby/BonusPoolLayer.h"
#include "round/GameMainLayer.h"
#include "round_ui/ButtonsLayer.h"
#include "round_ui/BuyTimeDialogLayer.h"
#include "round_ui/CardsControlLayer.h"
#include "round_ui/TableLayer.h"
#include "widgets/LayerDialog.h"

namespace round_tour {
namespace {

GameMainLayer* runningRound() {
    GameMainLayer* found = nullptr;
    // The walk has no early exit, so the check on found is what keeps the first round met rather
    // than the last.
    engine::forEachNode(engine::Director::getInstance()->runningScene(), [&found](engine::Node* node) {
        if (!found)
            found = dynamic_cast<GameMainLayer*>(node);
    });
    return found;
}

// Null when there is no round or its control bar is of another type, so callers can pass
// runningRound() in unchecked.
ButtonsLayer* barOf(GameMainLayer* round) {
    return round ? dynamic_cast<ButtonsLayer*>(round->controlBar()) : nullptr;
}

void tap(engine::Vec2 point) {
    engine::Director* director = engine::Director::getInstance();
    // Both phases carry touch id 0 and the same point, which makes them one finger pressing and
    // lifting without moving.
    director->handleDesignTouches(engine::TouchPhase::Began, {engine::TouchPoint{0, point}});
    director->handleDesignTouches(engine::TouchPhase::Ended, {engine::TouchPoint{0, point}});
}

// Every undaubed cell of `card` that holds `number`.
void daubNumber(GameMainLayer& round, ButtonsLayer& bar, int card, int number) {
    const CardMetaEx& meta = round.cards()[static_cast<std::size_t>(card)];
    for (std::size_t cell = 0; cell < meta.m_cells.size(); ++cell) {
        if (meta.m_cells[cell].m_number != number || meta.m_cells[cell].isMatched())
            continue;
        // Only the shown card has its cells under the touch positions; a tap for another card
        // would land on the shown one, so that daub goes to the round directly with the card's own
        // table.
        if (card == bar.getCurCardIndex())
            tap(TableLayer::cellPosition(static_cast<int>(cell)));
        else
            round.onTapCell(card, static_cast<int>(cell), bar.table(card));
        // One call daubs at most one cell.
        return;
    }
}

}  // namespace

void startRound(int stage, int cards, bool tips) {
    engine::Settings::shared().setBool("game_tips", tips);
    DataCenterEx& center = *DataCenterEx::sharedCenter();
    // WorkScene::scene() takes no arguments: stage and card count are handed over in the shared
    // data center, so they are set before the scene is made.
    center.m_current_stage = stage;
    center.m_current_inner_level = cards;
    engine::Director::getInstance()->setDispatchEvents(true);
    engine::Director::getInstance()->replaceScene(WorkScene::scene().get());
}

void playBalls(int balls, const Advance& advance) {
    for (int i = 0; i < balls; ++i) {
        advance(1.0);
        // Looked up again after each advance, because the time that passed may have ended the
        // round or replaced its scene.
        GameMainLayer* round = runningRound();
        ButtonsLayer* bar = barOf(round);
        if (!round || !bar || round->isOver())
            return;
        // A first diamond opens the stage's pool: its box waits for the start button, the round with it.
        if (auto* pool = dynamic_cast<BonusPoolLayer*>(round->bonusPool()); pool && pool->confirmDialog()) {
            // Closing the pool's box uses up a pass of the loop: playBalls(14) that meets the box
            // once plays at most 13 balls.
            tap({490.5f, 163.5f});
            advance(1.5);
            continue;
        }
        const int number = round->currentBall();
        // Read before daubing, which changes the answer. If a card held the number, the next ball
        // is not asked for in this pass.
        const bool held = round->_isContainUnmatched(number);
        for (int card = 0; card < round->cardCount(); ++card)
            daubNumber(*round, *bar, card, number);
        if (round->chargeStatus() == CHARGED || round->chargeStatus() == CHARGED_WAITING)
            tap({ButtonsLayer::kPowerupX, ButtonsLayer::kPowerupY});
        if (!held)
            tap({ButtonsLayer::kNextBallX, ButtonsLayer::kNextBallY});
    }
}

void bingoOnShownCard(int row) {
    GameMainLayer* round = runningRound();
    ButtonsLayer* bar = barOf(round);
    if (!round || !bar)
        return;
    const int card = bar->getCurCardIndex();
    for (int column = 0; column < 5; ++column) {
        // Cells are stored column after column, five to each, so a row is every fifth cell: row 0
        // is cells 0, 5, 10, 15 and 20.
        const int cell = column * 5 + row;
        if (!round->cards()[static_cast<std::size_t>(card)]
                 .m_cells[static_cast<std::size_t>(cell)]
                 .isMatched())
            round->_updateCell2Matched(card, cell);
    }
    tap({TableLayer::kTableX, TableLayer::kBingoButtonY});
}

void falseBingo() {
    tap({TableLayer::kTableX, TableLayer::kBingoButtonY});
}

void blackoutShownCard() {
    GameMainLayer* round = runningRound();
    ButtonsLayer* bar = barOf(round);
    if (!round || !bar)
        return;
    const int card = bar->getCurCardIndex();
    // Cells already matched are passed over, so each cell is marked matched only once.
    for (int cell = 0; cell < TableLayer::kCells; ++cell)
        if (!round->cards()[static_cast<std::size_t>(card)]
                 .m_cells[static_cast<std::size_t>(cell)]
                 .isMatched())
            round->_updateCell2Matched(card, cell);
    tap({TableLayer::kTableX, TableLayer::kBingoButtonY});
}

void switchToCard(int card) {
    ButtonsLayer* bar = barOf(runningRound());
    if (!bar || !bar->cardSwitcher())
        return;
    // Cards count from 0: the tour passes 2 for its picture of card 3.
    tap(bar->cardSwitcher()->buttonPosition(card));
}

void leaveSeconds(float seconds) {
    ButtonsLayer* bar = barOf(runningRound());
    if (!bar)
        return;
    // addTime takes a difference, which may be negative: with 40 seconds remaining, leaving 0.6
    // adds -39.4.
    bar->addTime(seconds - bar->clock().remaining());
}

}  // namespace round_tour

namespace round_tour {

// Polls in steps of 0.05 virtual seconds, at most 100 of them, so it gives up after about 5
// seconds even if neither the offer nor a scored round has come.
void runOutOfTime(const Advance& advance) {
    leaveSeconds(0.6f);
    for (int step = 0; step < 100; ++step) {
        GameMainLayer* round = runningRound();
        if (!round || round->isScored())
            return;
        BuyTimeDialogLayer* offer = nullptr;
        engine::forEachNode(round, [&offer](engine::Node* node) {
            if (!offer)
                offer = dynamic_cast<BuyTimeDialogLayer*>(node);
        });
        // The box has grown to its size.
        if (offer && offer->box() && offer->box()->numberOfRunningActions() == 0)
            return;
        advance(0.05);
    }
}

void answerOffer(bool yes) {
    // Yes is the left button and no the right one. The tap is sent whether or not the offer is up,
    // so runOutOfTime comes first.
    tap(yes ? engine::Vec2{408.5f, 168.5f} : engine::Vec2{588.5f, 168.5f});
}

}  // namespace round_tour
