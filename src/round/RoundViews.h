#pragma once

#include <span>

#include "engine/core/Geometry.h"
#include "round/BingoPatterns.h"
#include "round/CharingStatus.h"
#include "round/PowerupEx.h"
#include "round/ResultMetaEx.h"

// What the round controller tells the screens of a round. The control bar and the card tables
// implement these; headless stand-ins let a round run (and be tested) without screens.

// One card table.
class CardTableView {
public:
    virtual ~CardTableView() = default;
    virtual void onTapCellMatched(int card, int cell, bool showXp) = 0;
    virtual void onTapCellInvalid(int card, int cell) = 0;
    // `patterns` are the patterns this call completed, in id order; `bingos` the card's new count.
    virtual void onBingo(int card, std::span<const BingoPattern> patterns, int bingos) = 0;
    // A false call: the table answers with its sound and "ERROR_BINGO" (the 3 s penalty).
    virtual void onBingError(int card) = 0;
    virtual engine::Vec2 getCellPos(int card, int cell) = 0;
};

// The control bar: ball display, clock, charge bar and powerup button.
class RoundControlView {
public:
    virtual ~RoundControlView() = default;
    // Shows the drawn ball, then calls back ButtonsLayerDelegate::onShowNewBall().
    virtual void onNextBall0(int number) = 0;
    // A refused next-ball request: error sound and 3 s off the clock.
    virtual void onNextBall0Error() = 0;
    // addTime with the gain-time animation (timer powerup).
    virtual void addExtraTime(float seconds) = 0;
    virtual void addTime(float seconds) = 0;
    virtual void updateClockUI() = 0;
    // The table of a card, or nullptr for an index without one.
    virtual CardTableView* getTableLayerBy(int card) = 0;
    virtual void pauseTimer() = 0;
    virtual void resumeTimer() = 0;
    virtual void replayLast10effect() = 0;
    virtual void replayCurrentBall(int number) = 0;
    virtual void updateCharging0(CharingStatus status, int count, std::span<const PowerupEx> charged) = 0;
    virtual void onTapBtnPowerup0() = 0;
    virtual void placeCellPowerup(int card, int cell, const PowerupEx& powerup) = 0;
};

// The stage's bonus pool shown inside the round.
class BonusPoolView {
public:
    virtual ~BonusPoolView() = default;
    virtual void updateBonusCoins(int coins) = 0;
    // A diamond was daubed at `point`; `n` is the diamond's number in the pool (1..5). The pool
    // pauses the round and resumes it when its animation ends.
    virtual void onClaimedDiamoind(engine::Vec2 point, int n) = 0;
};

// What the round asks of the layer that hosts it: sounds, overlays, the platform and the
// notification that ends the round.
class RoundHost {
public:
    virtual ~RoundHost() = default;
    virtual void playEffect(const char* name) = 0;
    virtual void stopAllEffects() = 0;
    virtual void setMultiTouchEnable(bool on) = 0;
    virtual void eventLog(const char* eventId) = 0;
    // Posts "GAME_OVER"; whoever observes it calls RoundReferee::onGameOver().
    virtual void postGameOver() = 0;
    // The buy-time dialog (answers through BuyTimeDialogLayerDelegate).
    virtual void showBuyTimeOffer() = 0;
    // The countdown after bought time (ends with BuyTimeAndReadyGoLayerDelegate::prepareEnd()).
    virtual void showBuyTimeReadyGo() = 0;
    // The round is scored: switch input off and show the round-over overlay.
    virtual void showRoundOver(const ResultMetaEx& result, bool showBanner) = 0;
};
