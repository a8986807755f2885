#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/Node.h"

namespace engine {

class Label;

// Something a Menu can press. The menu calls selected() when a finger lands on it, unselected() when
// the finger leaves or lifts, and activate() when it lifts inside. A disabled item ignores all three.
class MenuItem : public Node {
public:
    using Callback = std::function<void(MenuItem*)>;

    static RefPtr<MenuItem> create(Callback callback = {});

    virtual void selected();
    virtual void unselected();
    // Runs the callback (when enabled). The item may be removed by its own callback.
    virtual void activate();
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    bool isSelected() const { return m_selected; }
    void setCallback(Callback callback) { m_callback = std::move(callback); }

    // Where the item can be touched, in its parent's (the menu's) space.
    virtual Rect touchRect() const { return boundingBox(); }

protected:
    MenuItem();

private:
    Callback m_callback;
    bool m_enabled = true;
    bool m_selected = false;
};

// An item of up to three pictures (any nodes, usually sprites): normal, selected and disabled. It shows
// one at a time; without a selected or disabled picture it shows the normal one instead. The item's
// opacity and colour cascade onto the pictures, so a fading button fades as a whole.
class MenuItemSprite : public MenuItem {
public:
    static RefPtr<MenuItemSprite> create(Node* normal, Node* selected, Node* disabled = nullptr,
                                         Callback callback = {});
    static RefPtr<MenuItemSprite> create(Node* normal, Node* selected, Callback callback) {
        return create(normal, selected, nullptr, std::move(callback));
    }

    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* normalImage() const { return m_normal; }
    Node* selectedImage() const { return m_selectedImage; }
    Node* disabledImage() const { return m_disabled; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    MenuItemSprite() = default;
    void updateImagesVisibility();

private:
    void replaceImage(Node*& slot, Node* image);
    Node* m_normal = nullptr;  // children of the item (owned through the child list)
    Node* m_selectedImage = nullptr;
    Node* m_disabled = nullptr;
};

// MenuItemSprite from picture files.
class MenuItemImage : public MenuItemSprite {
public:
    static RefPtr<MenuItemImage> create(const std::string& normalFile, const std::string& selectedFile,
                                        const std::string& disabledFile = "", Callback callback = {});
    static RefPtr<MenuItemImage> create(const std::string& normalFile, const std::string& selectedFile,
                                        Callback callback) {
        return create(normalFile, selectedFile, "", std::move(callback));
    }

private:
    MenuItemImage() = default;
};

// An item showing a label (any node); it grows a little while pressed and greys out when disabled.
class MenuItemLabel : public MenuItem {
public:
    static constexpr float kPressedScale = 1.2f;

    static RefPtr<MenuItemLabel> create(Node* label, Callback callback = {});

    Node* label() const { return m_label; }
    void setLabel(Node* label);
    void setDisabledColor(Color3B color) { m_disabledColor = color; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    MenuItemLabel() = default;

private:
    Node* m_label = nullptr;  // child
    float m_originalScale = 1;
    Color3B m_colorBackup;
    Color3B m_disabledColor{126, 126, 126};
};

// A label item in the system font.
class MenuItemFont : public MenuItemLabel {
public:
    static constexpr float kDefaultFontSize = 32;
    static RefPtr<MenuItemFont> create(const std::string& text, Callback callback = {},
                                       const std::string& fontName = "Arial",
                                       float fontSize = kDefaultFontSize);

private:
    MenuItemFont() = default;
};

// Several items of which one shows; each activation moves to the next (wrapping), then calls back.
class MenuItemToggle : public MenuItem {
public:
    static RefPtr<MenuItemToggle> create(Callback callback, std::initializer_list<MenuItem*> items);
    static RefPtr<MenuItemToggle> create(Callback callback, const std::vector<MenuItem*>& items);

    void addSubItem(MenuItem* item);
    const std::vector<RefPtr<MenuItem>>& subItems() const { return m_items; }
    // Out-of-range indices are ignored.
    void setSelectedIndex(size_t index);
    size_t selectedIndex() const { return m_index; }
    MenuItem* selectedItem() const;

    void selected() override;
    void unselected() override;
    void activate() override;
    void setEnabled(bool enabled) override;

private:
    MenuItemToggle() = default;
    std::vector<RefPtr<MenuItem>> m_items;
    size_t m_index = 0;
};

}  // namespace engine
