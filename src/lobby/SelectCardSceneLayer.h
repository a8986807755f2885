#pragma once

#include "engine/core/Layer.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"

// The card-count selection. PLACEHOLDER until the lobby is built: an empty scene.
class SelectCardSceneLayer : public engine::Layer {
public:
    static engine::RefPtr<engine::Scene> scene();
};
