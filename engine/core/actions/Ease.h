#pragma once

#include "engine/core/actions/Action.h"

namespace engine {

// Easing curves: map linear progress t in [0, 1] to eased progress (f(0) = 0, f(1) = 1).
namespace easing {
float bounceOut(float t);
float bounceIn(float t);
float bounceInOut(float t);
float backIn(float t);
float backOut(float t);
float sineIn(float t);
float sineOut(float t);
float sineInOut(float t);
}  // namespace easing

// Wraps an interval action and feeds it eased progress. `curve` is a plain function so that easing
// costs no allocation; `rate` is handed to rate-based curves (EaseIn/EaseOut) and ignored otherwise.
class EaseAction : public ActionInterval {
public:
    using Curve = float (*)(float t, float rate);
    static RefPtr<EaseAction> create(ActionInterval* inner, Curve curve, float rate = 0);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    RefPtr<Action> clone() const override;
    ActionInterval* inner() const { return m_inner.get(); }

protected:
    EaseAction(ActionInterval* inner, Curve curve, float rate);
    RefPtr<ActionInterval> m_inner;
    Curve m_curve;
    float m_rate;
};

// Named wrappers for the curves the game uses.
struct EaseIn {
    static RefPtr<EaseAction> create(ActionInterval* inner, float rate);
};
struct EaseOut {
    static RefPtr<EaseAction> create(ActionInterval* inner, float rate);
};
struct EaseInOut {
    static RefPtr<EaseAction> create(ActionInterval* inner, float rate);
};
struct EaseBounceIn {
    static RefPtr<EaseAction> create(ActionInterval* inner);
};
struct EaseBounceOut {
    static RefPtr<EaseAction> create(ActionInterval* inner);
};
struct EaseBounceInOut {
    static RefPtr<EaseAction> create(ActionInterval* inner);
};
struct EaseBackIn {
    static RefPtr<EaseAction> create(ActionInterval* inner);
};
struct EaseBackOut {
    static RefPtr<EaseAction> create(ActionInterval* inner);
};
struct EaseSineInOut {
    static RefPtr<EaseAction> create(ActionInterval* inner);
};

}  // namespace engine
