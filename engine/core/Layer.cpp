/*
 * Keeps a full-screen layer's entries in the touch and keypad dispatchers in step with its
 * settings and its time on the stage. Off the stage the setters only store their values; onEnter
 * reads them and registers, and onExit takes the entries out again. On the stage a changed touch
 * setting goes through refreshTouchRegistration, which removes the old entry before adding a new
 * one. Two flags record which entries are in place, so neither path registers twice.
 */
#include "engine/core/Layer.h"

#include "engine/core/Director.h"
#include "engine/input/TouchDispatcher.h"

namespace engine {

RefPtr<Layer> Layer::create() {
    return RefPtr<Layer>(new Layer());
}

Layer::Layer() {
    // Position places the lower-left corner, while scaling and rotation still work about the
    // centre: with a 960x640 design size the pivot is (480, 320). The size is read once, here.
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Director::getInstance()->getWinSize());
}

Layer::~Layer() {
    // A layer destroyed while still registered (never left the stage properly) must not stay behind.
    Director* director = Director::getInstance();
    director->touchDispatcher().removeDelegate(static_cast<TargetedTouchDelegate*>(this));
    director->touchDispatcher().removeDelegate(static_cast<StandardTouchDelegate*>(this));
    director->keypadDispatcher().removeDelegate(this);
}

void Layer::registerWithTouchDispatcher() {
    TouchDispatcher& dispatcher = Director::getInstance()->touchDispatcher();
    if (m_touchMode == TouchMode::OneByOne)
        dispatcher.addTargetedDelegate(this, m_touchPriority, m_swallowsTouches, this);
    else
        dispatcher.addStandardDelegate(this, m_touchPriority, this);
}

void Layer::unregisterFromTouchDispatcher() {
    TouchDispatcher& dispatcher = Director::getInstance()->touchDispatcher();
    // Both forms are removed whatever the current mode, because setTouchMode has already stored
    // the new mode by the time the old entry has to go.
    dispatcher.removeDelegate(static_cast<TargetedTouchDelegate*>(this));
    dispatcher.removeDelegate(static_cast<StandardTouchDelegate*>(this));
    m_touchRegistered = false;
}

void Layer::refreshTouchRegistration() {
    if (!isRunning())
        return;
    if (m_touchRegistered)
        unregisterFromTouchDispatcher();
    if (m_touchEnabled) {
        // The flag is set here and in onEnter, not in the virtual call, so an override only has to
        // add the delegate.
        registerWithTouchDispatcher();
        m_touchRegistered = true;
    }
}

void Layer::setTouchEnabled(bool enabled) {
    if (m_touchEnabled == enabled)
        return;
    m_touchEnabled = enabled;
    refreshTouchRegistration();
}

void Layer::setTouchMode(TouchMode mode) {
    if (m_touchMode == mode)
        return;
    m_touchMode = mode;
    refreshTouchRegistration();
}

void Layer::setTouchPriority(int priority) {
    if (m_touchPriority == priority)
        return;
    m_touchPriority = priority;
    refreshTouchRegistration();
}

void Layer::setSwallowsTouches(bool swallows) {
    if (m_swallowsTouches == swallows)
        return;
    m_swallowsTouches = swallows;
    refreshTouchRegistration();
}

void Layer::setKeypadEnabled(bool enabled) {
    if (m_keypadEnabled == enabled)
        return;
    m_keypadEnabled = enabled;
    if (!isRunning())
        return;
    KeypadDispatcher& keypad = Director::getInstance()->keypadDispatcher();
    // No remove-and-add is needed as for touches: a keypad entry carries no mode or priority that
    // could change.
    if (enabled) {
        keypad.addDelegate(this, this);
        m_keypadRegistered = true;
    } else if (m_keypadRegistered) {
        keypad.removeDelegate(this);
        m_keypadRegistered = false;
    }
}

void Layer::onEnter() {
    // Registered before the children, so that children (drawn above) come first at equal priority.
    if (m_touchEnabled && !m_touchRegistered) {
        registerWithTouchDispatcher();
        m_touchRegistered = true;
    }
    if (m_keypadEnabled && !m_keypadRegistered) {
        Director::getInstance()->keypadDispatcher().addDelegate(this, this);
        m_keypadRegistered = true;
    }
    Node::onEnter();
}

void Layer::onExit() {
    if (m_touchRegistered)
        unregisterFromTouchDispatcher();
    if (m_keypadRegistered) {
        Director::getInstance()->keypadDispatcher().removeDelegate(this);
        m_keypadRegistered = false;
    }
    Node::onExit();
}

}  // namespace engine
