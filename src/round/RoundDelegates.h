#pragma once

class CardTableView;

// The round controller's side of the round's screens, operations in slot order.

// From a card table.
class TableLayerDelegate {
public:
    virtual ~TableLayerDelegate() = default;
    virtual void onTapBingoBtn(int card, CardTableView* table) = 0;
    virtual void onTapCell(int card, int cell, CardTableView* table) = 0;
};

// From the control bar.
class ButtonsLayerDelegate {
public:
    virtual ~ButtonsLayerDelegate() = default;
    virtual void onTapNextBall() = 0;
    virtual void onTapPowerup() = 0;
    virtual void onNoTimeLeft() = 0;
    virtual int getNumber() = 0;
    virtual void onShowNewBall() = 0;
};

// From the bonus pool layer, around its diamond animation.
class BonusPoolLayerDelegate {
public:
    virtual ~BonusPoolLayerDelegate() = default;
    virtual void pauseRound() = 0;
    virtual void resumeRound() = 0;
};

// From the buy-time dialog.
class BuyTimeDialogLayerDelegate {
public:
    virtual ~BuyTimeDialogLayerDelegate() = default;
    virtual void onBuyTimeSuccess() = 0;
    virtual void onBuyTimeFail() = 0;
};

// From the countdown shown after bought time.
class BuyTimeAndReadyGoLayerDelegate {
public:
    virtual ~BuyTimeAndReadyGoLayerDelegate() = default;
    virtual void prepareBegin() = 0;
    virtual void prepareEnd() = 0;
};
