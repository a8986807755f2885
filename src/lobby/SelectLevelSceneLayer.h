#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Scene.h"

// The stage selection (the lobby). PLACEHOLDER until the lobby is built: the shell's empty stage
// selection scene.
class SelectLevelSceneLayer {
public:
    static engine::RefPtr<engine::Scene> scene();
};
