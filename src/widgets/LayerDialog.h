#pragma once

#include "engine/core/Layer.h"
#include "engine/core/Ref.h"

namespace engine {
class Menu;
class MenuItem;
}  // namespace engine

// The base of every modal box: once on the stage it takes every touch ahead of ordinary menus
// (priority -129, swallowed) and hands them to its own menu only, so everything under it is dead.
// Content goes in as children; buttons go in through addMenuItem().
class LayerDialog : public engine::Layer {
public:
    static constexpr int kTouchPriority = -129;
    static constexpr int kMenuZOrder = 100;

    static engine::RefPtr<LayerDialog> create();
    LayerDialog();

    void addMenuItem(engine::MenuItem* item);
    // Kept for the callers that show a dialog explicitly; being on the stage is what shows it.
    virtual void show() {}
    // Leaves the parent; running actions are left alone.
    virtual void dismiss();

    engine::Menu* menu() const { return m_menu; }

    void registerWithTouchDispatcher() override;
    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchMoved(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;
    void onTouchCancelled(engine::Touch* touch) override;

protected:
    // Subclasses build their content here after the menu exists; called once by create().
    virtual bool init();

    template <typename T, typename... Args>
    static engine::RefPtr<T> createDialog(Args&&... args) {
        auto dialog = engine::makeRef<T>(std::forward<Args>(args)...);
        // Through the base, so that subclasses may keep their init() protected.
        if (!static_cast<LayerDialog*>(dialog.get())->init()) {
            return nullptr;
        }
        return dialog;
    }

private:
    engine::Menu* m_menu = nullptr;
    // Whether the menu claimed the touch now in progress; only then it gets the rest of it.
    bool m_menuTracking = false;
};
