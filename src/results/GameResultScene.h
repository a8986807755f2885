#pragma once

#include "engine/core/Layer.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "round/ResultMetaEx.h"

// The scene after every round. PLACEHOLDER until the result sequence is built: an empty scene.
class GameResultScene : public engine::Layer {
public:
    static engine::RefPtr<engine::Scene> scene0(ResultMetaEx result);
};
