#pragma once

#include "round/RoundScreens.h"

class DataCenterEx;

// The round's real screens: the control bar with its card tables, the in-round bonus pool, the
// first-play tips, the countdown, the time offer with its restart countdown and the round-over
// overlay. The game installs one at start-up.
class RoundScreenSet : public RoundScreens {
public:
    static constexpr int kOverlayZOrder = 1000;

    // `center` is the player's data (the wallet the time offer pays from, the powerup count, the
    // stage tables); nullptr means the shared data centre.
    explicit RoundScreenSet(DataCenterEx* center = nullptr) : m_center(center) {}

    RoundControlView* addControlBar(engine::Layer& layer, std::span<const CardMetaEx> cards,
                                    ButtonsLayerDelegate& buttons, TableLayerDelegate& tables,
                                    float durationSeconds) override;
    BonusPoolView* addBonusPool(engine::Layer& layer, int stageId, BonusPoolLayerDelegate& delegate) override;
    void showGameTips(GameMainLayer& round) override;
    void addReadyGo(engine::Layer& layer) override;
    void showBuyTimeOffer(engine::Layer& layer, BuyTimeDialogLayerDelegate& delegate) override;
    void showBuyTimeReadyGo(engine::Layer& layer, BuyTimeAndReadyGoLayerDelegate& delegate) override;
    void showRoundOver(engine::Layer& layer, const ResultMetaEx& result, bool showBanner) override;

private:
    DataCenterEx& center() const;

    DataCenterEx* m_center;
};
