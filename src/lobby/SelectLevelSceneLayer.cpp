#include "lobby/SelectLevelSceneLayer.h"

#include "app/StageSelectSceneLayer.h"

engine::RefPtr<engine::Scene> SelectLevelSceneLayer::scene() { return StageSelectSceneLayer::scene(); }
