/*
 * Builds the round scene from the shared data center's current selection, which must be set before
 * scene() is called.
 */
#include "app/WorkScene.h"

#include "data/DataCenterEx.h"
#include "round/GameMainLayer.h"

engine::RefPtr<engine::Scene> WorkScene::scene() {
    const DataCenterEx& center = *DataCenterEx::sharedCenter();
    auto scene = engine::Scene::create();
    auto round = GameMainLayer::create(center.m_current_stage, center.m_current_inner_level);
    scene->addChild(round.get());
    return scene;
}
