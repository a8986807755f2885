/*
 * Follows one touch over the menu's items and activates the one under it on release.
 * onTouchBegan() claims a touch only if it lands on an item; m_tracking then marks the press as
 * running, while m_selected is the highlighted item and is null when the finger is off them all.
 * Moving swaps the highlight; ending, cancelling or leaving the stage resets both.
 */
#include "engine/ui/Menu.h"

namespace engine {

RefPtr<Menu> Menu::create() {
    return RefPtr<Menu>(new Menu());
}

RefPtr<Menu> Menu::create(std::initializer_list<MenuItem*> items) {
    return createWithArray(std::vector<MenuItem*>(items));
}

RefPtr<Menu> Menu::createWithArray(const std::vector<MenuItem*>& items) {
    auto menu = create();
    for (MenuItem* item : items) {
        if (item)
            menu->addChild(item);
    }
    return menu;
}

Menu::Menu() {
    setTouchMode(TouchMode::OneByOne);
    setTouchPriority(kMenuHandlerPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
}

void Menu::setEnabled(bool enabled) {
    m_enabled = enabled;
    // m_tracking is left set: the claimed touch still runs to its end, finds no selected item
    // there and activates nothing.
    if (!enabled && m_selected) {
        m_selected->unselected();
        m_selected = nullptr;
    }
}

bool Menu::isShownOnStage() const {
    for (const Node* node = this; node; node = node->parent()) {
        if (!node->isVisible())
            return false;
    }
    return true;
}

MenuItem* Menu::itemAt(Vec2 menuPoint) const {
    const Children& items = children();
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(it->get());
        if (item && item->isVisible() && item->isEnabled() && item->touchRect().containsPoint(menuPoint))
            return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch) {
    // One press at a time: a second finger is left to others.
    if (m_tracking || !m_enabled || !isShownOnStage())
        return false;
    MenuItem* item = itemAt(convertTouchToNodeSpace(touch));
    if (!item)
        return false;
    m_selected = item;
    m_tracking = true;
    item->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch) {
    if (!m_tracking || !m_enabled)
        return;
    MenuItem* item = itemAt(convertTouchToNodeSpace(touch));
    // Also covers a finger still on no item, where both sides are null. An item is told of a press
    // once, not on every move.
    if (item == m_selected.get())
        return;
    if (m_selected)
        m_selected->unselected();
    m_selected = item;
    if (item)
        item->selected();
}

void Menu::onTouchEnded(Touch*) {
    if (!m_tracking)
        return;
    m_tracking = false;
    RefPtr<Menu> keep(this);
    // The selection is emptied before the item is called, so a callback that disables the menu or
    // takes it off the stage finds nothing left to unselect.
    RefPtr<MenuItem> item = std::move(m_selected);
    m_selected = nullptr;
    // An item taken out of the menu (or a menu switched off) while pressed does nothing on release.
    if (item) {
        // Done ahead of the check, so the highlight goes even when the item is not activated.
        item->unselected();
        if (m_enabled && item->parent() == this)
            item->activate();
    }
}

void Menu::onTouchCancelled(Touch*) {
    m_tracking = false;
    if (m_selected) {
        m_selected->unselected();
        m_selected = nullptr;
    }
}

void Menu::onExit() {
    // The null touch is fine because the handler ignores its argument.
    onTouchCancelled(nullptr);
    Layer::onExit();
}

void Menu::alignItemsVertically(float padding) {
    // Starting at -padding cancels the one gap too many. Three 40-high items with padding 5 total
    // 130, so y starts at 65 and the centres land at 45, 0 and -45.
    float height = -padding;
    for (const auto& child : children())
        height += child->contentSize().height * child->scaleY() + padding;
    float y = height / 2;
    for (const auto& child : children()) {
        float itemHeight = child->contentSize().height * child->scaleY();
        child->setPosition(0, y - itemHeight / 2);
        y -= itemHeight + padding;
    }
}

void Menu::alignItemsHorizontally(float padding) {
    // Works like the column, left to right: widths 60 and 40 with padding 10 total 110, giving
    // centres at -25 and 35.
    float width = -padding;
    for (const auto& child : children())
        width += child->contentSize().width * child->scaleX() + padding;
    float x = -width / 2;
    for (const auto& child : children()) {
        float itemWidth = child->contentSize().width * child->scaleX();
        child->setPosition(x + itemWidth / 2, 0);
        x += itemWidth + padding;
    }
}

}  // namespace engine
