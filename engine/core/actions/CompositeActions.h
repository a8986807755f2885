#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

#include "engine/core/actions/Action.h"

namespace engine {

// Runs its actions one after the other. Each part starts exactly when the previous one's duration is
// used up (on the sequence's own clock), ends with its final update and is stopped before the next one.
class Sequence : public ActionInterval {
public:
    static RefPtr<Sequence> create(std::initializer_list<FiniteTimeAction*> actions);
    static RefPtr<Sequence> create(const std::vector<RefPtr<FiniteTimeAction>>& actions);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    RefPtr<Action> clone() const override;

protected:
    explicit Sequence(std::vector<RefPtr<FiniteTimeAction>> actions, float duration);
    std::vector<RefPtr<FiniteTimeAction>> m_actions;
    std::vector<double> m_ends;  // cumulative end times
    size_t m_current = 0;
    bool m_currentStarted = false;
};

// Runs its actions together; lasts as long as the longest one.
class Spawn : public ActionInterval {
public:
    static RefPtr<Spawn> create(std::initializer_list<FiniteTimeAction*> actions);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    RefPtr<Action> clone() const override;

protected:
    Spawn(std::vector<RefPtr<FiniteTimeAction>> actions, float duration);
    std::vector<RefPtr<FiniteTimeAction>> m_actions;
    std::vector<bool> m_finished;
};

// Runs an action `times` times in a row.
class Repeat : public ActionInterval {
public:
    static RefPtr<Repeat> create(FiniteTimeAction* action, unsigned times);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    RefPtr<Action> clone() const override;

protected:
    Repeat(FiniteTimeAction* action, unsigned times);
    RefPtr<FiniteTimeAction> m_inner;
    unsigned m_times;
    unsigned m_completed = 0;
    bool m_innerRunning = false;
};

// Runs an interval action again and again until stopped; time left over at the end of one run goes
// into the next, so the cycle does not drift.
class RepeatForever : public Action {
public:
    static RefPtr<RepeatForever> create(ActionInterval* action);
    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override { return false; }
    void step(float dt) override;
    void update(float) override {}
    RefPtr<Action> clone() const override;

protected:
    explicit RepeatForever(ActionInterval* action) : m_inner(action) {}
    RefPtr<ActionInterval> m_inner;
};

}  // namespace engine
