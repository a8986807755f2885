/*
 * Builds a scene whose one child is a new, empty stage selection layer.
 */
#include "app/StageSelectSceneLayer.h"

engine::RefPtr<engine::Scene> StageSelectSceneLayer::scene() {
    auto scene = engine::Scene::create();
    auto layer = engine::makeRef<StageSelectSceneLayer>();
    scene->addChild(layer.get());
    return scene;
}
