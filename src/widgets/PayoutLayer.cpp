/*
 * Builds a popup that holds one picture and a close button, both placed in the dialog that
 * PopupBox supplies; closing runs the inherited shrink and removal.
 */
#include "widgets/PayoutLayer.h"

#include "engine/ui/MenuItem.h"
#include "engine/ui/Sprite.h"
#include "widgets/GameButton.h"
#include "widgets/LayerDialog.h"

engine::RefPtr<PayoutLayer> PayoutLayer::create() {
    auto layer = engine::makeRef<PayoutLayer>();
    if (!layer->init()) {
        return nullptr;
    }
    return layer;
}

bool PayoutLayer::init() {
    // Must come first: dialog() is null until the base has created it, and both additions below go
    // through it.
    if (!PopupBox::init()) {
        return false;
    }
    auto picture = engine::Sprite::create("UI/img_payout.png");
    picture->setPosition(485.5f, 326);
    dialog()->addChild(picture.get());

    auto close = GameButton::create("UI/btn_payout_close.png",
                                    [this](engine::MenuItem* sender) { onTapClose(sender); });
    close->setPosition(735, 500.5f);
    dialog()->addMenuItem(close.get());
    return true;
}

// The button has played the click already.
void PayoutLayer::onTapClose(engine::MenuItem* /*sender*/) {
    dismiss();
}
