#pragma once

#include <span>

#include "round/CardMetaEx.h"
#include "round/ResultMetaEx.h"
#include "round/RoundDelegates.h"
#include "round/RoundViews.h"

namespace engine {
class Layer;
}
class GameMainLayer;

// What the round layer puts on screen around its referee: the control bar with the card tables,
// the bonus pool, the first-play tips and the overlays. The round's screens provide the real ones
// (installed with install()); until they are, a headless set runs the round without pictures.
class RoundScreens {
public:
    virtual ~RoundScreens() = default;

    // The screens the round layer uses: the installed ones, else the headless set.
    static RoundScreens& shared();
    // Installs the screens (not owned); nullptr returns to the headless set.
    static void install(RoundScreens* screens);

    // Creates the control bar, with one table per card built from `cards`, adds it to `layer` and
    // returns it. Its tables mark each card's centre cell through `tables.onTapCell(card, 12, ...)`.
    virtual RoundControlView* addControlBar(engine::Layer& layer, std::span<const CardMetaEx> cards,
                                            ButtonsLayerDelegate& buttons, TableLayerDelegate& tables,
                                            float durationSeconds) = 0;
    // Creates the stage's bonus pool display, adds it to `layer` and returns it.
    virtual BonusPoolView* addBonusPool(engine::Layer& layer, int stageId,
                                        BonusPoolLayerDelegate& delegate) = 0;
    // The first-play tips; they end by calling round.addReadyGoLayer().
    virtual void showGameTips(GameMainLayer& round) = 0;
    // The 3-2-1-go countdown; it posts "GAME_START" when it ends.
    virtual void addReadyGo(engine::Layer& layer) = 0;
    // The offer of bought time; answers through `delegate`.
    virtual void showBuyTimeOffer(engine::Layer& layer, BuyTimeDialogLayerDelegate& delegate) = 0;
    // The short countdown after bought time; ends with delegate.prepareEnd().
    virtual void showBuyTimeReadyGo(engine::Layer& layer, BuyTimeAndReadyGoLayerDelegate& delegate) = 0;
    // The round-over overlay holding the result; it moves on to the result scene.
    virtual void showRoundOver(engine::Layer& layer, const ResultMetaEx& result, bool showBanner) = 0;
};
