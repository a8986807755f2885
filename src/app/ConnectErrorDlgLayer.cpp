/*
 * Builds the box once and then switches it between hidden and shown. build() leaves it invisible
 * at scale 0 with its menu disabled; showDlg() turns on touches and the menu and pops the box up,
 * and closeDlg() reverses that. Touches reach the layer first, which passes them on by hand to the
 * menu. A tap on the button ends in menuTryAgainCallback(), which closes the dialog and tells the
 * observer.
 */
#include "app/ConnectErrorDlgLayer.h"

#include "engine/core/Actions.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Sprite.h"

namespace {
// At 46 points the two lines of the message, 40 points apart, ran into each other.
constexpr float kMessageFontSize = 34;
}  // namespace

engine::RefPtr<ConnectErrorDlgLayer> ConnectErrorDlgLayer::create(MConnectErrorDlgObserver* observer) {
    auto layer = engine::makeRef<ConnectErrorDlgLayer>(observer);
    layer->build();
    return layer;
}

ConnectErrorDlgLayer::ConnectErrorDlgLayer(MConnectErrorDlgObserver* observer) : m_pObserver(observer) {}

void ConnectErrorDlgLayer::build() {
    auto box = engine::Sprite::create(kBoxPicture);
    box->setPosition(480, 320);
    box->setScale(0);
    addChild(box.get());
    m_box = box.get();

    // Everything below is placed in the box's own coordinates and scales with it, so animating the
    // box moves the whole dialog.
    auto header = engine::Sprite::create(kHeaderPicture);
    header->setPosition(360, 445);
    box->addChild(header.get());

    auto firstLine = engine::Label::create("Please connect to the internet", "Arial", kMessageFontSize);
    firstLine->setPosition(360, 280);
    box->addChild(firstLine.get());
    auto secondLine = engine::Label::create("and try again", "Arial", kMessageFontSize);
    secondLine->setPosition(360, 240);
    box->addChild(secondLine.get());

    auto normal = engine::Sprite::create(kTryAgainPicture);
    auto pressed = engine::Sprite::create(kTryAgainPicture);
    pressed->setColor({90, 90, 90});
    auto tryAgain = engine::MenuItemSprite::create(normal.get(), pressed.get(),
                                                   [this](engine::MenuItem*) { menuTryAgainCallback(); });
    tryAgain->setPosition(360, 70);
    auto menu = engine::Menu::create({tryAgain.get()});
    menu->setEnabled(false);
    box->addChild(menu.get());
    m_menu = menu.get();

    setTouchMode(engine::TouchMode::OneByOne);
    setTouchPriority(kTouchPriority);
    setSwallowsTouches(true);
    setVisible(false);
    box->setVisible(false);
}

void ConnectErrorDlgLayer::showDlg() {
    setTouchEnabled(true);
    setVisible(true);
    m_box->setVisible(true);
    m_menu->setEnabled(true);
    // A pop-up still running is dropped first, so two scalings never compete. The box then
    // overshoots and settles, 0 to 1.2, 0.8, 1.1 and 1.0, in 0.42 s.
    m_box->stopAllActions();
    m_box->setScale(0);
    m_box->runAction(engine::Sequence::create({engine::ScaleTo::create(0.25f, 1.2f).get(),
                                               engine::ScaleTo::create(0.1f, 0.8f).get(),
                                               engine::ScaleTo::create(0.05f, 1.1f).get(),
                                               engine::ScaleTo::create(0.02f, 1.0f).get()})
                         .get());
}

void ConnectErrorDlgLayer::closeDlg() {
    // Otherwise a running pop-up would go on scaling the box away from 0.
    m_box->stopAllActions();
    m_box->setScale(0);
    setVisible(false);
    m_box->setVisible(false);
    m_menu->setEnabled(false);
    m_menuTracking = false;
    setTouchEnabled(false);
}

void ConnectErrorDlgLayer::menuTryAgainCallback() {
    // Closing comes first: if the observer's new request failed at once and called showDlg(),
    // closing afterwards would hide that new message.
    closeDlg();
    if (m_pObserver != nullptr) {
        m_pObserver->onTryAgainClick();
    }
}

bool ConnectErrorDlgLayer::onTouchBegan(engine::Touch* touch) {
    if (!isVisible()) {
        return false;
    }
    // Every touch is ours while the dialog shows; only the try-again button may act on it.
    m_menuTracking = m_menu->onTouchBegan(touch);
    return true;
}

void ConnectErrorDlgLayer::onTouchMoved(engine::Touch* touch) {
    if (m_menuTracking) {
        m_menu->onTouchMoved(touch);
    }
}

void ConnectErrorDlgLayer::onTouchEnded(engine::Touch* touch) {
    if (m_menuTracking) {
        // Lowered before forwarding, because the menu may run menuTryAgainCallback() inside this
        // call and the touch is over by then.
        m_menuTracking = false;
        m_menu->onTouchEnded(touch);
    }
}

void ConnectErrorDlgLayer::onTouchCancelled(engine::Touch* touch) {
    if (m_menuTracking) {
        m_menuTracking = false;
        m_menu->onTouchCancelled(touch);
    }
}
