/*
 * Checks the node tree: ownership, child order, transforms, drawing, colour cascade, running state
 * and the cost of removing children. Geometry and ownership are read straight from the nodes,
 * without a frame. Tests about drawing or displayed colour put the tree in a running scene and run
 * a frame before each look at the result. The removal test instead compares a global work counter
 * before and after, so it does not depend on the speed of the machine.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/backend/headless/HeadlessHarness.h"
#include "engine/core/Scene.h"
#include "support/TestNodes.h"

using namespace engine;
using testing_nodes::CountedNode;
using testing_nodes::QuadNode;

namespace {

// Rotation and scaling go through float arithmetic, so points are compared within a thousandth of
// a unit rather than exactly.
void expectNear(Vec2 actual, Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

TEST(Node, ParentOwnsItsChildrenAndReleasesThemOnRemoval) {
    HeadlessHarness h;
    int destroyed = 0;
    auto parent = Node::create();
    {
        // The inner scope ends the local reference, leaving the parent as sole owner for the
        // checks that follow.
        auto child = CountedNode::create(&destroyed);
        parent->addChild(child, 0, 7);
        // One reference is the local variable, the other belongs to the parent.
        EXPECT_EQ(child->referenceCount(), 2);
        EXPECT_EQ(child->parent(), parent.get());
    }
    EXPECT_EQ(destroyed, 0);
    EXPECT_NE(parent->getChildByTag(7), nullptr);
    // This drops the last reference, so the destructor runs at once and the count is 1 without a
    // frame in between.
    parent->removeChildByTag(7);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(parent->childrenCount(), 0u);

    auto second = CountedNode::create(&destroyed);
    parent->addChild(second);
    auto* raw = second.get();
    second = nullptr;
    parent = nullptr;  // destroying the parent releases the child
    EXPECT_EQ(destroyed, 2);
    (void)raw;
}

TEST(Node, AChildWithAParentIsNotAddedTwice) {
    HeadlessHarness h;
    auto a = Node::create();
    auto b = Node::create();
    auto child = Node::create();
    a->addChild(child);
    // The second add is ignored rather than treated as a move: the child stays with a, and b
    // remains empty.
    b->addChild(child);
    EXPECT_EQ(child->parent(), a.get());
    EXPECT_EQ(b->childrenCount(), 0u);
}

TEST(Node, ChildrenAreOrderedByZOrderThenArrival) {
    HeadlessHarness h;
    auto parent = Node::create();
    auto a = Node::create();
    auto b = Node::create();
    auto c = Node::create();
    parent->addChild(a, 5);
    parent->addChild(b, -1);
    // c ties with a at z-order 5 and arrived later, so the order is b, a, c.
    parent->addChild(c, 5);
    const auto& kids = parent->children();
    ASSERT_EQ(kids.size(), 3u);
    EXPECT_EQ(kids[0].get(), b.get());
    EXPECT_EQ(kids[1].get(), a.get());
    EXPECT_EQ(kids[2].get(), c.get());
    // Raising a to 6 takes it past c. The list is fetched through children() again so that the new
    // order is the one examined.
    a->setZOrder(6);
    EXPECT_EQ(parent->children().back().get(), a.get());
}

TEST(Node, RotationIsClockwiseInDegreesAroundTheAnchor) {
    HeadlessHarness h;
    auto node = Node::create();
    node->setContentSize({20, 10});
    // The anchor is a fraction of the content size: half of 20 by 10 is the local point (10, 5).
    node->setAnchorPoint({0.5f, 0.5f});
    node->setPosition(100, 100);
    // The anchor lands on the position.
    expectNear(node->convertToWorldSpace({10, 5}), {100, 100});
    node->setRotation(90);
    // The content's right-hand middle (20, 5) turns clockwise: from the right of the anchor to below it.
    expectNear(node->convertToWorldSpace({20, 5}), {100, 90});
    // The point lies 10 units from the anchor; doubled, it lands 20 below (100, 100), at y = 80.
    // The last check runs the same transform backwards.
    node->setScale(2);
    expectNear(node->convertToWorldSpace({20, 5}), {100, 80});
    expectNear(node->convertToNodeSpace({100, 80}), {20, 5});
}

TEST(Node, TransformsComposeDownTheTree) {
    HeadlessHarness h;
    auto parent = Node::create();
    parent->setPosition(50, 60);
    parent->setScale(2);
    auto child = Node::create();
    child->setPosition(10, 5);
    parent->addChild(child);
    // The child's position turns (1, 1) into (11, 6) in the parent; the parent doubles that to
    // (22, 12) and adds (50, 60), giving (72, 72).
    expectNear(child->convertToWorldSpace({1, 1}), {50 + 2 * 11, 60 + 2 * 6});
    expectNear(child->convertToNodeSpace({50 + 2 * 11, 60 + 2 * 6}), {1, 1});
}

TEST(Node, BoundingBoxCoversTheTransformedContent) {
    HeadlessHarness h;
    auto node = Node::create();
    node->setContentSize({40, 20});
    node->setAnchorPoint({0.5f, 0.5f});
    node->setPosition(100, 100);
    // Only the width is halved, from 40 to 20, so around x = 100 the box spans 90 to 110. The
    // height stays 20 and gives the same range in y.
    node->setScaleX(0.5f);
    Rect box = node->boundingBox();
    EXPECT_NEAR(box.minX(), 90, 1e-3f);
    EXPECT_NEAR(box.maxX(), 110, 1e-3f);
    EXPECT_NEAR(box.minY(), 90, 1e-3f);
    EXPECT_NEAR(box.maxY(), 110, 1e-3f);
}

TEST(Node, LayersAndScenesScaleAroundTheirCentreButArePlacedByTheCorner) {
    HeadlessHarness h;
    auto scene = Scene::create();
    // No size was set here: a new scene already has one, and the numbers below depend on it.
    EXPECT_EQ(scene->contentSize(), Size(960, 640));
    expectNear(scene->convertToWorldSpace({0, 0}), {0, 0});
    // The centre (480, 320) stays put while the corner moves halfway towards it, to (240, 160).
    scene->setScale(0.5f);
    expectNear(scene->convertToWorldSpace({480, 320}), {480, 320});
    expectNear(scene->convertToWorldSpace({0, 0}), {240, 160});
}

TEST(Node, CameraRotationSqueezesHorizontally) {
    HeadlessHarness h;
    auto node = Node::create();
    node->setContentSize({100, 50});
    node->setAnchorPoint({0.5f, 0.5f});
    node->setPosition(200, 200);
    // The right edge is 50 units from the anchor and the cosine of 60 degrees is 0.5, so it
    // appears 25 units away, at x = 225. At 90 degrees the node is edge-on and its width vanishes.
    node->setCameraYRotation(60);
    expectNear(node->convertToWorldSpace({100, 25}), {225, 200});
    node->setCameraYRotation(90);
    EXPECT_NEAR(node->boundingBox().size.width, 0, 1e-3f);
}

TEST(Node, VisitDrawsInZOrderAndSkipsInvisibleSubtrees) {
    HeadlessHarness h;
    auto scene = Scene::create();
    auto back = QuadNode::create({10, 10}, "back");
    auto front = QuadNode::create({10, 10}, "front");
    auto hidden = QuadNode::create({10, 10}, "hidden");
    auto underHidden = QuadNode::create({10, 10}, "underHidden");
    // This child remains visible in its own right, so only its hidden parent can keep it from
    // being drawn.
    hidden->addChild(underHidden);
    hidden->setVisible(false);
    // The nodes are added out of z-order on purpose, so that drawing in order of arrival would
    // fail.
    scene->addChild(front, 2);
    scene->addChild(back, -3);
    scene->addChild(hidden, 1);
    h.director().runWithScene(scene);
    h.runFrame();
    EXPECT_EQ(h.drawnTexts(), (std::vector<std::string>{"back", "front"}));
    // With z-order 3 this node passes front, which has 2, and is drawn last.
    back->setZOrder(3);
    h.runFrame();
    EXPECT_EQ(h.drawnTexts(), (std::vector<std::string>{"front", "back"}));
}

TEST(Node, OpacityAndColourCascadeOnlyWhenEnabled) {
    HeadlessHarness h;
    auto scene = Scene::create();
    auto parent = QuadNode::create();
    auto child = QuadNode::create();
    parent->addChild(child);
    scene->addChild(parent);
    // The parent gets values that would visibly change the child, yet the first check expects the
    // child to keep its own 128 and white.
    parent->setOpacity(128);
    parent->setColor({255, 0, 255});
    child->setOpacity(128);
    h.director().runWithScene(scene);
    h.runFrame();
    EXPECT_EQ(child->displayedOpacity(), 128);
    EXPECT_EQ(child->displayedColor(), (Color3B{255, 255, 255}));
    // With cascading on, opacities multiply: 128 * 128 / 255 is about 64. Colour does so per
    // channel, and the parent's zero green removes the child's.
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    h.runFrame();
    EXPECT_EQ(child->displayedOpacity(), 64);
    EXPECT_EQ(child->displayedColor(), (Color3B{255, 0, 255}));
    ASSERT_EQ(h.quadsDrawnBy(child.get()), 1u);
}

TEST(Node, EnterAndExitReachTheWholeSubtree) {
    HeadlessHarness h;
    auto scene = Scene::create();
    auto parent = Node::create();
    auto child = Node::create();
    parent->addChild(child);
    scene->addChild(parent);
    EXPECT_FALSE(child->isRunning());
    h.director().runWithScene(scene);
    EXPECT_TRUE(child->isRunning());
    auto late = Node::create();
    // Adding to a node that is already running makes the newcomer run immediately, without waiting
    // for a frame.
    child->addChild(late);
    EXPECT_TRUE(late->isRunning());
    RefPtr<Node> keep = parent;
    parent->removeFromParent();
    EXPECT_FALSE(parent->isRunning());
    EXPECT_FALSE(late->isRunning());
}

// Removal must stay linear in the number of children, whichever way they go. The child-list work counter
// counts slots scanned or moved; doubling the children must roughly double the work, never square it.
uint64_t workToRemoveAll(int count, int how) {
    auto parent = Node::create();
    std::vector<Node*> kids;
    // Seven z-orders in rotation make the sorted list differ from creation order, so the
    // one-by-one removals hit scattered slots instead of just the ends.
    for (int i = 0; i < count; ++i) {
        auto child = Node::create();
        child->setTag(i);
        // After each turn of the loop the parent is the sole owner, so a pointer in kids is good
        // only until its child is removed. The loops below use each one once.
        kids.push_back(child.get());
        parent->addChild(child, i % 7);
    }
    (void)parent->children();  // sorted once, as a frame would
    // Read after the sort, so that building and ordering the list is not charged to the removal.
    const uint64_t before = Node::childListWork();
    switch (how) {
        case 0:
            parent->removeAllChildren();
            break;
        case 1:
            for (Node* k : kids)
                parent->removeChild(k);
            break;
        case 2:
            for (auto it = kids.rbegin(); it != kids.rend(); ++it)
                (*it)->removeFromParent();
            break;
    }
    EXPECT_EQ(parent->childrenCount(), 0u);
    return Node::childListWork() - before;
}

TEST(Node, RemovingManyChildrenIsLinear) {
    HeadlessHarness h;
    for (int how = 0; how < 3; ++how) {
        const uint64_t small = workToRemoveAll(1000, how);
        const uint64_t large = workToRemoveAll(8000, how);
        // Adds the removal mode to the failure messages of the checks below.
        SCOPED_TRACE(how);
        EXPECT_LE(small, 4u * 1000u);
        EXPECT_LE(large, 4u * 8000u);
        // Eight times the children should cost about eight times the work. A limit of 12 leaves
        // some slack but still catches quadratic growth, which would be near 64 times.
        EXPECT_LT(large, small * 12);
    }
}

}  // namespace
