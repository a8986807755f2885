/*
 * Builds the contents of three shop tabs once, hidden, in one shared menu; switching tabs
 * afterwards changes just what is visible and enabled. open() picks the tab, turns touches on and
 * pops the panel in, and close() turns input off before the closing animation has run. The layer
 * itself receives the touches and hands them to its menu, whose buttons call back into the methods
 * here. Real-money buttons end in PlatformAPI::buyIAP and change no balance here, while coin packs
 * are paid, granted and shown within one call.
 */
#include "store/StoreLayer.h"

#include <string>

#include "app/PlatformAPI.h"
#include "app/Util.h"
#include "data/DataCenterEx.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Sprite.h"
#include "persist/SaveStore.h"
#include "widgets/GameButton.h"
#include "widgets/PopupBox.h"

namespace {

constexpr const char* kClick = "music/click_sound";

// Both flags move together because the tabs overlap: the 99 credit pack and the 99 coin pack both
// sit at (265, 378). Changing visibility alone would leave a hidden button enabled at the place of
// a visible one.
void setShown(engine::MenuItem* item, bool shown) {
    item->setEnabled(shown);
    item->setVisible(shown);
}

// The count labels, left to right, and the count each shows.
struct CountLabelSpec {
    float x;
    float y;
    // Called on the shared data centre at each refresh, so the table itself holds no counts.
    int64_t (DataCenterEx::*count)() const;
};
// Entry i both places and feeds m_count_labels[i], so the length here must stay equal to that
// array's.
constexpr CountLabelSpec kCountLabels[11] = {
    {96, 78, &DataCenterEx::getPowerupXpCount},          {176, 78, &DataCenterEx::getPowerupPayout2Count},
    {258, 78, &DataCenterEx::getPowerupChestCount},      {338, 77.5f, &DataCenterEx::getPowerupCreditCount},
    {412, 77.5f, &DataCenterEx::getPowerupCoinCount},    {480, 78, &DataCenterEx::getPowerupTimerCount},
    {541, 78, &DataCenterEx::getPowerupFree1Count},      {646, 78, &DataCenterEx::getPowerupFree2Count},
    {718, 78, &DataCenterEx::getPowerupFree3Count},      {788, 78, &DataCenterEx::getPowerupFree4Count},
    {858, 78, &DataCenterEx::getPowerupInstantWinCount},
};

}  // namespace

engine::RefPtr<StoreLayer> StoreLayer::create() {
    return engine::makeRef<StoreLayer>();
}

StoreLayer::StoreLayer() {
    setTouchMode(engine::TouchMode::OneByOne);
    setTouchPriority(kTouchPriority);
    setSwallowsTouches(true);

    auto background = engine::Sprite::create("UI/store_bg.png");
    background->setPosition(480, 320);
    addChild(background.get(), 0);
    m_background = background.get();

    // The menu has to exist before the init methods run, since addButton puts its buttons into it.
    auto menu = engine::Menu::create();
    menu->setPosition(0, 0);
    addChild(menu.get(), 1);
    m_menu = menu.get();

    // The close button belongs to none of the tab arrays, so closeAllContent leaves it shown
    // whichever tab is up.
    m_close_item = addButton("UI/btn_close.png", 918, 604, &StoreLayer::menuCloseCallback);
    setVisible(false);
    m_menu->setEnabled(false);

    initTab();
    initTabCredit();
    initTabCoins();
    initTabPower();
}

// The returned pointer does not own the item: the menu holds it once the local reference ends. The
// handler keeps a plain this, which relies on the menu being a child of this layer.
engine::MenuItem* StoreLayer::addButton(const char* picture, float x, float y, void (StoreLayer::*action)()) {
    auto item = GameButton::createQuiet(picture, [this, action](engine::MenuItem*) { (this->*action)(); });
    item->setPosition(x, y);
    m_menu->addItem(item.get());
    return item.get();
}

void StoreLayer::initTab() {
    m_tab_credit = addButton("UI/btn_tab_credits.png", 182, 505, &StoreLayer::menuTabCreditCallback);
    m_tab_coin = addButton("UI/btn_tab_coins.png", 480, 505, &StoreLayer::menuTabCoinCallback);
    m_tab_powerup = addButton("UI/btn_tab_powerup.png", 778, 505, &StoreLayer::menuTabPowerupCallback);
    for (engine::MenuItem* tab : {m_tab_credit, m_tab_coin, m_tab_powerup}) {
        setShown(tab, false);
    }
}

