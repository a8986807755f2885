/*
 * Builds a modal question about one purchase index and runs a callback if the player agrees.
 * create() stores the index and callback, init() lays out the shade, box, texts and two buttons,
 * and both buttons end in answer(), which accepts one answer only.
 */
#include "store/PurchaseConfirmLayer.h"

#include "data/DataCenterEx.h"
#include "engine/core/Actions.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayerColor.h"
#include "engine/ui/Sprite.h"
#include "store/PurchaseGrants.h"
#include "widgets/GameButton.h"

engine::RefPtr<PurchaseConfirmLayer> PurchaseConfirmLayer::create(int index, std::function<void()> onYes) {
    return createDialog<PurchaseConfirmLayer>(index, std::move(onYes));
}

PurchaseConfirmLayer::PurchaseConfirmLayer(int index, std::function<void()> onYes)
    : m_index(index), m_onYes(std::move(onYes)) {}

std::string PurchaseConfirmLayer::questionFor(int index) {
    const DataCenterEx& center = *DataCenterEx::sharedCenter();
    const auto product = center.m_product_ids.find(index);
    const PurchaseGrant* grant =
        product != center.m_product_ids.end() ? findPurchaseGrant(product->second) : nullptr;
    if (grant == nullptr) {
        return "Buy this item?";
    }
    // Credits are the default wording, so a new PurchaseGrantKind would read as credits until it
    // gets a branch here. A grant of 6400 coins gives "Buy 6400 coins?".
    const char* what = "credits";
    if (grant->kind == PurchaseGrantKind::Coins) {
        what = "coins";
    } else if (grant->kind == PurchaseGrantKind::ElitePowerup) {
        what = "elite powerups";
    }
    return "Buy " + std::to_string(grant->amount) + " " + what + "?";
}

bool PurchaseConfirmLayer::init() {
    if (!LayerDialog::init()) {
        return false;
    }
    // The shade's z-order of -1 puts it behind the box, and the texts' 1 puts them in front.
    auto shade = engine::LayerColor::create({0, 0, 0, 140});
    addChild(shade.get(), -1);

    auto box = engine::Sprite::create("UI/img_confirm_bg.png");
    box->setPosition(480, 320);
    addChild(box.get());

    auto question = engine::Label::create(questionFor(m_index), "Arial", 40);
    question->setPosition(480, 360);
    addChild(question.get(), 1);
    auto note = engine::Label::create("Desktop build: no money is involved", "Arial", 22);
    note->setPosition(480, 305);
    note->setColor({255, 230, 150});
    addChild(note.get(), 1);

    // The handlers capture a plain pointer, so the buttons hold no counted reference back to the
    // layer that owns them.
    auto yes = GameButton::create("UI/btn_dialog_yes.png", [this](engine::MenuItem*) { answer(true); });
    yes->setPosition(385, 225);
    addMenuItem(yes.get());
    auto no = GameButton::create("UI/btn_dialog_no.png", [this](engine::MenuItem*) { answer(false); });
    no->setPosition(575, 225);
    addMenuItem(no.get());
    return true;
}

void PurchaseConfirmLayer::answer(bool yes) {
    if (m_answered) {
        return;
    }
    // Set before dismissing and before the callback, so a second tap or a nested call cannot
    // complete the purchase twice.
    m_answered = true;
    // Keep the box alive through the callback: dismissing may drop the last reference to it.
    engine::RefPtr<PurchaseConfirmLayer> self(this);
    dismiss();
    if (yes && m_onYes) {
        m_onYes();
    }
}
