/*
 * Builds each screen of a round on request and attaches it to the layer it is given, which then
 * holds it. The methods share no state except the data source behind center(), which feeds the
 * control bar and the time offer. Overlays go in at kOverlayZOrder, one below the z-order of the
 * tip boxes.
 */
#include "round_ui/RoundScreenSet.h"
#include "lobby/BonusPoolLayer.h"

#include "data/DataCenterEx.h"
#include "round/GameMainLayer.h"
#include "round_ui/ButtonsLayer.h"
#include "round_ui/BuyTimeAndReadyGoLayer.h"
#include "round_ui/BuyTimeDialogLayer.h"
#include "round_ui/GameOverLayer.h"
#include "round_ui/GameTipsLayer.h"
#include "round_ui/ReadyGoLayer.h"

DataCenterEx& RoundScreenSet::center() const {
    // The shared centre is looked up on each call, not stored at construction, so this set can be
    // created without touching it.
    return m_center ? *m_center : *DataCenterEx::sharedCenter();
}

RoundControlView* RoundScreenSet::addControlBar(engine::Layer& layer, std::span<const CardMetaEx> cards,
                                                ButtonsLayerDelegate& buttons, TableLayerDelegate& tables,
                                                float durationSeconds) {
    DataCenterEx& data = center();
    ButtonsLayer::Options options;
    // The round's own stage; a layer that is not a round falls back on the stage the lobby chose.
    auto* round = dynamic_cast<GameMainLayer*>(&layer);
    options.stageId = round ? round->stageRecord().m_stage_id : data.m_current_stage;
    auto stage = data.m_stages.find(options.stageId);
    // A stage missing from the table gives 0 XP per cell instead of failing.
    options.xpPerCell = stage != data.m_stages.end() ? stage->second.m_xp_each_cell : 0;
    // The count is read whenever the bar asks, so it follows later changes. The lambda holds a
    // reference, so the data must outlive the bar.
    options.powerupsOwned = [&data] { return data.getPowerupCount(); };
    auto bar = ButtonsLayer::create(cards, &buttons, &tables, durationSeconds, options);
    layer.addChild(bar.get());
    return bar.get();
}

BonusPoolView* RoundScreenSet::addBonusPool(engine::Layer& layer, int stageId,
                                            BonusPoolLayerDelegate& delegate) {
    return BonusPoolLayer::addTo(layer, stageId, delegate);
}

void RoundScreenSet::showGameTips(GameMainLayer& round) {
    GameTipsLayer::start(round);
}

void RoundScreenSet::addReadyGo(engine::Layer& layer) {
    layer.addChild(ReadyGoLayer::create().get(), kOverlayZOrder);
}

void RoundScreenSet::showBuyTimeOffer(engine::Layer& layer, BuyTimeDialogLayerDelegate& delegate) {
    auto offer = BuyTimeDialogLayer::create(center());
    // The delegate is set before show(), so it is in place by the time the offer appears.
    offer->setDelegate(&delegate);
    layer.addChild(offer.get(), kOverlayZOrder);
    offer->show();
}

void RoundScreenSet::showBuyTimeReadyGo(engine::Layer& layer, BuyTimeAndReadyGoLayerDelegate& delegate) {
    auto restart = BuyTimeAndReadyGoLayer::create();
    restart->setDelegate(&delegate);
    layer.addChild(restart.get(), kOverlayZOrder);
}

void RoundScreenSet::showRoundOver(engine::Layer& layer, const ResultMetaEx& result, bool showBanner) {
    layer.addChild(GameOverLayer::create(result, showBanner).get(), kOverlayZOrder);
}
