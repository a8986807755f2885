#pragma once

#include "engine/core/Geometry.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"

class GameMainLayer;
class LayerDialog;

// The four tips of a player's first round (how to call bingo, the paytable, the next-ball button,
// the charge bar), one modal box at a time, each moved on by its skip button. After the last one
// the "game_tips" setting is cleared (and flushed) and the countdown starts. Lives in the round
// layer for as long as the tips run.
class GameTipsLayer : public engine::Node {
public:
    static constexpr int kTipZOrder = 1001;

    enum class Tip { Bingo, Paytable, NextBall, Charging, Done };

    // Adds the tips to `round` and shows the first one.
    static GameTipsLayer* start(GameMainLayer& round);
    explicit GameTipsLayer(GameMainLayer& round);

    void showTipsBingo();
    void showTipsPaytable();
    void showTipsNextBall();
    void showTipsCharging();
    void onTapTipsBingoBtn();
    void onTapTipsPaytable();
    void onTapTipsNextballBtn();
    void onTapTipsChargingBtn();

    Tip shownTip() const { return m_shown; }
    LayerDialog* openTip() const { return m_dialog; }

private:
    enum class Control { NextBall, Charging };
    LayerDialog* buildTip(const char* text, float skipY, void (GameTipsLayer::*onSkip)());
    // The bounds of the control a tip points at, in design points.
    engine::Rect controlArea(Control control) const;
    void addHighlight(LayerDialog& dialog, const engine::Rect& area);
    void addArrow(LayerDialog& dialog, float x, float y, float rotation, float dx, float dy, bool flipY);
    void dismissOpenTip();

    GameMainLayer& m_round;
    LayerDialog* m_dialog = nullptr;
    Tip m_shown = Tip::Bingo;
};
