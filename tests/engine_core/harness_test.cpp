#include <gtest/gtest.h>

#include "engine/backend/headless/HeadlessHarness.h"
#include "engine/core/Actions.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/Scene.h"
#include "support/TestNodes.h"

using namespace engine;
using testing_nodes::QuadNode;
using testing_nodes::RecordingLayer;

namespace {

TEST(Harness, FindsNodesByTagNameAndTypeInTheRunningScene) {
    HeadlessHarness h;
    auto scene = Scene::create();
    auto box = Node::create();
    box->setName("box");
    auto deep = QuadNode::create();
    box->addChild(deep, 0, 42);
    scene->addChild(box);
    scene->addChild(QuadNode::create(), 0, 7);
    h.director().runWithScene(scene);
    EXPECT_EQ(h.findByTag(42), deep.get());
    EXPECT_EQ(h.findByName("box"), box.get());
    EXPECT_EQ(h.findByTag(9), nullptr);
    EXPECT_EQ(h.findAll<QuadNode>().size(), 2u);
    EXPECT_EQ(h.findAll<QuadNode>(box.get()).size(), 1u);
    EXPECT_EQ(h.findFirst<Scene>(), scene.get());
    EXPECT_EQ(h.findFirst<Layer>(), nullptr);
}

TEST(Harness, SecondsBecomeWholeFramesOnTheVirtualClock) {
    HeadlessHarness h;
    h.director().runWithScene(Scene::create());
    const double start = h.clock().now();
    const uint64_t frames = h.director().frameCount();
    h.runSeconds(1.5);
    EXPECT_EQ(h.director().frameCount() - frames, 90u);
    // The clock moves by the deltas the frames were given, to its resolution of a microsecond, however
    // many frames run: rounding each frame to whole microseconds must not pile up.
    EXPECT_NEAR(h.clock().now() - start, 90 * double(HeadlessHarness::kFrameStep), 1e-6);
    h.runSeconds(58.5);
    EXPECT_EQ(h.director().frameCount() - frames, 3600u);
    EXPECT_NEAR(h.clock().now() - start, 3600 * double(HeadlessHarness::kFrameStep), 1e-6);
    EXPECT_FLOAT_EQ(h.director().deltaTime(), HeadlessHarness::kFrameStep);
    h.stall(10);  // no frames: the clock alone moves
    EXPECT_EQ(h.director().frameCount() - frames, 3600u);
    EXPECT_NEAR(h.clock().now() - start, 10 + 3600 * double(HeadlessHarness::kFrameStep), 1e-6);
}

TEST(Harness, DragMovesInStepsWithAFrameBetweenEach) {
    HeadlessHarness h;
    auto scene = Scene::create();
    std::vector<std::string> log;
    auto layer = RecordingLayer::create(&log, "a", 0, true, true);
    scene->addChild(layer);
    h.director().runWithScene(scene);
    const uint64_t frames = h.director().frameCount();
    h.drag({100, 100}, {300, 200}, 4);
    EXPECT_EQ(log,
              (std::vector<std::string>{"a:began", "a:moved", "a:moved", "a:moved", "a:moved", "a:ended"}));
    EXPECT_EQ(h.director().frameCount() - frames, 4u);
    EXPECT_NEAR(layer->lastLocation.x, 100, 1e-3f);  // where it began
}

TEST(Harness, RecordsWhatWasDrawnAndPosted) {
    HeadlessHarness h;
    auto scene = Scene::create();
    auto quad = QuadNode::create({10, 10}, "hello");
    scene->addChild(quad);
    h.director().runWithScene(scene);
    h.runFrame();
    EXPECT_EQ(h.quadsDrawnBy(quad.get()), 1u);
    EXPECT_EQ(h.drawnTexts(), (std::vector<std::string>{"hello"}));
    quad->setVisible(false);
    h.runFrame();
    EXPECT_EQ(h.quadsDrawnBy(quad.get()), 0u);
    NotificationCenter::getInstance().postNotification("ping");
    NotificationCenter::getInstance().postNotification("ping");
    EXPECT_EQ(h.notificationCount("ping"), 2u);
    EXPECT_EQ(h.notifications().back(), "ping");
}

}  // namespace
