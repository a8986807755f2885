/*
 * Lets a round play through without pictures. The control bar and bonus pool are plain nodes added
 * to the round layer, while the countdown and the time offer answer from zero-delay callbacks. The
 * countdown posts GAME_START, on which the bar node asks for the first ball and schedules the
 * clock ticks that end the round's time. The layer owns both nodes, so the returned view pointers
 * are valid only while they remain its children.
 */
#include "round/HeadlessRoundScreens.h"

#include "engine/core/Layer.h"
#include "engine/core/NotificationCenter.h"
#include "engine/services/Log.h"
#include "round/GameMainLayer.h"
#include "round/HeadlessRoundViews.h"

namespace {

constexpr const char* kClockTickKey = "round_clock_tick";

// The headless control bar as a node of the round layer, so the layer owns it and the engine's
// scheduler drives its clock.
class HeadlessControlBarNode final : public engine::Node {
public:
    HeadlessControlBarNode(int cardCount, ButtonsLayerDelegate& buttons, TableLayerDelegate& tables,
                           float durationSeconds)
        : m_bar(cardCount, buttons, tables, durationSeconds) {}

    HeadlessControlBar& bar() { return m_bar; }

    void onEnter() override {
        engine::Node::onEnter();
        engine::NotificationCenter::getInstance().addObserver(this, "GAME_START", [this](engine::Ref*) {
            m_bar.onGameStart();
            // The key lets onExit() stop this tick; the callback uses m_bar, so it must not
            // outlive the node.
            schedule([this](float) { m_bar.tick(); }, RoundClock::kTickInterval, kClockTickKey);
        });
    }
    void onExit() override {
        engine::NotificationCenter::getInstance().removeObserver(this, "GAME_START");
        unschedule(kClockTickKey);
        engine::Node::onExit();
    }

private:
    HeadlessControlBar m_bar;
};

class HeadlessBonusPoolNode final : public engine::Node, public BonusPoolView {
public:
    void updateBonusCoins(int) override {}
    void onClaimedDiamoind(engine::Vec2, int) override {}
};

}  // namespace

RoundControlView* HeadlessRoundScreens::addControlBar(engine::Layer& layer, std::span<const CardMetaEx> cards,
                                                      ButtonsLayerDelegate& buttons,
                                                      TableLayerDelegate& tables, float durationSeconds) {
    auto node = engine::makeRef<HeadlessControlBarNode>(static_cast<int>(cards.size()), buttons, tables,
                                                        durationSeconds);
    // The local reference ends on return, so it is the child link that keeps the node, and the bar
    // inside it, alive.
    layer.addChild(node.get());
    node->bar().addTableLayers0();
    return &node->bar();
}

BonusPoolView* HeadlessRoundScreens::addBonusPool(engine::Layer& layer, int, BonusPoolLayerDelegate&) {
    auto node = engine::makeRef<HeadlessBonusPoolNode>();
    layer.addChild(node.get());
    return node.get();
}

void HeadlessRoundScreens::showGameTips(GameMainLayer& round) {
    round.addReadyGoLayer();
}

void HeadlessRoundScreens::addReadyGo(engine::Layer& layer) {
    // init() can reach this before the layer is on the stage, and the bar observes GAME_START only
    // from its onEnter(). A post made at once would then find no bar listening and the clock would
    // not start.
    layer.scheduleOnce(
        [](float) { engine::NotificationCenter::getInstance().postNotification("GAME_START"); }, 0.0f,
        "round_ready_go");
}

void HeadlessRoundScreens::showBuyTimeOffer(engine::Layer& layer, BuyTimeDialogLayerDelegate& delegate) {
    // Declining from a scheduled callback keeps the delegate from being re-entered inside its own
    // call to show the offer.
    layer.scheduleOnce([&delegate](float) { delegate.onBuyTimeFail(); }, 0.0f, "round_buy_time");
}

void HeadlessRoundScreens::showBuyTimeReadyGo(engine::Layer& layer,
                                              BuyTimeAndReadyGoLayerDelegate& delegate) {
    layer.scheduleOnce([&delegate](float) { delegate.prepareEnd(); }, 0.0f, "round_buy_time_ready_go");
}

void HeadlessRoundScreens::showRoundOver(engine::Layer&, const ResultMetaEx& result, bool) {
    // The casts make each argument match %lld whatever integer type the result uses.
    engine::log("round over: xp:%lld coins:%lld credits:%lld bingos:%lld",
                static_cast<long long>(result.m_xp), static_cast<long long>(result.m_coins),
                static_cast<long long>(result.m_credits), static_cast<long long>(result.m_bingo_count));
}
