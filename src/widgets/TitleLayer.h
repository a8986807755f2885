#pragma once

#include <cstdint>
#include <string>

#include "app/PlatformAPI.h"
#include "app/Util.h"
#include "engine/core/Layer.h"
#include "engine/core/Ref.h"
#include "lobby/DialyBonusDelegate.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine
class StoreLayer;

// The bar across the top of the lobby and result screens: credits, coins and powerups with a "+" beside
// each, the XP total with the level and its progress bar. Counters count up over time when told to; a
// completed purchase refreshes them; a daily-bonus match is booked here. The bar is the payment observer
// from its construction until it leaves the stage.
// The bar owns the store panel that the "+" buttons and the counters open.
class TitleLayer : public engine::Layer, public MPaymentObserver, public DialyBonusDelegate {
public:
    static constexpr int kTouchPriority = -1;

    static engine::RefPtr<TitleLayer> create();
    TitleLayer();
    ~TitleLayer() override;

    // Count a counter up by `amount` (> 0; callers test for 0) from the number it shows now. Each returns
    // the plan of its count-up, whose m_total_time the caller may wait for; a plan of zeros for amount <= 0,
    // which counts nothing.
    UpdaterConfig updateCoinsBy(long long amount);     // credits
    UpdaterConfig updateMoneyBy(long long amount);     // coins
    UpdaterConfig updatePowerupsBy(long long amount);  // powerups
    // The XP total, and the level label and bar (at most one level is crossed per call).
    UpdaterConfig updateXpBy(long long amount);

    // Shows the wallet's credits, coins and powerups again.
    void _updateAllInfo();

    void menuBAddCallback();
    void menuCoinAddCallback();
    void menuPowerAddCallback();

    void onBuyItemSuccess(int index) override;
    void onBuyItemFailded(int index) override;
    void onMatchDailyBonus(std::string key) override;

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(engine::Touch* touch) override;

    // For the screens and tests that read the bar.
    engine::Label* creditLabel() const { return m_credit.label; }
    engine::Label* coinLabel() const { return m_coin.label; }
    engine::Label* powerupLabel() const { return m_powerup.label; }
    engine::Label* xpLabel() const { return m_xp.label; }
    engine::Label* levelLabel() const { return m_levelLabel; }
    float shownXpFraction() const { return m_shownXpFraction; }
    float targetXpFraction() const { return m_targetXpFraction; }
    // The store page (1 credits, 2 coins, 3 powerups) last asked for; 0 when none was.
    int requestedStorePage() const { return m_requestedStorePage; }
    // The bar's store panel: the card selection opens it on credits, the result scene closes it.
    StoreLayer* storeLayer() const { return m_store; }
    void openStore(int page);

private:
    struct Counter {
        engine::Label* label = nullptr;
        int64_t current = 0;
        int64_t target = 0;
        int step = 0;
        const char* key = "";
    };

    UpdaterConfig countUp(Counter& counter, long long amount);
    void tick(Counter& counter);
    void stopCounting(Counter& counter, int64_t shown);
    void drawXpBar(float fraction);
    // The XP table's threshold of level number `level` (1-based), or nullopt past the table.
    bool threshold(int level, int64_t* value) const;

    Counter m_credit{nullptr, 0, 0, 0, "count_credit"};
    Counter m_coin{nullptr, 0, 0, 0, "count_coin"};
    Counter m_powerup{nullptr, 0, 0, 0, "count_powerup"};
    Counter m_xp{nullptr, 0, 0, 0, "count_xp"};
    engine::Label* m_levelLabel = nullptr;
    engine::Sprite* m_xpBar = nullptr;
    float m_xpBarWidth = 0;
    float m_xpBarHeight = 0;
    float m_shownXpFraction = 0;
    float m_targetXpFraction = 0;
    int m_requestedStorePage = 0;
    StoreLayer* m_store = nullptr;
};
