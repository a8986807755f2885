#include "lobby/SelectCardSceneLayer.h"

engine::RefPtr<engine::Scene> SelectCardSceneLayer::scene() {
    auto scene = engine::Scene::create();
    scene->addChild(engine::makeRef<SelectCardSceneLayer>().get());
    return scene;
}
