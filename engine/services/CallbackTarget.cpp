#include "engine/services/CallbackTarget.h"

#include "engine/core/Node.h"

namespace engine {

CallbackTarget::CallbackTarget(Ref* target) : m_target(target) {
    if (auto* node = dynamic_cast<Node*>(target)) {
        m_wasOnStage = node->isRunning();
    }
}

bool CallbackTarget::alive() const {
    Ref* target = m_target.get();
    if (!target) {
        return true;
    }
    // Our own retain is the last one: whoever asked has let go of it.
    if (target->referenceCount() <= 1) {
        return false;
    }
    if (auto* node = dynamic_cast<Node*>(target)) {
        // A layer built but not yet shown may load in its init; one that has left the stage is done.
        return node->isRunning() || !m_wasOnStage;
    }
    return true;
}

}  // namespace engine
