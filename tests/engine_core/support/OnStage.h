#pragma once

#include "engine/backend/headless/HeadlessHarness.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"

namespace testing_nodes {

// A headless director running one empty scene; nodes added to it get their frames, counted.
struct OnStage {
    engine::HeadlessHarness h;
    engine::RefPtr<engine::Scene> scene = engine::Scene::create();
    int frame = 0;
    OnStage() { h.director().runWithScene(scene); }
    engine::RefPtr<engine::Node> add() {
        auto node = engine::Node::create();
        scene->addChild(node);
        return node;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            ++frame;
            h.runFrame();
        }
    }
};

}  // namespace testing_nodes
