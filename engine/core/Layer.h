#pragma once

#include "engine/core/Node.h"
#include "engine/input/Touch.h"

namespace engine {

enum class TouchMode { AllAtOnce, OneByOne };

// A full-screen node that can receive touches and the back key. With touch enabled it registers with the
// director's touch dispatcher when it enters the stage and unregisters when it leaves. Override
// registerWithTouchDispatcher to choose the priority/swallowing (or set them with the setters).
class Layer : public Node, public TargetedTouchDelegate, public StandardTouchDelegate, public KeypadDelegate {
public:
    static RefPtr<Layer> create();
    Layer();
    ~Layer() override;

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return m_touchEnabled; }
    // OneByOne = targeted handler; AllAtOnce (default) = standard multi-touch handler.
    void setTouchMode(TouchMode mode);
    TouchMode touchMode() const { return m_touchMode; }
    void setTouchPriority(int priority);
    int touchPriority() const { return m_touchPriority; }
    void setSwallowsTouches(bool swallows);
    bool swallowsTouches() const { return m_swallowsTouches; }

    // Back/menu key delivery while on the stage.
    void setKeypadEnabled(bool enabled);
    bool isKeypadEnabled() const { return m_keypadEnabled; }

    void onEnter() override;
    void onExit() override;

    // Registers this layer according to its touch mode, priority and swallowing.
    virtual void registerWithTouchDispatcher();
    void unregisterFromTouchDispatcher();

    // Default handlers: targeted began claims nothing.
    bool onTouchBegan(Touch*) override { return false; }

private:
    void refreshTouchRegistration();
    bool m_touchEnabled = false;
    TouchMode m_touchMode = TouchMode::AllAtOnce;
    int m_touchPriority = 0;
    bool m_swallowsTouches = true;
    bool m_keypadEnabled = false;
    bool m_touchRegistered = false;
    bool m_keypadRegistered = false;
};

}  // namespace engine
