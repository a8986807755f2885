#pragma once

#include "engine/core/Layer.h"
#include "engine/core/Ref.h"
#include "round/RoundDelegates.h"

class DataCenterEx;
class LayerDialog;
class StoreLayer;
namespace engine {
class Label;
class LayerColor;
class MenuItemSprite;
}  // namespace engine

// The offer when the clock first runs out: "round over", then a box offering 5 more seconds for
// 100 coins. Yes pays through the wallet (saved at once) and restarts the round with a short
// countdown; with too few coins the no-money voice plays and the coins store opens over the offer,
// which stays. No ends the round. Every touch under it is dead.
class BuyTimeDialogLayer : public engine::Layer {
public:
    static constexpr int64_t kPrice = 100;
    static constexpr float kBoxDelay = 2.0f;

    // `wallet` pays for the seconds.
    static engine::RefPtr<BuyTimeDialogLayer> create(DataCenterEx& wallet);
    explicit BuyTimeDialogLayer(DataCenterEx& wallet);

    void setDelegate(BuyTimeDialogLayerDelegate* delegate) { m_delegate = delegate; }
    // The banner now, the box two seconds later.
    void show();
    void onTapYes();
    void onTapNo();
    // Shrinks the box away, then the overlay leaves.
    void dismiss();

    LayerDialog* box() const { return m_box; }
    engine::MenuItemSprite* yesButton() const { return m_yes; }
    engine::MenuItemSprite* noButton() const { return m_no; }
    engine::Label* coinsLabel() const { return m_coins; }
    // The store opened on its coins page for a player who could not pay (nullptr until then).
    StoreLayer* storePanel() const { return m_store; }

private:
    void _show();
    void openCoinsStore();

    DataCenterEx& m_wallet;
    BuyTimeDialogLayerDelegate* m_delegate = nullptr;
    LayerDialog* m_blocker = nullptr;
    LayerDialog* m_box = nullptr;
    StoreLayer* m_store = nullptr;
    engine::LayerColor* m_shade = nullptr;
    engine::Label* m_coins = nullptr;
    engine::MenuItemSprite* m_yes = nullptr;
    engine::MenuItemSprite* m_no = nullptr;
    bool m_answered = false;
};
