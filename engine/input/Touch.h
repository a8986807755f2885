#pragma once

#include <vector>

#include "engine/core/Geometry.h"

namespace engine {

// One finger on the screen, in design points. `location` has its origin at the bottom-left (the scene's
// space); `locationInView` is the same point with the origin at the top-left and y growing downwards.
struct Touch {
    int id = 0;
    Vec2 location;
    Vec2 previousLocation;
    Vec2 startLocation;
    float designHeight = 0;

    Vec2 locationInView() const { return {location.x, designHeight - location.y}; }
    Vec2 previousLocationInView() const { return {previousLocation.x, designHeight - previousLocation.y}; }
    Vec2 delta() const { return location - previousLocation; }
};

using TouchSet = std::vector<Touch*>;

// Single-touch receiver: began returns true to claim the touch; the claimer alone gets its later events.
class TargetedTouchDelegate {
public:
    virtual ~TargetedTouchDelegate() = default;
    virtual bool onTouchBegan(Touch* touch) = 0;
    virtual void onTouchMoved(Touch*) {}
    virtual void onTouchEnded(Touch*) {}
    virtual void onTouchCancelled(Touch*) {}
};

// Multi-touch receiver: gets every touch that no swallowing targeted handler took, as a set.
class StandardTouchDelegate {
public:
    virtual ~StandardTouchDelegate() = default;
    virtual void onTouchesBegan(const TouchSet&) {}
    virtual void onTouchesMoved(const TouchSet&) {}
    virtual void onTouchesEnded(const TouchSet&) {}
    virtual void onTouchesCancelled(const TouchSet&) {}
};

// Back and menu keys of the device.
class KeypadDelegate {
public:
    virtual ~KeypadDelegate() = default;
    virtual void keyBackClicked() {}
    virtual void keyMenuClicked() {}
};

}  // namespace engine
