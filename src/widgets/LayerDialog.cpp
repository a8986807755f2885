#include "widgets/LayerDialog.h"

#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"

engine::RefPtr<LayerDialog> LayerDialog::create() {
    return createDialog<LayerDialog>();
}

LayerDialog::LayerDialog() {
    setTouchMode(engine::TouchMode::OneByOne);
    setTouchPriority(kTouchPriority);
    setSwallowsTouches(true);
}

bool LayerDialog::init() {
    auto menu = engine::Menu::create();
    menu->setPosition(0, 0);
    // The menu keeps the ordinary menu priority: the dialog, one step ahead, swallows every touch and
    // feeds the menu itself, so a second dialog on top silences this one's buttons as well.
    addChild(menu.get(), kMenuZOrder);
    m_menu = menu.get();
    setTouchEnabled(true);
    return true;
}

void LayerDialog::addMenuItem(engine::MenuItem* item) {
    m_menu->addItem(item);
}

void LayerDialog::dismiss() {
    removeFromParentAndCleanup(false);
}

void LayerDialog::registerWithTouchDispatcher() {
    m_menuTracking = false;
    engine::Layer::registerWithTouchDispatcher();
}

bool LayerDialog::onTouchBegan(engine::Touch* touch) {
    m_menuTracking = m_menu->onTouchBegan(touch);
    return true;
}

void LayerDialog::onTouchMoved(engine::Touch* touch) {
    if (m_menuTracking) {
        m_menu->onTouchMoved(touch);
    }
}

void LayerDialog::onTouchEnded(engine::Touch* touch) {
    if (m_menuTracking) {
        m_menuTracking = false;
        m_menu->onTouchEnded(touch);
    }
}

void LayerDialog::onTouchCancelled(engine::Touch* touch) {
    if (m_menuTracking) {
        m_menuTracking = false;
        m_menu->onTouchCancelled(touch);
    }
}
