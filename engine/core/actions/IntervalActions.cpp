/*
 * Animates a node's position, scale, rotation, opacity, color or camera angle. create() stores the
 * goal or the change; startWithTarget() must run before update(), since it records the node's
 * current value as the starting point, except for the orbit, which brings its own start angle, and
 * the delay, which changes nothing. update(t) works out the value afresh from that start and the
 * progress t, so calls do not build on each other and a skipped step loses nothing. clone() hands
 * the creation parameters to create() again, so a copy has no target or start value yet.
 */
#include "engine/core/actions/IntervalActions.h"

#include <cmath>

#include "engine/core/Node.h"

namespace engine {

namespace {
// Does not clamp t, so values outside 0 to 1 run past the ends. At t = 1 rounding can leave the
// result slightly off b, which is why the To actions that use it set their end value directly once
// t >= 1.
float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
uint8_t lerpByte(uint8_t a, uint8_t b, float t) {
    // Clamping comes before the cast because a byte wraps: going from 0 to 255 at t = -0.2 gives
    // -51, which would become 205 instead of 0. lround picks the nearest value, so t = 0.5 gives
    // 127.5 and then 128.
    return uint8_t(std::lround(std::clamp(lerp(float(a), float(b), t), 0.0f, 255.0f)));
}
uint8_t addByte(uint8_t a, int16_t delta, float t) {
    // The sum is limited, not the delta: 250 with a delta of 20 reaches 255 at t = 0.25 and stays
    // there up to t = 1, where 270 would otherwise wrap to 14.
    return uint8_t(std::lround(std::clamp(float(a) + float(delta) * t, 0.0f, 255.0f)));
}
}  // namespace

// ---------------------------------------------------------------- move

RefPtr<MoveTo> MoveTo::create(float duration, Vec2 position) {
    return RefPtr<MoveTo>(new MoveTo(duration, position));
}
void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Read here rather than in create(), so the move begins wherever the node is by now. The
    // target is dereferenced and must not be null, although update() tolerates a null m_target.
    m_start = target->position();
}
void MoveTo::update(float t) {
    if (m_target)
        m_target->setPosition(t >= 1 ? m_end
                                     : Vec2(lerp(m_start.x, m_end.x, t), lerp(m_start.y, m_end.y, t)));
}
RefPtr<Action> MoveTo::clone() const {
    return create(m_duration, m_end);
}

RefPtr<MoveBy> MoveBy::create(float duration, Vec2 delta) {
    return RefPtr<MoveBy>(new MoveBy(duration, delta));
}
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->position();
}
void MoveBy::update(float t) {
    // Sets an absolute position, so whatever else moved the node since the last update is
    // overwritten.
    if (m_target)
        m_target->setPosition(m_start + m_delta * t);
}
RefPtr<Action> MoveBy::clone() const {
    return create(m_duration, m_delta);
}
RefPtr<MoveBy> MoveBy::reverse() const {
    // Gives a new, unstarted action with the opposite delta: (30, -10) becomes (-30, 10). It leads
    // back to the old place only if it starts where this one ended.
    return create(m_duration, Vec2(-m_delta.x, -m_delta.y));
}

// ---------------------------------------------------------------- scale

RefPtr<ScaleTo> ScaleTo::create(float duration, float scale) {
    return create(duration, scale, scale);
}
RefPtr<ScaleTo> ScaleTo::create(float duration, float scaleX, float scaleY) {
    return RefPtr<ScaleTo>(new ScaleTo(duration, scaleX, scaleY));
}
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_startX = target->scaleX();
    m_startY = target->scaleY();
}
void ScaleTo::update(float t) {
    if (!m_target)
        return;
    if (t >= 1) {
        m_target->setScaleX(m_endX);
        m_target->setScaleY(m_endY);
        return;
    }
    m_target->setScaleX(lerp(m_startX, m_endX, t));
    m_target->setScaleY(lerp(m_startY, m_endY, t));
}
RefPtr<Action> ScaleTo::clone() const {
    return create(m_duration, m_endX, m_endY);
}

RefPtr<ScaleBy> ScaleBy::create(float duration, float factor) {
    return create(duration, factor, factor);
}
RefPtr<ScaleBy> ScaleBy::create(float duration, float factorX, float factorY) {
    return RefPtr<ScaleBy>(new ScaleBy(duration, factorX, factorY));
}
void ScaleBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_startX = target->scaleX();
    m_startY = target->scaleY();
}
void ScaleBy::update(float t) {
    if (!m_target)
        return;
    // The goal is relative to the scale at start: 2 with a factor of 1.5 passes 2.5 at t = 0.5 and
    // ends at 3. A start scale of 0 stays 0 whatever the factor.
    m_target->setScaleX(lerp(m_startX, m_startX * m_factorX, t));
    m_target->setScaleY(lerp(m_startY, m_startY * m_factorY, t));
}
RefPtr<Action> ScaleBy::clone() const {
    return create(m_duration, m_factorX, m_factorY);
}

// ---------------------------------------------------------------- rotate

