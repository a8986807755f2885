/*
 * Builds a hidden credit offer: a dialog with a picture, a buy button and a close button. The
 * constructor settles which pack is on offer, and that one index both picks the artwork and is
 * later sent to the host, so the pack shown is the pack bought. show() pops the layer in, and
 * dismiss() shrinks it away for good.
 */
#include "store/SaleDialogLayer.h"

#include "app/PlatformAPI.h"
#include "app/Util.h"
#include "engine/core/Actions.h"
#include "engine/ui/Sprite.h"
#include "widgets/GameButton.h"
#include "widgets/LayerDialog.h"
#include "widgets/PopupBox.h"

engine::RefPtr<SaleDialogLayer> SaleDialogLayer::create() {
    return engine::makeRef<SaleDialogLayer>();
}

// An odd random number gives the big offer, negative ones included: 7 % 2 is 1 and -7 % 2 is -1,
// both non-zero.
SaleDialogLayer::SaleDialogLayer() : m_offer_index(Util::nextRandom() % 2 != 0 ? kOfferBig : kOfferSmall) {
    auto dialog = LayerDialog::create();
    addChild(dialog.get());
    m_dialog = dialog.get();

    auto picture = engine::Sprite::create(m_offer_index == kOfferBig ? "UI/img_ad_credit_bg.png"
                                                                     : "UI/img_ad_credit_bg29.png");
    picture->setPosition(480.5f, 319.5f);
    dialog->addChild(picture.get());

    auto buy = GameButton::createQuiet("UI/btn_ad_credit.png", [this](engine::MenuItem*) { onTapBuy(); });
    buy->setPosition(567, 138.5f);
    dialog->addMenuItem(buy.get());
    auto close = GameButton::createQuiet("UI/btn_bp_close.png", [this](engine::MenuItem*) { dismiss(); });
    close->setPosition(791, 512.5f);
    dialog->addMenuItem(close.get());

    setVisible(false);
}

void SaleDialogLayer::show() {
    PopupBox::popIn(*this);
}

void SaleDialogLayer::onTapBuy() {
    Util::playEffect("music/click_sound");
    PlatformAPI::buyIAP(m_offer_index);
}

void SaleDialogLayer::dismiss() {
    Util::playEffect("music/click_sound");
    if (m_closing) {
        // A second tap during the closing animation would start another removal; one is enough.
        return;
    }
    m_closing = true;
    // Actions still running on this layer are dropped first so they cannot compete for the scale.
    // Removal has to be the last step, or the shrink would not be seen.
    stopAllActions();
    runAction(engine::Sequence::create({engine::ScaleTo::create(0.1f, 1.1f).get(),
                                        engine::ScaleTo::create(0.15f, 0.0f).get(),
                                        engine::RemoveSelf::create().get()})
                  .get());
}
