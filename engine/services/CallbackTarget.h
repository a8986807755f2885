#pragma once

#include "engine/core/Ref.h"

namespace engine {

// The object a background result is meant for (a layer waiting for a texture or a reply). Kept
// retained while the work runs, so it cannot be freed under the callback; when the result arrives it is
// delivered only if the target is still wanted: someone besides the waiting work still holds it, and a
// node has not left the stage since it asked. Game thread only.
class CallbackTarget {
public:
    CallbackTarget() = default;
    explicit CallbackTarget(Ref* target);
    ~CallbackTarget();
    CallbackTarget(const CallbackTarget& other);
    CallbackTarget& operator=(const CallbackTarget& other);
    CallbackTarget(CallbackTarget&& other) noexcept;
    CallbackTarget& operator=(CallbackTarget&& other) noexcept;

    Ref* get() const { return m_target; }
    // No target counts as alive.
    bool alive() const;

private:
    void reset();

    Ref* m_target = nullptr;
    unsigned m_stageExitsWhenAsked = 0;
};

}  // namespace engine