RefPtr<RotateTo> RotateTo::create(float duration, float degrees) {
    return RefPtr<RotateTo>(new RotateTo(duration, degrees));
}
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // fmod drops full turns but keeps the sign, so 730 becomes 10 and -450 becomes -90.
    m_start = std::fmod(target->rotation(), 360.0f);
    m_diff = std::fmod(m_end, 360.0f) - m_start;
    // From 10 to 350 the difference is 340; taking off 360 leaves -20, a short turn backwards.
    if (m_diff > 180)
        m_diff -= 360;
    // From 350 to 10 the difference is -340; adding 360 makes it 20. The node then finishes at
    // 370, not 10, because update() does not reduce the result again.
    if (m_diff < -180)
        m_diff += 360;
}
void RotateTo::update(float t) {
    if (m_target)
        m_target->setRotation(m_start + m_diff * t);
}
RefPtr<Action> RotateTo::clone() const {
    return create(m_duration, m_end);
}

RefPtr<RotateBy> RotateBy::create(float duration, float degrees) {
    return RefPtr<RotateBy>(new RotateBy(duration, degrees));
}
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->rotation();
}
void RotateBy::update(float t) {
    if (m_target)
        m_target->setRotation(m_start + m_delta * t);
}
RefPtr<Action> RotateBy::clone() const {
    return create(m_duration, m_delta);
}

// ---------------------------------------------------------------- fade

RefPtr<FadeTo> FadeTo::create(float duration, uint8_t opacity) {
    return RefPtr<FadeTo>(new FadeTo(duration, opacity));
}
void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // FadeIn and FadeOut start here too, so they begin at the current opacity, not at 0 or 255.
    m_start = target->opacity();
}
void FadeTo::update(float t) {
    if (m_target)
        m_target->setOpacity(t >= 1 ? m_end : lerpByte(m_start, m_end, t));
}
RefPtr<Action> FadeTo::clone() const {
    return create(m_duration, m_end);
}

RefPtr<FadeIn> FadeIn::create(float duration) {
    return RefPtr<FadeIn>(new FadeIn(duration));
}
RefPtr<Action> FadeIn::clone() const {
    // Overridden so that the copy is a FadeIn again; the inherited clone() would return a plain
    // FadeTo with the same end value.
    return create(m_duration);
}

RefPtr<FadeOut> FadeOut::create(float duration) {
    return RefPtr<FadeOut>(new FadeOut(duration));
}
RefPtr<Action> FadeOut::clone() const {
    return create(m_duration);
}

// ---------------------------------------------------------------- tint

RefPtr<TintTo> TintTo::create(float duration, uint8_t r, uint8_t g, uint8_t b) {
    return RefPtr<TintTo>(new TintTo(duration, Color3B{r, g, b}));
}
void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->color();
}
void TintTo::update(float t) {
    if (!m_target)
        return;
    if (t >= 1) {
        m_target->setColor(m_end);
        return;
    }
    m_target->setColor(
        {lerpByte(m_start.r, m_end.r, t), lerpByte(m_start.g, m_end.g, t), lerpByte(m_start.b, m_end.b, t)});
}
RefPtr<Action> TintTo::clone() const {
    return create(m_duration, m_end.r, m_end.g, m_end.b);
}

RefPtr<TintBy> TintBy::create(float duration, int16_t dr, int16_t dg, int16_t db) {
    return RefPtr<TintBy>(new TintBy(duration, dr, dg, db));
}
void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->color();
}
void TintBy::update(float t) {
    // Each channel is limited on its own: (250, 100, 0) with 20 added to each ends at (255, 120,
    // 20).
    if (m_target)
        m_target->setColor(
            {addByte(m_start.r, m_dr, t), addByte(m_start.g, m_dg, t), addByte(m_start.b, m_db, t)});
}
RefPtr<Action> TintBy::clone() const {
    return create(m_duration, m_dr, m_dg, m_db);
}

// ---------------------------------------------------------------- delay

RefPtr<DelayTime> DelayTime::create(float duration) {
    return RefPtr<DelayTime>(new DelayTime(duration));
}
RefPtr<Action> DelayTime::clone() const {
    return create(m_duration);
}

// ---------------------------------------------------------------- orbit camera

OrbitCamera::OrbitCamera(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                         float angleX, float deltaAngleX)
    : ActionInterval(duration),
      m_radius(radius),
      m_deltaRadius(deltaRadius),
      m_angleZ(angleZ),
      m_deltaAngleZ(deltaAngleZ),
      m_angleX(angleX),
      m_deltaAngleX(deltaAngleX) {}

RefPtr<OrbitCamera> OrbitCamera::create(float duration, float radius, float deltaRadius, float angleZ,
                                        float deltaAngleZ, float angleX, float deltaAngleX) {
    return RefPtr<OrbitCamera>(
        new OrbitCamera(duration, radius, deltaRadius, angleZ, deltaAngleZ, angleX, deltaAngleX));
}
void OrbitCamera::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Turns the node to the first angle at once, without waiting for an update. Whatever angle the
    // node had before is replaced, not used as the start.
    target->setCameraYRotation(m_angleZ);
}
void OrbitCamera::update(float t) {
    if (m_target)
        m_target->setCameraYRotation(m_angleZ + m_deltaAngleZ * t);
}
RefPtr<Action> OrbitCamera::clone() const {
    // The order has to match create(): all seven arguments are floats, so a swapped pair would
    // still compile.
    return create(m_duration, m_radius, m_deltaRadius, m_angleZ, m_deltaAngleZ, m_angleX, m_deltaAngleX);
}

}  // namespace engine
