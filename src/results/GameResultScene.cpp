#include "results/GameResultScene.h"

engine::RefPtr<engine::Scene> GameResultScene::scene0(ResultMetaEx) {
    auto scene = engine::Scene::create();
    scene->addChild(engine::makeRef<GameResultScene>().get());
    return scene;
}
