#pragma once

#include "engine/core/Ref.h"
#include "engine/ui/LayerColor.h"
#include "round/ResultMetaEx.h"

// The round-over overlay: it darkens the round, takes every touch, shows "round over" (unless the
// time offer already did) and then moves on to the result scene with the round's result.
class GameOverLayer : public engine::LayerColor {
public:
    static constexpr int kTouchPriority = -129;
    static constexpr float kBannerWait = 4.0f;
    static constexpr float kQuietWait = 1.0f;

    static engine::RefPtr<GameOverLayer> create(ResultMetaEx result, bool showBanner);
    GameOverLayer(ResultMetaEx result, bool showBanner);

    // Replaces the round with the result scene (0.5 s fade through white).
    void onGameOver();

    const ResultMetaEx& result() const { return m_result; }
    bool showsBanner() const { return m_show_banner; }

    bool onTouchBegan(engine::Touch*) override { return true; }

private:
    ResultMetaEx m_result;
    bool m_show_banner = true;
};
