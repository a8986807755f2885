#pragma once

#include <array>
#include <cstdint>

#include "engine/core/Geometry.h"
#include "engine/core/Layer.h"
#include "engine/core/Ref.h"
#include "round/RoundDelegates.h"
#include "round/RoundViews.h"

class DataCenterEx;
class LayerDialog;

namespace engine {
class LabelBMFont;
class Sprite;
struct HttpResponse;
}  // namespace engine

// The stage's bonus pool inside a round: five diamond slots, the pot and the 12-hour countdown. A
// diamond daubed in the round flies into its slot while the round stands still; the first one opens
// the pool (a dialog the player confirms), the fifth pays the pot out as coins and closes it.
// The round controller creates it for its stage and sets itself as the delegate.
class BonusPoolLayer : public engine::Layer, public BonusPoolView {
public:
    static constexpr int kDiamonds = 5;
    static constexpr float kTimerInterval = 1.0f;
    static constexpr int32_t kStartingPot = 1000;

    // The pool of `stageId` over the game's data (DataCenterEx::sharedCenter()).
    static engine::RefPtr<BonusPoolLayer> create(int stageId);
    // The same over a given data center (not owned; it outlives the layer).
    static engine::RefPtr<BonusPoolLayer> create(int stageId, DataCenterEx& center);
    BonusPoolLayer(int stageId, DataCenterEx& center);
    // What the round's screens do for the round controller: the pool of `stageId` added to `layer`,
    // reporting to `delegate` (not owned; the round outlives its pool). nullptr if it cannot be built.
    static BonusPoolLayer* addTo(engine::Layer& layer, int stageId, BonusPoolLayerDelegate& delegate);

    void setDelegate(BonusPoolLayerDelegate* delegate) { m_delegate = delegate; }

    // --- BonusPoolView ---
    void updateBonusCoins(int coins) override;
    void onClaimedDiamoind(engine::Vec2 point, int count) override;

    // --- steps ---
    void updateDiamondIndicator(int n);
    void _updateBonusCoins(int64_t amount);
    void _updateBPTimer(float dt);
    void _pauseTimer();
    void _resumeTimer();
    void showConfirmDialog();
    void onTapStartButton();
    void _startBonusPool();
    void _displayBonusPoolAnimation0();
    void _displayBonusPoolAnimation1();
    void _displayBonusPoolAnimation();
    void _updateDiamondIndicatorWhileClaiming();
    void _resetBonusPoolWhilePoolFull();
    void repsonedCallBack(engine::Node* node, const engine::HttpResponse& response);

    void onExit() override;

    // --- for tests and the tour ---
    int stage() const { return m_stage; }
    engine::Sprite* diamond(int slot) const { return m_diamonds[static_cast<size_t>(slot)]; }
    // How many slots show a claimed diamond.
    int claimedSlotsShown() const;
    engine::LabelBMFont* timerLabel() const { return m_timer_label; }
    engine::LabelBMFont* amountLabel() const { return m_amount_label; }
    LayerDialog* confirmDialog() const { return m_confirm_dialog; }
    // The start button of the first-diamond dialog, while it is shown.
    engine::Node* startButton() const { return m_start_button; }
    bool isTimerRunning() const;
    bool isTimeRequestInFlight() const { return m_request_in_flight; }

private:
    bool init();
    LayerDialog* addFlyingDiamond(engine::Vec2 at, float scale);
    engine::Vec2 slotPosition(int claimedCount) const;
    void payOutFullPool();

    std::array<engine::Sprite*, kDiamonds> m_diamonds{};
    engine::LabelBMFont* m_timer_label = nullptr;
    int m_stage;
    int m_claiming = 0;
    engine::Vec2 m_claim_point;
    engine::LabelBMFont* m_amount_label = nullptr;
    LayerDialog* m_confirm_dialog = nullptr;
    BonusPoolLayerDelegate* m_delegate = nullptr;

    DataCenterEx& m_center;
    engine::Node* m_start_button = nullptr;
    // The timer is held still from the fifth diamond until its pot is paid; a time reply then must
    // not start it early.
    bool m_paused_for_full_pool = false;
    // The pot of a fifth diamond not paid yet (paid when the layer leaves the stage before that).
    bool m_payout_pending = false;
    bool m_request_in_flight = false;
};
