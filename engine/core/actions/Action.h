#pragma once

#include "engine/core/Ref.h"

namespace engine {

class Node;

// Something that changes a node over time. The ActionManager calls step(dt) every frame until isDone();
// composite actions drive their parts through startWithTarget/update/stop directly.
class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    virtual void startWithTarget(Node* target);
    // Called once when the action ends or is stopped; the target is forgotten afterwards.
    virtual void stop();
    virtual bool isDone() const = 0;
    virtual void step(float dt) = 0;
    // Applies progress `t` in [0, 1] (instant actions: t = 1 performs them).
    virtual void update(float t) = 0;
    // A fresh, unstarted copy (used when one action is run on several nodes).
    virtual RefPtr<Action> clone() const = 0;

    Node* target() const { return m_target; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // Set by the ActionManager when the action was removed while the manager was stepping.
    bool isPendingRemoval() const { return m_pendingRemoval; }

protected:
    Node* m_target = nullptr;
    int m_tag = kInvalidTag;

private:
    friend class ActionManager;
    friend class Node;
    bool m_pendingRemoval = false;
};

// An action with a duration (0 for instant ones).
class FiniteTimeAction : public Action {
public:
    float duration() const { return m_duration; }

protected:
    explicit FiniteTimeAction(float duration) : m_duration(duration) {}
    float m_duration;
};

// Happens in one go on its first step.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override { return m_done; }
    void step(float dt) override;

protected:
    ActionInstant() : FiniteTimeAction(0) {}

private:
    bool m_done = false;
};

// Base of every timed action. Subclasses implement update(t) with t running from 0 to 1 (and may override
// startWithTarget to read their start values); the base keeps time. Time is kept in double precision and
// an action counts as finished within a microsecond of its duration, so that frames of 1/60 s land on
// the boundaries they should and the final update(1) always happens.
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override;
    void step(float dt) override;
    double elapsed() const { return m_elapsed; }

    static constexpr double kTimeEpsilon = 1e-6;

protected:
    explicit ActionInterval(float duration) : FiniteTimeAction(duration < 0 ? 0 : duration) {}

private:
    double m_elapsed = 0;
};

}  // namespace engine
