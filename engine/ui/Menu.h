#pragma once

#include <initializer_list>
#include <vector>

#include "engine/core/Layer.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/ui/MenuItem.h"

namespace engine {

// Holds menu items and presses them by touch. It takes single touches at the menu priority (-128) and
// swallows those that land on one of its items; the press follows the finger from item to item and
// activates the item under it on release. A hidden (or hidden-parent) or disabled menu claims nothing.
// Like any layer it sits at the origin, so items placed in it use design coordinates.
class Menu : public Layer {
public:
    static RefPtr<Menu> create();
    static RefPtr<Menu> create(std::initializer_list<MenuItem*> items);
    static RefPtr<Menu> createWithArray(const std::vector<MenuItem*>& items);

    void addItem(MenuItem* item, int zOrder = 0, int tag = Node::kInvalidTag) { addChild(item, zOrder, tag); }

    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    // Dialogs above ordinary menus move their own menu ahead (a lower number) with this.
    void setHandlerPriority(int priority) { setTouchPriority(priority); }
    int handlerPriority() const { return touchPriority(); }

    // Lays the items out in a centred column / row around the menu's origin.
    void alignItemsVertically(float padding = 5);
    void alignItemsHorizontally(float padding = 5);

    // The item currently pressed, if any.
    MenuItem* selectedItem() const { return m_selected.get(); }
    // The enabled, visible item under a point of the menu's space (topmost first), or nullptr.
    MenuItem* itemAt(Vec2 menuPoint) const;

    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;
    void onExit() override;

protected:
    Menu();

private:
    bool isShownOnStage() const;
    RefPtr<MenuItem> m_selected;
    bool m_enabled = true;
    bool m_tracking = false;
};

}  // namespace engine
