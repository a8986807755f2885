#pragma once

#include "engine/core/Ref.h"

namespace engine {

// The object a background result is meant for (a layer waiting for a texture or a reply). Kept
// retained while the work runs, so it cannot be freed under the callback; when the result arrives it is
// delivered only if the target is still wanted: someone besides the waiting work still holds it, and a
// node that was on the stage when it asked is still on it. Game thread only.
class CallbackTarget {
public:
    CallbackTarget() = default;
    explicit CallbackTarget(Ref* target);

    Ref* get() const { return m_target.get(); }
    // No target counts as alive.
    bool alive() const;

private:
    RefPtr<Ref> m_target;
    bool m_wasOnStage = false;
};

}  // namespace engine
