/*
 * Implements pressable items and how they show their state. The base class keeps the enabled and
 * pressed flags and the callback; on a release over an item, Menu calls unselected() and then
 * activate(). The variants add feedback by switching images, by scaling and recolouring a label,
 * or by passing the press on to a toggle's current sub-item. Their overrides test isSelected() or
 * isEnabled() before or after the base call on purpose, since that call changes the flags.
 */
#include "engine/ui/MenuItem.h"

#include "engine/ui/Label.h"
#include "engine/ui/Sprite.h"

namespace engine {

// --- MenuItem ---

RefPtr<MenuItem> MenuItem::create(Callback callback) {
    RefPtr<MenuItem> item(new MenuItem());
    item->setCallback(std::move(callback));
    return item;
}

MenuItem::MenuItem() {
    setAnchorPoint({0.5f, 0.5f});
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
}

void MenuItem::selected() {
    // A disabled item ignores the press, so overrides check isSelected() after this call to learn
    // whether it took.
    if (m_enabled)
        m_selected = true;
}

void MenuItem::unselected() {
    m_selected = false;
}

void MenuItem::activate() {
    if (!m_enabled || !m_callback)
        return;
    // The callback may remove this item (and its menu); keep both alive until it returns.
    RefPtr<MenuItem> keep(this);
    // Calling a copy lets the callback replace the item's own callback without destroying the
    // function that is running.
    Callback callback = m_callback;
    callback(this);
}

void MenuItem::setEnabled(bool enabled) {
    m_enabled = enabled;
    if (!enabled)
        m_selected = false;
}

// --- MenuItemSprite ---

RefPtr<MenuItemSprite> MenuItemSprite::create(Node* normal, Node* selected, Node* disabled,
                                              Callback callback) {
    RefPtr<MenuItemSprite> item(new MenuItemSprite());
    item->setCallback(std::move(callback));
    item->setNormalImage(normal);
    item->setSelectedImage(selected);
    item->setDisabledImage(disabled);
    return item;
}

void MenuItemSprite::replaceImage(Node*& slot, Node* image) {
    // Removing and re-adding the same image could drop its last reference in between.
    if (slot == image)
        return;
    // The slot is a plain pointer to a child, so the old image has to leave the child list before
    // the slot is overwritten.
    if (slot)
        removeChild(slot, true);
    slot = image;
    if (image) {
        image->setAnchorPoint({0, 0});
        image->setPosition(0, 0);
        addChild(image);
    }
    updateImagesVisibility();
}

void MenuItemSprite::setNormalImage(Node* image) {
    replaceImage(m_normal, image);
    // Only the normal image sets the item's size; the others share its lower-left corner whatever
    // their own size.
    if (m_normal)
        setContentSize(m_normal->contentSize());
}

void MenuItemSprite::setSelectedImage(Node* image) {
    replaceImage(m_selectedImage, image);
}

void MenuItemSprite::setDisabledImage(Node* image) {
    replaceImage(m_disabled, image);
}

void MenuItemSprite::updateImagesVisibility() {
    // The normal image is the fallback: a disabled or pressed item without an image for that state
    // keeps showing it.
    Node* shown = m_normal;
    if (!isEnabled() && m_disabled)
        shown = m_disabled;
    else if (isEnabled() && isSelected() && m_selectedImage)
        shown = m_selectedImage;
    for (Node* image : {m_normal, m_selectedImage, m_disabled}) {
        if (image)
            image->setVisible(image == shown);
    }
}

void MenuItemSprite::selected() {
    // The flag has to change first, because the visibility update reads it.
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

// --- MenuItemImage ---

RefPtr<MenuItemImage> MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                            const std::string& disabledFile, Callback callback) {
    RefPtr<MenuItemImage> item(new MenuItemImage());
    item->setCallback(std::move(callback));
    // The sprite's RefPtr is a temporary that ends with this statement; after that the child list
    // holds the sprite.
    item->setNormalImage(Sprite::create(normalFile).get());
    if (!selectedFile.empty())
        item->setSelectedImage(Sprite::create(selectedFile).get());
    if (!disabledFile.empty())
        item->setDisabledImage(Sprite::create(disabledFile).get());
    return item;
}

// --- MenuItemLabel ---

RefPtr<MenuItemLabel> MenuItemLabel::create(Node* label, Callback callback) {
    RefPtr<MenuItemLabel> item(new MenuItemLabel());
    item->setCallback(std::move(callback));
    item->setLabel(label);
    return item;
}

void MenuItemLabel::setLabel(Node* label) {
    if (m_label)
        removeChild(m_label, true);
    m_label = label;
    if (label) {
        label->setAnchorPoint({0, 0});
        label->setPosition(0, 0);
        addChild(label);
        // The size is copied from the label at this moment, and its colour is saved for
        // setEnabled() to restore.
        setContentSize(label->contentSize());
        m_colorBackup = label->color();
    }
}

void MenuItemLabel::selected() {
    if (!isEnabled())
        return;
    // A repeated selected() must not save the scale again: it would record the enlarged value as
    // the original, and the label would grow with each call.
    if (!isSelected())
        m_originalScale = scale();
    MenuItem::selected();
    setScale(m_originalScale * kPressedScale);
}

void MenuItemLabel::unselected() {
    // Tested before the base call clears the flag. Afterwards it would be false and the label
    // would stay enlarged; an item that was not pressed keeps its scale.
    if (isSelected())
        setScale(m_originalScale);
    MenuItem::unselected();
}

void MenuItemLabel::setEnabled(bool enabled) {
    // Acts only on a real change of state. Disabling twice would otherwise save the disabled
    // colour as the one to restore.
    if (isEnabled() != enabled && m_label) {
        if (!enabled)
            m_colorBackup = m_label->color();
        m_label->setColor(enabled ? m_colorBackup : m_disabledColor);
    }
    // Must precede the base call, which clears the pressed flag and would leave unselected() with
    // no scale to restore.
    if (!enabled && isSelected())
        unselected();
    MenuItem::setEnabled(enabled);
}

// --- MenuItemFont ---

RefPtr<MenuItemFont> MenuItemFont::create(const std::string& text, Callback callback,
                                          const std::string& fontName, float fontSize) {
    RefPtr<MenuItemFont> item(new MenuItemFont());
    item->setCallback(std::move(callback));
    item->setLabel(Label::create(text, fontName, fontSize).get());
    return item;
}

// --- MenuItemToggle ---

RefPtr<MenuItemToggle> MenuItemToggle::create(Callback callback, std::initializer_list<MenuItem*> items) {
    return create(std::move(callback), std::vector<MenuItem*>(items));
}

RefPtr<MenuItemToggle> MenuItemToggle::create(Callback callback, const std::vector<MenuItem*>& items) {
    RefPtr<MenuItemToggle> toggle(new MenuItemToggle());
    toggle->setCallback(std::move(callback));
    for (MenuItem* item : items)
        toggle->addSubItem(item);
    toggle->setSelectedIndex(0);
    return toggle;
}

void MenuItemToggle::addSubItem(MenuItem* item) {
    if (!item)
        return;
    // m_items keeps a reference to each sub-item, since only the current one is a child of the
    // toggle.
    m_items.emplace_back(item);
    if (m_items.size() == 1)
        setSelectedIndex(0);
}

MenuItem* MenuItemToggle::selectedItem() const {
    return m_index < m_items.size() ? m_items[m_index].get() : nullptr;
}

void MenuItemToggle::setSelectedIndex(size_t index) {
    // An index out of range, or any index on an empty toggle, changes nothing.
    if (index >= m_items.size())
        return;
    // The parent test matters for the first sub-item, which is already current by index but not
    // yet a child. Removal does not destroy an item, as m_items still holds it.
    if (MenuItem* current = selectedItem(); current && current->parent() == this)
        removeChild(current, false);
    m_index = index;
    MenuItem* item = m_items[index].get();
    item->setAnchorPoint({0, 0});
    item->setPosition(0, 0);
    addChild(item);
    setContentSize(item->contentSize());
}

void MenuItemToggle::selected() {
    MenuItem::selected();
    // Checked after the base call, so a disabled toggle does not pass the press on.
    if (MenuItem* item = selectedItem(); item && isSelected())
        item->selected();
}

void MenuItemToggle::unselected() {
    MenuItem::unselected();
    if (MenuItem* item = selectedItem())
        item->unselected();
}

void MenuItemToggle::activate() {
    if (!isEnabled() || m_items.empty())
        return;
    RefPtr<MenuItemToggle> keep(this);
    // Has to come before the index moves: selectedItem() would then be the next item, and the old
    // one would come back later still highlighted.
    if (MenuItem* item = selectedItem())
        item->unselected();
    // Wraps round, so three items go 0, 1, 2, 0. The step comes before the callback, which
    // therefore sees the new state.
    setSelectedIndex((m_index + 1) % m_items.size());
    // Runs the toggle's callback; the sub-items' own callbacks are not called from here.
    MenuItem::activate();
}

void MenuItemToggle::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    // Covers the sub-items that are not shown too, so each is in the right state when its turn
    // comes.
    for (auto& item : m_items)
        item->setEnabled(enabled);
}

}  // namespace engine
