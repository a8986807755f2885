#include "engine/services/CallbackTarget.h"

#include <utility>

#include "engine/core/Node.h"

namespace engine {

namespace {

unsigned stageExitsOf(Ref* target) {
    auto* node = dynamic_cast<Node*>(target);
    return node ? node->stageExitCount() : 0;
}

}  // namespace

CallbackTarget::CallbackTarget(Ref* target) : m_target(target), m_stageExitsWhenAsked(stageExitsOf(target)) {
    if (m_target)
        m_target->retainForWaiting();
}

CallbackTarget::~CallbackTarget() {
    reset();
}

CallbackTarget::CallbackTarget(const CallbackTarget& other)
    : m_target(other.m_target), m_stageExitsWhenAsked(other.m_stageExitsWhenAsked) {
    if (m_target)
        m_target->retainForWaiting();
}

CallbackTarget& CallbackTarget::operator=(const CallbackTarget& other) {
    if (this != &other) {
        if (other.m_target)
            other.m_target->retainForWaiting();
        reset();
        m_target = other.m_target;
        m_stageExitsWhenAsked = other.m_stageExitsWhenAsked;
    }
    return *this;
}

CallbackTarget::CallbackTarget(CallbackTarget&& other) noexcept
    : m_target(std::exchange(other.m_target, nullptr)), m_stageExitsWhenAsked(other.m_stageExitsWhenAsked) {}

CallbackTarget& CallbackTarget::operator=(CallbackTarget&& other) noexcept {
    if (this != &other) {
        reset();
        m_target = std::exchange(other.m_target, nullptr);
        m_stageExitsWhenAsked = other.m_stageExitsWhenAsked;
    }
    return *this;
}

void CallbackTarget::reset() {
    if (Ref* target = std::exchange(m_target, nullptr))
        target->releaseForWaiting();
}

bool CallbackTarget::alive() const {
    if (!m_target)
        return true;
    // Only waiting work holds it: whoever asked has let go of it.
    if (m_target->referenceCount() <= m_target->waitingReferenceCount())
        return false;
    // A layer built but not yet shown may load in its init; one that has left the stage since is done.
    return stageExitsOf(m_target) == m_stageExitsWhenAsked;
}

}  // namespace engine
