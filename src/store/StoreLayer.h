#pragma once

#include <array>
#include <cstdint>

#include "engine/core/Layer.h"
#include "engine/core/Ref.h"

namespace engine {
class Label;
class Menu;
class MenuItem;
class Sprite;
}  // namespace engine

// The in-game shop: credits, coins and powerups tabs over a full-screen panel. Real-money packs go to
// the Java host (PlatformAPI::buyIAP); what they grant is booked when the host reports the charge.
// Normal powerup packs are paid with coins on the spot. Built hidden by its owner (the title bar);
// while open it takes every touch, so nothing underneath reacts.
class StoreLayer : public engine::Layer {
public:
    static constexpr int kTouchPriority = -129;
    enum Tab { kTabCredits = 1, kTabCoins = 2, kTabPowerups = 3 };

    static engine::RefPtr<StoreLayer> create();
    StoreLayer();

    // 1 credits, 2 coins, 3 powerups; any other value keeps the contents as they are.
    void open(int tab);
    void close();
    bool isOpen() const { return m_open; }

    void menuTabCreditCallback();
    void menuTabCoinCallback();
    void menuTabPowerupCallback();
    void menuCloseCallback();
    void onBuyCredit2();
    void onBuyCredit4();
    void onBuyCredit9();
    void onBuyCredit19();
    void onBuyCredit49();
    void onBuyCredit99();
    void onBuyCoin2();
    void onBuyCoin4();
    void onBuyCoin9();
    void onBuyCoin19();
    void onBuyCoin49();
    void onBuyCoin99();
    void meneBuyNormalPower3();
    void meneBuyNormalPower6();
    void meneBuyNormalPower9();
    void meneBuyNormalPower12();
    void menuBuyElite1();
    void menuBuyElite3();
    // Pays `price` coins for `count` random normal powerups; too few coins switches to the coins tab.
    void onBuyPowerup(int32_t count, int64_t price);

    void showTabCredit();
    void showTabCoins();
    void showTabPower();
    void closeAllTab();
    void closeAllContent();
    void _updatePowerupCounts();

    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchMoved(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;
    void onTouchCancelled(engine::Touch* touch) override;

    // For the tests and the tour: the nodes as built.
    engine::Menu* menu() const { return m_menu; }
    engine::MenuItem* closeItem() const { return m_close_item; }
    engine::MenuItem* tabItem(int tab) const;
    const std::array<engine::MenuItem*, 6>& creditItems() const { return m_credit_items; }
    const std::array<engine::MenuItem*, 6>& coinItems() const { return m_coin_items; }
    const std::array<engine::MenuItem*, 6>& powerupItems() const { return m_powerup_items; }
    const std::array<engine::Label*, 11>& countLabels() const { return m_count_labels; }
    engine::Sprite* powerupBackground() const { return m_powerup_background; }

private:
    void initTab();
    void initTabCredit();
    void initTabCoins();
    void initTabPower();
    engine::MenuItem* addButton(const char* picture, float x, float y, void (StoreLayer::*action)());
    void buyWithMoney(int index);

    engine::Sprite* m_background = nullptr;
    engine::Menu* m_menu = nullptr;
    engine::MenuItem* m_close_item = nullptr;
    engine::MenuItem* m_tab_credit = nullptr;
    engine::MenuItem* m_tab_coin = nullptr;
    engine::MenuItem* m_tab_powerup = nullptr;
    std::array<engine::MenuItem*, 6> m_credit_items{};
    std::array<engine::MenuItem*, 6> m_coin_items{};
    engine::Sprite* m_powerup_background = nullptr;
    std::array<engine::MenuItem*, 6> m_powerup_items{};
    std::array<engine::Label*, 11> m_count_labels{};
    bool m_menu_has_touch = false;
    bool m_open = false;
};