void StoreLayer::initTabCredit() {
    // creditItems() exposes this order: index 0 is the 99 pack, index 5 the 2 pack.
    m_credit_items = {
        addButton("UI/btn_credits_99.png", 265, 378, &StoreLayer::onBuyCredit99),
        addButton("UI/btn_credits_49.png", 704, 378, &StoreLayer::onBuyCredit49),
        addButton("UI/btn_credits_19.png", 265, 250, &StoreLayer::onBuyCredit19),
        addButton("UI/btn_credits_9.png", 704, 250, &StoreLayer::onBuyCredit9),
        addButton("UI/btn_credits_4.png", 253, 124, &StoreLayer::onBuyCredit4),
        addButton("UI/btn_credits_2.png", 690, 118, &StoreLayer::onBuyCredit2),
    };
    for (engine::MenuItem* item : m_credit_items) {
        setShown(item, false);
    }
}

void StoreLayer::initTabCoins() {
    m_coin_items = {
        addButton("UI/btn_coins_99.png", 265, 378, &StoreLayer::onBuyCoin99),
        addButton("UI/btn_coins_49.png", 704, 378, &StoreLayer::onBuyCoin49),
        addButton("UI/btn_coins_19.png", 265, 250, &StoreLayer::onBuyCoin19),
        addButton("UI/btn_coins_9.png", 704, 250, &StoreLayer::onBuyCoin9),
        addButton("UI/btn_coins_4.png", 265, 124, &StoreLayer::onBuyCoin4),
        addButton("UI/btn_coins_2.png", 690, 118, &StoreLayer::onBuyCoin2),
    };
    for (engine::MenuItem* item : m_coin_items) {
        setShown(item, false);
    }
}

void StoreLayer::initTabPower() {
    auto background = engine::Sprite::create("UI/store_powerup_bg.png");
    background->setPosition(480, 255);
    background->setVisible(false);
    addChild(background.get(), 0);
    m_powerup_background = background.get();

    // Indexes 0 to 3 are paid with coins, 4 and 5 with real money.
    m_powerup_items = {
        addButton("UI/btn_power_normal_3.png", 187, 338, &StoreLayer::meneBuyNormalPower3),
        addButton("UI/btn_power_normal_6.png", 451, 338, &StoreLayer::meneBuyNormalPower6),
        addButton("UI/btn_power_normal_9.png", 187, 220, &StoreLayer::meneBuyNormalPower9),
        addButton("UI/btn_power_normal_12.png", 451, 220, &StoreLayer::meneBuyNormalPower12),
        addButton("UI/btn_elite_1.png", 755, 338, &StoreLayer::menuBuyElite1),
        addButton("UI/btn_elite_3.png", 755, 220, &StoreLayer::menuBuyElite3),
    };
    for (engine::MenuItem* item : m_powerup_items) {
        setShown(item, false);
    }
    // The labels are children of the layer, drawn above the menu, and not menu items; that is why
    // showTabPower and closeAllContent switch them in loops of their own.
    for (size_t i = 0; i < m_count_labels.size(); ++i) {
        // The bold face of the store's one family, as on the pack pictures.
        auto label = engine::Label::create("", "Arial Bold", 20);
        label->setPosition(kCountLabels[i].x, kCountLabels[i].y);
        label->setVisible(false);
        addChild(label.get(), 2);
        m_count_labels[i] = label.get();
    }
    // Fills the labels now, because neither open() nor showTabPower() does it later.
    _updatePowerupCounts();
}

engine::MenuItem* StoreLayer::tabItem(int tab) const {
    switch (tab) {
        case kTabCredits:
            return m_tab_credit;
        case kTabCoins:
            return m_tab_coin;
        case kTabPowerups:
            return m_tab_powerup;
        default:
            return nullptr;
    }
}

// With an unlisted value on the first opening, the panel has just its close button, as the
// constructor left tabs and contents hidden.
void StoreLayer::open(int tab) {
    switch (tab) {
        case kTabCredits:
            showTabCredit();
            break;
        case kTabCoins:
            showTabCoins();
            break;
        case kTabPowerups:
            showTabPower();
            break;
        default:
            break;
    }
    m_open = true;
    m_menu_has_touch = false;
    setTouchEnabled(true);
    m_menu->setEnabled(true);
    PopupBox::popIn(*this);
}

