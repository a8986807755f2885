#pragma once

#include "engine/core/Layer.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"

// The stage selection scene as far as the application shell knows it: the scene the configuration check
// hands over to. The lobby fills it (cover flow, title bar, bonus timers); until it does, the shell's
// flow still ends on a real, empty stage selection scene rather than on nothing.
class StageSelectSceneLayer : public engine::Layer {
public:
    static engine::RefPtr<engine::Scene> scene();
};
