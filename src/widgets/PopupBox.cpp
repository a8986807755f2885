/*
 * Runs a box's life on the stage: init() puts a LayerDialog inside and hides the box, show()
 * scales it in, and dismiss() disables the buttons, scales it out and removes it. m_dismissing
 * stays set from dismiss() until the next show(). init() must succeed before show() or dismiss(),
 * since both reach through m_dialog.
 */
#include "widgets/PopupBox.h"

#include <utility>

#include "engine/core/Actions.h"
#include "engine/ui/Menu.h"
#include "widgets/LayerDialog.h"

PopupBox::PopupBox() = default;

bool PopupBox::init() {
    auto dialog = LayerDialog::create();
    if (!dialog) {
        return false;
    }
    addChild(dialog.get());
    m_dialog = dialog.get();
    setVisible(false);
    return true;
}

void PopupBox::popIn(engine::Node& node) {
    node.stopAllActions();
    node.setScale(0);
    node.setVisible(true);
    node.runAction(engine::Sequence::create({engine::ScaleTo::create(0.15f, kPopScale).get(),
                                             engine::ScaleTo::create(0.1f, 1.0f).get()})
                       .get());
}

void PopupBox::popOut(engine::Node& node, std::function<void()> then) {
    node.stopAllActions();
    node.runAction(engine::Sequence::create({engine::ScaleTo::create(0.1f, kPopScale).get(),
                                             engine::ScaleTo::create(0.15f, 0.0f).get(),
                                             engine::CallFunc::create(std::move(then)).get()})
                       .get());
}

void PopupBox::show() {
    m_dismissing = false;
    m_dialog->menu()->setEnabled(true);
    // popIn() stops running actions first, so showing a box in mid-shrink also cancels the removal
    // queued behind the shrink.
    popIn(*this);
}

void PopupBox::dismiss() {
    // A second close tap during the shrink must not start it again.
    if (m_dismissing) {
        return;
    }
    m_dismissing = true;
    // Still modal while it shrinks, but its buttons are done.
    m_dialog->menu()->setEnabled(false);
    popOut(*this, [this] { removeFromParentAndCleanup(true); });
}
