/*
 * Builds a scene of the director's window size, placed by its bottom-left corner but scaled and
 * rotated about its centre.
 */
#include "engine/core/Scene.h"

#include "engine/core/Director.h"

namespace engine {

RefPtr<Scene> Scene::create() {
    return RefPtr<Scene>(new Scene());
}

Scene::Scene() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Director::getInstance()->getWinSize());
}

}  // namespace engine
