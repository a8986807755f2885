/*
 * Reshapes the progress of an interval action over time. EaseAction takes its duration from the
 * inner action, bends each t through a curve and passes the result to the inner update, so the
 * inner action's own clock is not used. The easing functions are pure; small adapters give them
 * the (t, rate) form a curve is called with, and the factories at the end pair each adapter with
 * EaseAction::create.
 */
#include "engine/core/actions/Ease.h"

#include <cmath>

namespace engine {

namespace easing {

// Four parabolas joined where they reach 1, with low points at 0.75, 0.9375 and 0.984375 after the
// first. At t = 0.5 the second applies: 7.5625 * (0.5 - 0.5455)^2 + 0.75 is about 0.766.
float bounceOut(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1 / d)
        return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

float bounceIn(float t) {
    return 1 - bounceOut(1 - t);
}

// Each half is squeezed into half the time and half the range; both give 0.5 at the middle, so
// there is no jump.
float bounceInOut(float t) {
    return t < 0.5f ? (1 - bounceOut(1 - 2 * t)) / 2 : (1 + bounceOut(2 * t - 1)) / 2;
}

namespace {
constexpr float kBackOvershoot = 1.70158f;
constexpr float kPi = 3.14159265358979323846f;
}  // namespace

// Negative until t reaches about 0.63, for example about -0.088 at t = 0.5, so the motion first
// pulls back.
float backIn(float t) {
    return t * t * ((kBackOvershoot + 1) * t - kBackOvershoot);
}

// backIn turned around, 1 - backIn(1 - t): it passes 1 and then settles back, with about 1.088 at
// t = 0.5.
float backOut(float t) {
    t -= 1;
    return t * t * ((kBackOvershoot + 1) * t + kBackOvershoot) + 1;
}

float sineIn(float t) {
    return 1 - std::cos(t * kPi / 2);
}

float sineOut(float t) {
    return std::sin(t * kPi / 2);
}

float sineInOut(float t) {
    return -(std::cos(kPi * t) - 1) / 2;
}

}  // namespace easing

RefPtr<EaseAction> EaseAction::create(ActionInterval* inner, Curve curve, float rate) {
    return RefPtr<EaseAction>(new EaseAction(inner, curve, rate));
}

// A null inner action gives a zero-length action whose update does nothing.
EaseAction::EaseAction(ActionInterval* inner, Curve curve, float rate)
    : ActionInterval(inner ? inner->duration() : 0), m_inner(inner), m_curve(curve), m_rate(rate) {}

void EaseAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (m_inner)
        m_inner->startWithTarget(target);
}

void EaseAction::stop() {
    if (m_inner)
        m_inner->stop();
    ActionInterval::stop();
}

void EaseAction::update(float t) {
    if (!m_inner)
        return;
    // The ends are exact whatever the curve's rounding.
    const float eased = t <= 0 ? 0.0f : t >= 1 ? 1.0f : (m_curve ? m_curve(t, m_rate) : t);
    // The value is not clamped, so with the back curves the inner action must cope with progress
    // below 0 or above 1. A null curve passes t through unchanged.
    m_inner->update(eased);
}

RefPtr<Action> EaseAction::clone() const {
    RefPtr<Action> inner = m_inner ? m_inner->clone() : nullptr;
    return create(static_cast<ActionInterval*>(inner.get()), m_curve, m_rate);
}

namespace {
// With rate 2, t = 0.5 gives 0.25 here and about 0.71 in rateOut; rate 1 is linear in both.
float rateIn(float t, float rate) {
    return std::pow(t, rate);
}
float rateOut(float t, float rate) {
    return std::pow(t, 1 / rate);
}
// With rate 2, t = 0.25 gives 0.125 and t = 0.75 gives 0.875; the halves meet at 0.5.
float rateInOut(float t, float rate) {
    t *= 2;
    return t < 1 ? 0.5f * std::pow(t, rate) : 1 - 0.5f * std::pow(2 - t, rate);
}
float bounceInCurve(float t, float) {
    return easing::bounceIn(t);
}
float bounceOutCurve(float t, float) {
    return easing::bounceOut(t);
}
float bounceInOutCurve(float t, float) {
    return easing::bounceInOut(t);
}
float backInCurve(float t, float) {
    return easing::backIn(t);
}
float backOutCurve(float t, float) {
    return easing::backOut(t);
}
float sineInOutCurve(float t, float) {
    return easing::sineInOut(t);
}
}  // namespace

RefPtr<EaseAction> EaseIn::create(ActionInterval* inner, float rate) {
    return EaseAction::create(inner, rateIn, rate);
}
RefPtr<EaseAction> EaseOut::create(ActionInterval* inner, float rate) {
    return EaseAction::create(inner, rateOut, rate);
}
RefPtr<EaseAction> EaseInOut::create(ActionInterval* inner, float rate) {
    return EaseAction::create(inner, rateInOut, rate);
}
// From here on the factories pass no rate, because their curves ignore it.
RefPtr<EaseAction> EaseBounceIn::create(ActionInterval* inner) {
    return EaseAction::create(inner, bounceInCurve);
}
RefPtr<EaseAction> EaseBounceOut::create(ActionInterval* inner) {
    return EaseAction::create(inner, bounceOutCurve);
}
RefPtr<EaseAction> EaseBounceInOut::create(ActionInterval* inner) {
    return EaseAction::create(inner, bounceInOutCurve);
}
RefPtr<EaseAction> EaseBackIn::create(ActionInterval* inner) {
    return EaseAction::create(inner, backInCurve);
}
RefPtr<EaseAction> EaseBackOut::create(ActionInterval* inner) {
    return EaseAction::create(inner, backOutCurve);
}
RefPtr<EaseAction> EaseSineInOut::create(ActionInterval* inner) {
    return EaseAction::create(inner, sineInOutCurve);
}

}  // namespace engine