void StoreLayer::close() {
    // State and input go off at once, so isOpen() is already false while the panel is still
    // animating out; the layer is hidden in the popOut callback.
    m_open = false;
    // Drops a touch that is still under way: its later move or end is then not passed to the menu.
    m_menu_has_touch = false;
    setTouchEnabled(false);
    m_menu->setEnabled(false);
    PopupBox::popOut(*this, [this] {
        m_background->stopAllActions();
        setVisible(false);
    });
}

void StoreLayer::menuCloseCallback() {
    Util::playEffect(kClick);
    close();
}

void StoreLayer::menuTabCreditCallback() {
    Util::playEffect(kClick);
    showTabCredit();
}

void StoreLayer::menuTabCoinCallback() {
    Util::playEffect(kClick);
    showTabCoins();
}

void StoreLayer::menuTabPowerupCallback() {
    Util::playEffect(kClick);
    showTabPower();
}

void StoreLayer::closeAllTab() {
    for (engine::MenuItem* tab : {m_tab_credit, m_tab_coin, m_tab_powerup}) {
        setShown(tab, false);
    }
}

void StoreLayer::closeAllContent() {
    // The three arrays share one type, so a list of pointers to them works; a tab with another
    // number of items would need a loop of its own.
    for (const auto* items : {&m_credit_items, &m_coin_items, &m_powerup_items}) {
        for (engine::MenuItem* item : *items) {
            setShown(item, false);
        }
    }
    m_powerup_background->setVisible(false);
    for (engine::Label* label : m_count_labels) {
        label->setVisible(false);
    }
}

// The current tab's own button stays hidden and the other two are offered. The closeAll calls must
// come before the matching setShown calls, since they would hide again what was switched on
// earlier.
void StoreLayer::showTabCredit() {
    closeAllTab();
    setShown(m_tab_coin, true);
    setShown(m_tab_powerup, true);
    closeAllContent();
    for (engine::MenuItem* item : m_credit_items) {
        setShown(item, true);
    }
}

void StoreLayer::showTabCoins() {
    closeAllTab();
    setShown(m_tab_credit, true);
    setShown(m_tab_powerup, true);
    closeAllContent();
    for (engine::MenuItem* item : m_coin_items) {
        setShown(item, true);
    }
}

void StoreLayer::showTabPower() {
    closeAllTab();
    setShown(m_tab_credit, true);
    setShown(m_tab_coin, true);
    closeAllContent();
    for (engine::MenuItem* item : m_powerup_items) {
        setShown(item, true);
    }
    m_powerup_background->setVisible(true);
    for (engine::Label* label : m_count_labels) {
        label->setVisible(true);
    }
}

// Within this class the counts are read when the layer is built and after a coin purchase. Code
// that changes them elsewhere has to call this for the labels to follow.
void StoreLayer::_updatePowerupCounts() {
    const DataCenterEx& center = *DataCenterEx::sharedCenter();
    for (size_t i = 0; i < m_count_labels.size(); ++i) {
        // The labels show the low 32 bits, as "%d" of the count always has.
        const auto low = static_cast<int32_t>(static_cast<uint32_t>((center.*kCountLabels[i].count)()));
        // The cut is modulo 2^32: a count of 4294967298 shows as 2, and 2147483648 shows as
        // -2147483648.
        m_count_labels[i]->setString(std::to_string(low));
    }
}

// Starts the purchase and returns without touching wallet or labels. Credit packs use indexes 1 to
// 6 and coin packs 11 to 66 in steps of 11, rising with the pack; changing one asks the host for a
// different product.
void StoreLayer::buyWithMoney(int index) {
    Util::playEffect(kClick);
    PlatformAPI::buyIAP(index);
}

