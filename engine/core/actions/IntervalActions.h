/*
 * Declares the actions that change a node gradually over a duration. Where an action depends on
 * the node's current value, it keeps two sets of fields: creation parameters, set by the
 * constructor and handed on by clone(), and start values, filled in by startWithTarget() for one
 * run. update(t) combines the two with the progress t. Constructors are protected, so callers go
 * through the static create() functions, which return the new object in a RefPtr.
 */
#pragma once

#include "engine/core/Geometry.h"
#include "engine/core/actions/Action.h"

namespace engine {

// "To" actions go from the target's value at start to a fixed value; "By" actions add a change to it.

class MoveTo : public ActionInterval {
public:
    static RefPtr<MoveTo> create(float duration, Vec2 position);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override;

protected:
    MoveTo(float duration, Vec2 end) : ActionInterval(duration), m_end(end) {}
    // m_start has no useful value before startWithTarget(); m_end stays as constructed.
    Vec2 m_start, m_end;
};

// Moves by an offset from wherever the node stands at start, so starting it again afterwards
// carries the node on by the same offset.
class MoveBy : public ActionInterval {
public:
    static RefPtr<MoveBy> create(float duration, Vec2 delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override;
    // Needs no earlier start, since it uses just the duration and the delta.
    RefPtr<MoveBy> reverse() const;

protected:
    MoveBy(float duration, Vec2 delta) : ActionInterval(duration), m_delta(delta) {}
    Vec2 m_start, m_delta;
};

class ScaleTo : public ActionInterval {
public:
    // Uses one end scale for both axes by forwarding to the overload below.
    static RefPtr<ScaleTo> create(float duration, float scale);
    static RefPtr<ScaleTo> create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override;

protected:
    ScaleTo(float duration, float sx, float sy) : ActionInterval(duration), m_endX(sx), m_endY(sy) {}
    // The start values of 1 are placeholders until startWithTarget() reads the node's own scale.
    float m_startX = 1, m_startY = 1, m_endX, m_endY;
};

// Multiplies the start scale by the factor.
class ScaleBy : public ActionInterval {
public:
    static RefPtr<ScaleBy> create(float duration, float factor);
    static RefPtr<ScaleBy> create(float duration, float factorX, float factorY);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override;

protected:
    ScaleBy(float duration, float fx, float fy) : ActionInterval(duration), m_factorX(fx), m_factorY(fy) {}
    // These are factors, not scales: 1 leaves an axis as it is and 0 shrinks it to nothing.
    float m_startX = 1, m_startY = 1, m_factorX, m_factorY;
};

// Turns the shorter way to the angle (degrees, clockwise).
class RotateTo : public ActionInterval {
public:
    static RefPtr<RotateTo> create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override;

protected:
    RotateTo(float duration, float end) : ActionInterval(duration), m_end(end) {}
    // m_diff is the signed turn in degrees, worked out at start from m_end and the node's
    // rotation; update() reads it instead of m_end.
    float m_start = 0, m_end, m_diff = 0;
};

// Turns by an angle from the rotation at start. The sign picks the direction and whole turns are
// kept, so 360 is a full spin, where RotateTo on a node at 0 would have nothing to do.
class RotateBy : public ActionInterval {
public:
    static RefPtr<RotateBy> create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override;

protected:
    RotateBy(float duration, float delta) : ActionInterval(duration), m_delta(delta) {}
    float m_start = 0, m_delta;
};

class FadeTo : public ActionInterval {
public:
    static RefPtr<FadeTo> create(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override;

protected:
    FadeTo(float duration, uint8_t end) : ActionInterval(duration), m_end(end) {}
    uint8_t m_start = 255, m_end;
};

// A FadeTo with its end fixed at 255. A node already at 255 shows no change, so set the opacity to
// 0 first for a full fade.
class FadeIn : public FadeTo {
public:
    static RefPtr<FadeIn> create(float duration);
    RefPtr<Action> clone() const override;

protected:
    explicit FadeIn(float duration) : FadeTo(duration, 255) {}
};

// A FadeTo with its end fixed at 0. It changes the opacity and nothing else, so the node stays in
// its parent afterwards.
class FadeOut : public FadeTo {
public:
    static RefPtr<FadeOut> create(float duration);
    RefPtr<Action> clone() const override;

protected:
    explicit FadeOut(float duration) : FadeTo(duration, 0) {}
};

class TintTo : public ActionInterval {
public:
    static RefPtr<TintTo> create(float duration, uint8_t r, uint8_t g, uint8_t b);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override;

protected:
    TintTo(float duration, Color3B end) : ActionInterval(duration), m_end(end) {}
    Color3B m_start, m_end;
};

// Adds a signed change per channel to the color at start. Because results are held within 0 to
// 255, the opposite tint may not restore a channel that hit a limit: 250 + 20 gives 255, and 255 -
// 20 gives 235.
class TintBy : public ActionInterval {
public:
    static RefPtr<TintBy> create(float duration, int16_t dr, int16_t dg, int16_t db);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override;

protected:
    TintBy(float duration, int16_t dr, int16_t dg, int16_t db)
        : ActionInterval(duration), m_dr(dr), m_dg(dg), m_db(db) {}
    Color3B m_start;
    // Signed and wider than a byte, because a useful change runs from -255 to 255.
    int16_t m_dr, m_dg, m_db;
};

// Lets its duration pass without touching the node, which makes a gap between other actions.
class DelayTime : public ActionInterval {
public:
    static RefPtr<DelayTime> create(float duration);
    void update(float) override {}
    RefPtr<Action> clone() const override;

protected:
    explicit DelayTime(float duration) : ActionInterval(duration) {}
};

// The camera-orbit effect reduced to what a 2D card flip needs: the node turns about its vertical axis
// from angleZ to angleZ + deltaAngleZ (degrees) and is drawn squeezed horizontally by cos(angle), so 0 -> 90
// turns a card edge-on and 270 -> 360 turns it back face-on. Radius and the X angle do not change a 2D
// projection and are kept only for the call's shape.
class OrbitCamera : public ActionInterval {
public:
    static RefPtr<OrbitCamera> create(float duration, float radius, float deltaRadius, float angleZ,
                                      float deltaAngleZ, float angleX, float deltaAngleX);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> clone() const override;

protected:
    OrbitCamera(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                float angleX, float deltaAngleX);
    // update() reads just m_angleZ and m_deltaAngleZ; the others are stored so that clone() can
    // pass them on.
    float m_radius, m_deltaRadius, m_angleZ, m_deltaAngleZ, m_angleX, m_deltaAngleX;
};

}  // namespace engine
