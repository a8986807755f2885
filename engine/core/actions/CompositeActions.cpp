/*
 * Builds composite actions that hold their parts and drive them by hand. Sequence, Spawn and
 * Repeat convert their own progress to seconds and give each part its local progress through
 * update, never through the part's step. RepeatForever has no length to measure progress against,
 * so it steps its inner action and restarts it when done. A part's update may run a callback that
 * stops the composite, which clears m_target; that is why the loops keep testing it.
 */
#include "engine/core/actions/CompositeActions.h"

#include <algorithm>

#include "engine/core/Node.h"

namespace engine {

namespace {
constexpr double kEpsilon = ActionInterval::kTimeEpsilon;

// Null entries are dropped, so the rest of the code can use each part unchecked. An empty result
// is allowed and gives an action of zero length.
std::vector<RefPtr<FiniteTimeAction>> collect(std::initializer_list<FiniteTimeAction*> actions) {
    std::vector<RefPtr<FiniteTimeAction>> list;
    for (FiniteTimeAction* a : actions) {
        if (a)
            list.emplace_back(a);
    }
    return list;
}

float totalDuration(const std::vector<RefPtr<FiniteTimeAction>>& actions) {
    double sum = 0;
    for (const auto& a : actions)
        sum += a->duration();
    return float(sum);
}

// The downcast relies on clone returning the same kind of action it was called on; the parts are
// all finite actions.
template <class T>
std::vector<RefPtr<FiniteTimeAction>> cloneAll(const std::vector<RefPtr<T>>& actions) {
    std::vector<RefPtr<FiniteTimeAction>> copies;
    copies.reserve(actions.size());
    for (const auto& a : actions) {
        RefPtr<Action> copy = a->clone();
        copies.emplace_back(static_cast<FiniteTimeAction*>(copy.get()));
    }
    return copies;
}
}  // namespace

// ---------------------------------------------------------------- sequence

RefPtr<Sequence> Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    auto list = collect(actions);
    const float duration = totalDuration(list);
    return RefPtr<Sequence>(new Sequence(std::move(list), duration));
}

RefPtr<Sequence> Sequence::create(const std::vector<RefPtr<FiniteTimeAction>>& actions) {
    std::vector<RefPtr<FiniteTimeAction>> list;
    for (const auto& a : actions) {
        if (a)
            list.push_back(a);
    }
    const float duration = totalDuration(list);
    return RefPtr<Sequence>(new Sequence(std::move(list), duration));
}

Sequence::Sequence(std::vector<RefPtr<FiniteTimeAction>> actions, float duration)
    : ActionInterval(duration), m_actions(std::move(actions)) {
    // Durations 1, 0.5 and 2 give ends 1, 1.5 and 3.5; a part starts at the end stored before its
    // own.
    double end = 0;
    for (const auto& a : m_actions) {
        end += a->duration();
        m_ends.push_back(end);
    }
}

// No part is started yet. update starts each one when its turn comes, so it can read the state the
// earlier parts left on the node.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_current = 0;
    m_currentStarted = false;
}

void Sequence::stop() {
    // Only the current part can be running: earlier ones were stopped by update and later ones
    // were never started.
    if (m_currentStarted && m_current < m_actions.size())
        m_actions[m_current]->stop();
    m_currentStarted = false;
    ActionInterval::stop();
}

void Sequence::update(float t) {
    const double now = double(t) * m_duration;
    // One update may finish several parts, so a long frame skips none. With durations 1, 0.5 and
    // 2, t = 0.4 means 1.4 s: the first part gets its final update and is stopped, then the second
    // starts and receives (1.4 - 1) / 0.5 = 0.8.
    while (m_current < m_actions.size() && m_target) {
        FiniteTimeAction* part = m_actions[m_current].get();
        if (!m_currentStarted) {
            part->startWithTarget(m_target);
            m_currentStarted = true;
        }
        const double start = m_current == 0 ? 0.0 : m_ends[m_current - 1];
        const double end = m_ends[m_current];
        // The t >= 1 test completes all remaining parts even if m_duration, rounded to float,
        // falls short of the last end, which is kept in double.
        if (t >= 1 || now + kEpsilon >= end) {
            part->update(1);
            if (!m_target)
                return;  // the part's callback stopped this sequence
            part->stop();
            m_currentStarted = false;
            ++m_current;
            continue;
        }
        const double local = part->duration() > 0 ? (now - start) / part->duration() : 1.0;
        part->update(float(std::clamp(local, 0.0, 1.0)));
        return;
    }
}

RefPtr<Action> Sequence::clone() const {
    return RefPtr<Sequence>(new Sequence(cloneAll(m_actions), m_duration));
}

// ---------------------------------------------------------------- spawn

RefPtr<Spawn> Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    auto list = collect(actions);
    float longest = 0;
    for (const auto& a : list)
        longest = std::max(longest, a->duration());
    return RefPtr<Spawn>(new Spawn(std::move(list), longest));
}

