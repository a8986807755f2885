/*
 * Runs the paid offer from banner to exit: show() schedules _show(), which builds the box, and its
 * two buttons lead to onTapYes() or onTapNo(). A successful payment or a refusal sets m_answered,
 * tells the delegate and calls dismiss(). A failed payment leaves m_answered false, so both
 * buttons keep working once the store has been opened.
 */
#include "round_ui/BuyTimeDialogLayer.h"

#include <cstdio>

#include "app/PlatformAPI.h"
#include "app/Util.h"
#include "data/DataCenterEx.h"
#include "engine/core/Actions.h"
#include "engine/services/Log.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayerColor.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Sprite.h"
#include "round_ui/CountdownLabel.h"
#include "store/StoreLayer.h"
#include "widgets/GameButton.h"
#include "widgets/LayerDialog.h"
#include "widgets/PopupBox.h"

namespace {

// The longest 64-bit value takes 20 characters with its sign, so 32 bytes hold it and the
// terminator.
std::string coinsText(int64_t coins) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(coins));
    return text;
}

}  // namespace

engine::RefPtr<BuyTimeDialogLayer> BuyTimeDialogLayer::create(DataCenterEx& wallet) {
    return engine::makeRef<BuyTimeDialogLayer>(wallet);
}

BuyTimeDialogLayer::BuyTimeDialogLayer(DataCenterEx& wallet) : m_wallet(wallet) {
    auto blocker = LayerDialog::create();
    addChild(blocker.get());
    m_blocker = blocker.get();
    auto shade = engine::LayerColor::create({0, 0, 0, 100});
    addChild(shade.get());
    m_shade = shade.get();
}

void BuyTimeDialogLayer::show() {
    Util::playEffect("music/roundover");
    countdown_label::show(*this, "round over", "UI/ready_go.fnt", 1.0f);
    // Until this fires m_box, m_coins and both button pointers are null, so code that uses them
    // has to check.
    scheduleOnce([this](float) { _show(); }, kBoxDelay, "buy_time_box");
}

void BuyTimeDialogLayer::_show() {
    auto box = LayerDialog::create();
    auto panel = engine::Sprite::create("UI/img_dialog_bg.png");
    panel->setPosition(485.5f, 326);
    box->addChild(panel.get());
    auto coins = engine::Label::create(coinsText(m_wallet.getCoinsCount()), "Arial", 20);
    coins->setColor({255, 213, 74});
    coins->setPosition(562, 411);
    box->addChild(coins.get(), 1);
    m_coins = coins.get();
    auto yes = GameButton::createQuiet("UI/btn_dialog_yes.png", [this](engine::MenuItem*) { onTapYes(); });
    yes->setPosition(408.5f, 168.5f);
    box->addMenuItem(yes.get());
    m_yes = yes.get();
    auto no = GameButton::createQuiet("UI/btn_dialog_no.png", [this](engine::MenuItem*) { onTapNo(); });
    no->setPosition(588.5f, 168.5f);
    box->addMenuItem(no.get());
    m_no = no.get();
    // Layer 1 puts the box over the shade; the store later goes on layer 2, over both.
    addChild(box.get(), 1);
    PopupBox::popIn(*box);
    m_box = box.get();
}

void BuyTimeDialogLayer::onTapYes() {
    // The box stays on screen for the 0.25 s it takes to shrink, so a second tap could otherwise
    // charge again or send the delegate a second answer.
    if (m_answered)
        return;
    engine::log("BTN_ADD_5S_YES");
    PlatformAPI::eventLog("BTN_ADD_5S_YES");
    // The wallet saves the new balance before it returns, so the seconds are paid for before the
    // clock runs again.
    if (m_wallet.subCoins(kPrice)) {
        // Set only once the coins are taken; setting it earlier would lock the offer for a player
        // who has yet to get coins.
        m_answered = true;
        // Shows the reduced balance while the box shrinks: 250 coins become 150.
        if (m_coins)
            m_coins->setString(coinsText(m_wallet.getCoinsCount()));
        Util::playEffect("music/cash");
        // This only starts the closing animation, so the layer still exists for the delegate call
        // that follows.
        dismiss();
        if (m_delegate)
            m_delegate->onBuyTimeSuccess();
        return;
    }
    Util::playEffect("music/no-money-voice");
    openCoinsStore();
}

void BuyTimeDialogLayer::onTapNo() {
    if (m_answered)
        return;
    m_answered = true;
    engine::log("BTN_ADD_5S_NO");
    PlatformAPI::eventLog("BTN_ADD_5S_NO");
    if (m_delegate)
        m_delegate->onBuyTimeFail();
    dismiss();
}

// The store panel is built on the first failed payment and reused on later ones, so repeated taps
// do not stack panels.
void BuyTimeDialogLayer::openCoinsStore() {
    // The store opens over the offer, on its coins page; the offer stays for when it closes.
    if (!m_store) {
        auto store = StoreLayer::create();
        addChild(store.get(), 2);
        m_store = store.get();
    }
    m_store->open(StoreLayer::kTabCoins);
}

void BuyTimeDialogLayer::dismiss() {
    // Without a box, as before the two-second delay is over, the layer itself takes the animation
    // so that it still gets removed.
    engine::Node* target = m_box ? static_cast<engine::Node*>(m_box) : this;
    // A 0.1 s swell to 1.1 and a 0.15 s shrink to nothing; then the whole layer goes, with its
    // shade and blocker, not just the box.
    target->runAction(
        engine::Sequence::create({engine::ScaleTo::create(0.1f, 1.1f).get(),
                                  engine::ScaleTo::create(0.15f, 0.0f).get(),
                                  engine::CallFunc::create([this] { removeFromParent(); }).get()})
            .get());
}
