#pragma once

#include "engine/core/Node.h"

namespace engine {

// The root of what the director shows. Covers the design area; positioned by its bottom-left corner.
class Scene : public Node {
public:
    static RefPtr<Scene> create();
    Scene();
    // True for the transition scenes the director runs between two scenes.
    virtual bool isTransition() const { return false; }
};

}  // namespace engine
