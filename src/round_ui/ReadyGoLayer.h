#pragma once

#include "engine/core/Layer.h"
#include "engine/core/Ref.h"

namespace engine {
class LayerColor;
class Menu;
}  // namespace engine

// The countdown before play: the screen darkens, "3", "2", "1", "GO" in big type, then
// "GAME_START" (which starts the clock) and the overlay leaves. It takes every touch meanwhile.
class ReadyGoLayer : public engine::Layer {
public:
    static constexpr int kTouchPriority = -129;
    static constexpr float kStartSeconds = 7.3f;

    static engine::RefPtr<ReadyGoLayer> create();
    ReadyGoLayer();

    void onGameStart(float dismissAfter);
    void dismiss();

    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchMoved(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;
    void onTouchCancelled(engine::Touch* touch) override;

    engine::LayerColor* shade() const { return m_shade; }

private:
    engine::LayerColor* m_shade = nullptr;
    engine::Menu* m_menu = nullptr;
    bool m_menu_tracking = false;
};
