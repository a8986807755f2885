#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Scene.h"

// The round scene's factory.
class WorkScene {
public:
    // A new scene whose single child is the round (GameMainLayer) of DataCenterEx's current stage and
    // card count, as the stage and card-count selections left them. The scene owns the round layer.
    static engine::RefPtr<engine::Scene> scene();
};
