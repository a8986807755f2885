#include "engine/core/actions/Action.h"

#include <algorithm>

namespace engine {

void Action::startWithTarget(Node* target) {
    m_target = target;
}

void Action::stop() {
    m_target = nullptr;
}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_done = false;
}

void ActionInstant::step(float) {
    m_done = true;  // before update: the callback may stop or restart this very action
    update(1);
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_elapsed = 0;
}

bool ActionInterval::isDone() const {
    return m_elapsed + kTimeEpsilon >= m_duration;
}

void ActionInterval::step(float dt) {
    // The first step already counts: an action started between two frames has run for the whole
    // delta of the next one, so runSeconds(d) finishes an action of duration d.
    m_elapsed += dt;
    double t = m_duration > 0 ? m_elapsed / m_duration : 1.0;
    if (isDone())
        t = 1.0;
    update(float(std::clamp(t, 0.0, 1.0)));
}

}  // namespace engine