Spawn::Spawn(std::vector<RefPtr<FiniteTimeAction>> actions, float duration)
    : ActionInterval(duration), m_actions(std::move(actions)), m_finished(m_actions.size(), false) {}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    std::fill(m_finished.begin(), m_finished.end(), false);
    for (auto& a : m_actions) {
        // m_target is null if the target was null or if starting a part stopped this spawn; the
        // remaining parts then stay unstarted.
        if (!m_target)
            return;
        a->startWithTarget(target);
    }
}

void Spawn::stop() {
    for (size_t i = 0; i < m_actions.size(); ++i) {
        if (!m_finished[i]) {
            // Marked first, so a nested stop does not stop the same part twice.
            m_finished[i] = true;
            m_actions[i]->stop();
        }
    }
    ActionInterval::stop();
}

void Spawn::update(float t) {
    const double now = double(t) * m_duration;
    // With parts of 1 s and 4 s, t = 0.5 means 2 s: the first part is completed and stopped, the
    // second receives 0.5.
    for (size_t i = 0; i < m_actions.size() && m_target; ++i) {
        if (m_finished[i])
            continue;
        FiniteTimeAction* part = m_actions[i].get();
        const double d = part->duration();
        if (t >= 1 || now + kEpsilon >= d) {
            // Marked before the update: if its callback stops the spawn, stop passes over this
            // part, and the call below ends it.
            m_finished[i] = true;
            part->update(1);
            part->stop();
        } else {
            // d is above zero here, since a zero-length part takes the branch above.
            part->update(float(std::clamp(now / d, 0.0, 1.0)));
        }
    }
}

RefPtr<Action> Spawn::clone() const {
    return RefPtr<Spawn>(new Spawn(cloneAll(m_actions), m_duration));
}

// ---------------------------------------------------------------- repeat

RefPtr<Repeat> Repeat::create(FiniteTimeAction* action, unsigned times) {
    return RefPtr<Repeat>(new Repeat(action, times));
}

// A null action gives zero runs, so the loop in update never reaches m_inner.
Repeat::Repeat(FiniteTimeAction* action, unsigned times)
    : ActionInterval(action ? action->duration() * float(times) : 0),
      m_inner(action),
      m_times(action ? times : 0) {}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_completed = 0;
    m_innerRunning = false;
}

void Repeat::stop() {
    if (m_innerRunning)
        m_inner->stop();
    m_innerRunning = false;
    ActionInterval::stop();
}

void Repeat::update(float t) {
    const double now = double(t) * m_duration;
    const double innerDuration = m_inner ? m_inner->duration() : 0;
    // With a 0.5 s action repeated 4 times, t = 0.6 means 1.2 s: two runs are completed and the
    // third receives 0.4. A zero-length action does all its runs in one update, so the division
    // below is never by zero.
    while (m_completed < m_times && m_target) {
        if (!m_innerRunning) {
            m_inner->startWithTarget(m_target);
            m_innerRunning = true;
        }
        const double start = innerDuration * m_completed;
        const double end = innerDuration * (m_completed + 1);
        if (t >= 1 || now + kEpsilon >= end) {
            m_inner->update(1);
            // The callback stopped this repeat, and stop has already ended the inner action.
            if (!m_target)
                return;
            m_inner->stop();
            m_innerRunning = false;
            ++m_completed;
            continue;
        }
        m_inner->update(float(std::clamp((now - start) / innerDuration, 0.0, 1.0)));
        return;
    }
}

RefPtr<Action> Repeat::clone() const {
    RefPtr<Action> inner = m_inner ? m_inner->clone() : nullptr;
    return create(static_cast<FiniteTimeAction*>(inner.get()), m_times);
}

// ---------------------------------------------------------------- repeat forever

RefPtr<RepeatForever> RepeatForever::create(ActionInterval* action) {
    return RefPtr<RepeatForever>(new RepeatForever(action));
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    if (m_inner)
        m_inner->startWithTarget(target);
}

void RepeatForever::stop() {
    if (m_inner)
        m_inner->stop();
    Action::stop();
}

void RepeatForever::step(float dt) {
    if (!m_inner || !m_target)
        return;
    m_inner->step(dt);
    // m_target is tested again because the step may have stopped this action; restarting the inner
    // one would then revive it.
    if (!m_target || !m_inner->isDone())
        return;
    // Carry the overshoot into the next cycle.
    const double surplus = std::max(0.0, m_inner->elapsed() - m_inner->duration());
    // The surplus had to be read before this restart, which resets the elapsed time. A 0.5 s
    // action at 0.52 s begins its next run 0.02 s in. There is at most one restart per step; a
    // surplus longer than a run stays in the inner action's elapsed time for later steps.
    m_inner->stop();
    m_inner->startWithTarget(m_target);
    m_inner->step(float(surplus));
}

RefPtr<Action> RepeatForever::clone() const {
    RefPtr<Action> inner = m_inner ? m_inner->clone() : nullptr;
    return create(static_cast<ActionInterval*>(inner.get()));
}

}  // namespace engine
