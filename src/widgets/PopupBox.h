#pragma once

#include <functional>

#include "engine/core/Layer.h"
#include "engine/core/Ref.h"

class LayerDialog;

// A modal box that pops in and out: a full-screen layer holding a LayerDialog with the box's content.
// It is built hidden; show() makes it visible at scale 0 and grows it to 1.1 in 0.15 s, then settles to
// 1.0 in 0.1 s; dismiss() grows to 1.1 in 0.1 s, shrinks to 0 in 0.15 s and leaves its parent.
class PopupBox : public engine::Layer {
public:
    static constexpr float kPopScale = 1.1f;

    virtual void show();
    virtual void dismiss();

    LayerDialog* dialog() const { return m_dialog; }
    bool isDismissing() const { return m_dismissing; }

    // The pop-in and pop-out motions, for other nodes that appear the same way.
    static void popIn(engine::Node& node);
    static void popOut(engine::Node& node, std::function<void()> then);

protected:
    PopupBox();
    // Creates the dialog and hides the box; subclasses call it first from their own set-up.
    bool init();

private:
    LayerDialog* m_dialog = nullptr;
    bool m_dismissing = false;
};
