#pragma once

#include "round/RoundScreens.h"

// The round's screens without pictures: a control bar that keeps the clock (ticking every 0.5 s
// once "GAME_START" arrives) with tables that only record, no tips, a countdown that starts the
// round on the next frame, a time offer that is declined, and a round-over that logs the result.
// What the round layer runs on until the real screens are installed, and in tools.
class HeadlessRoundScreens : public RoundScreens {
public:
    RoundControlView* addControlBar(engine::Layer& layer, std::span<const CardMetaEx> cards,
                                    ButtonsLayerDelegate& buttons, TableLayerDelegate& tables,
                                    float durationSeconds) override;
    BonusPoolView* addBonusPool(engine::Layer& layer, int stageId, BonusPoolLayerDelegate& delegate) override;
    void showGameTips(GameMainLayer& round) override;
    void addReadyGo(engine::Layer& layer) override;
    void showBuyTimeOffer(engine::Layer& layer, BuyTimeDialogLayerDelegate& delegate) override;
    void showBuyTimeReadyGo(engine::Layer& layer, BuyTimeAndReadyGoLayerDelegate& delegate) override;
    void showRoundOver(engine::Layer& layer, const ResultMetaEx& result, bool showBanner) override;
};