void StoreLayer::onBuyCredit2() {
    buyWithMoney(1);
}
void StoreLayer::onBuyCredit4() {
    buyWithMoney(2);
}
void StoreLayer::onBuyCredit9() {
    buyWithMoney(3);
}
void StoreLayer::onBuyCredit19() {
    buyWithMoney(4);
}
void StoreLayer::onBuyCredit49() {
    buyWithMoney(5);
}
void StoreLayer::onBuyCredit99() {
    buyWithMoney(6);
}
void StoreLayer::onBuyCoin2() {
    buyWithMoney(11);
}
void StoreLayer::onBuyCoin4() {
    buyWithMoney(22);
}
void StoreLayer::onBuyCoin9() {
    buyWithMoney(33);
}
void StoreLayer::onBuyCoin19() {
    buyWithMoney(44);
}
void StoreLayer::onBuyCoin49() {
    buyWithMoney(55);
}
void StoreLayer::onBuyCoin99() {
    buyWithMoney(66);
}

// The amount is not set here: index 111 is what leaves this method. The logged name says X15
// although the button is called elite 1.
void StoreLayer::menuBuyElite1() {
    PlatformAPI::eventLog("BTN_ELIT_POWER_BUY_X15");
    PlatformAPI::buyIAP(111);
    Util::playEffect(kClick);
}

void StoreLayer::menuBuyElite3() {
    PlatformAPI::eventLog("BTN_ELIT_POWER_BUY_X35");
    PlatformAPI::buyIAP(222);
    Util::playEffect(kClick);
}

// The four coin packs cost 200 plus 100 per powerup: 3 for 500, 6 for 800, 9 for 1100 and 12 for
// 1400.
void StoreLayer::meneBuyNormalPower3() {
    // Logged before the balance is checked, so the event also counts taps that end on the coins
    // tab.
    PlatformAPI::eventLog("BTN_NORMAL_POWERUP_BUY_X3");
    onBuyPowerup(3, 500);
    Util::playEffect(kClick);
}

void StoreLayer::meneBuyNormalPower6() {
    PlatformAPI::eventLog("BTN_NORMAL_POWERUP_BUY_X6");
    onBuyPowerup(6, 800);
    Util::playEffect(kClick);
}

void StoreLayer::meneBuyNormalPower9() {
    PlatformAPI::eventLog("BTN_NORMAL_POWERUP_BUY_X9");
    onBuyPowerup(9, 1100);
    Util::playEffect(kClick);
}

void StoreLayer::meneBuyNormalPower12() {
    PlatformAPI::eventLog("BTN_NORMAL_POWERUP_BUY_X12");
    onBuyPowerup(12, 1400);
    Util::playEffect(kClick);
}

// Checks, pays, grants, refreshes and then reports, in that order, so the observer finds the new
// balance and labels in place. When coins are short, nothing is taken and the observer is not
// called.
void StoreLayer::onBuyPowerup(int32_t count, int64_t price) {
    DataCenterEx& center = *DataCenterEx::sharedCenter();
    // A balance equal to the price is enough: 500 coins buy the 3 pack and leave 0.
    if (center.getCoinsCount() < price) {
        Util::playEffect("music/no-money-voice");
        showTabCoins();
        return;
    }
    Util::playEffect("music/cash");
    {
        // The coins and the powerups they bought land together.
        SaveStore::SaveScope scope(center.m_sync);
        center.subCoins(price);
        center.addNormalPowerup(count);
    }
    // The granted kinds are random, so every label is read again rather than one picked out.
    _updatePowerupCounts();
    // There may be no observer. The -1 says that no purchase index is involved, as bookFreeCredits
    // does.
    if (MPaymentObserver* observer = PlatformAPI::getPaymentObserver()) {
        observer->onBuyItemSuccess(-1);
    }
}

bool StoreLayer::onTouchBegan(engine::Touch* touch) {
    // Every touch is the open store's; only its own buttons may act on it.
    m_menu_has_touch = m_menu->onTouchBegan(touch);
    // True even when no button was hit, so a tap on the bare panel is claimed too.
    return true;
}

void StoreLayer::onTouchMoved(engine::Touch* touch) {
    if (m_menu_has_touch) {
        m_menu->onTouchMoved(touch);
    }
}

void StoreLayer::onTouchEnded(engine::Touch* touch) {
    if (m_menu_has_touch) {
        // Cleared before the call because a button's action may run inside it and close or reopen
        // the store, which sets this flag as well.
        m_menu_has_touch = false;
        m_menu->onTouchEnded(touch);
    }
}

void StoreLayer::onTouchCancelled(engine::Touch* touch) {
    if (m_menu_has_touch) {
        m_menu_has_touch = false;
        m_menu->onTouchCancelled(touch);
    }
}
