/*
 * Runs engine actions on nodes and checks where the nodes end up and in which frame callbacks
 * fire. Each test that needs a clock builds its own OnStage, starts actions on a node and advances
 * with s.frames(n), each frame being 1/60 s, so a duration converts directly into a frame number:
 * 0.25 s is frame 15. Callbacks read s.frame to record when they ran. The later tests stop,
 * restart or remove things from inside a callback, while the action manager is still stepping. The
 * last one derives its own interval action to see the progress values the base class hands out.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/backend/headless/HeadlessHarness.h"
#include "engine/core/ActionManager.h"
#include "engine/core/Actions.h"
#include "engine/core/Scene.h"
#include "support/OnStage.h"
#include "support/TestNodes.h"

using namespace engine;

namespace {

using testing_nodes::OnStage;

// Five actions share one node, each changing a different property, and all must land on their
// targets. The exact comparisons need the last step to write the end value itself, not a sum of
// small steps.
TEST(Actions, IntervalActionsEndExactlyOnTheirEndValues) {
    OnStage s;
    auto node = s.add();
    node->setPosition(10, 20);
    node->setOpacity(0);
    node->runAction(MoveTo::create(0.5f, {333.3f, -7.7f}));
    node->runAction(ScaleTo::create(0.5f, 1.7f, 0.3f));
    node->runAction(RotateBy::create(0.5f, 123.4f));
    node->runAction(FadeTo::create(0.5f, 201));
    node->runAction(TintTo::create(0.5f, 120, 120, 120));
    // One frame short of the end, at 29 / 60 s, everything must still be running.
    s.frames(29);
    EXPECT_NE(node->position(), Vec2(333.3f, -7.7f));
    EXPECT_EQ(node->numberOfRunningActions(), 5u);
    s.frames(1);  // 30 frames of 1/60 s = 0.5 s
    EXPECT_EQ(node->position(), Vec2(333.3f, -7.7f));
    EXPECT_EQ(node->scaleX(), 1.7f);
    EXPECT_EQ(node->scaleY(), 0.3f);
    // A relative turn is added to the start angle, so this one comparison allows for float
    // rounding.
    EXPECT_FLOAT_EQ(node->rotation(), 123.4f);
    EXPECT_EQ(node->opacity(), 201);
    EXPECT_EQ(node->color(), (Color3B{120, 120, 120}));
    // Finished actions leave the node in the same frame in which they reach their end.
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

// 600 points in one second is 10 points a frame: 150 after 15 frames, 300 after 30.
TEST(Actions, ProgressIsLinearOnTheVirtualClock) {
    OnStage s;
    auto node = s.add();
    node->runAction(MoveBy::create(1.0f, {600, 0}));
    s.frames(15);
    EXPECT_NEAR(node->position().x, 150, 1e-3f);
    s.frames(15);
    EXPECT_NEAR(node->position().x, 300, 1e-3f);
}

// Callbacks take no time of their own. The first fires in frame 1, the first step after runAction,
// and the move still ends at frame 30; the delay adds 15 frames and the fade 60, giving 45 and
// 105.
TEST(Actions, SequenceHitsItsBoundariesOnTheVirtualClock) {
    OnStage s;
    auto node = s.add();
    std::vector<std::pair<std::string, int>> events;
    node->runAction(Sequence::create({
        CallFunc::create([&] { events.emplace_back("start", s.frame); }),
        MoveTo::create(0.5f, {100, 0}),
        CallFunc::create([&] {
            events.emplace_back("moved", s.frame);
            // The move has to write its end value before the sequence goes on to this callback.
            EXPECT_EQ(node->position(), Vec2(100, 0));
        }),
        DelayTime::create(0.25f),
        CallFunc::create([&] { events.emplace_back("waited", s.frame); }),
        FadeOut::create(1.0f),
        CallFunc::create([&] {
            events.emplace_back("faded", s.frame);
            EXPECT_EQ(node->opacity(), 0);
        }),
    }));
    // Running far beyond frame 105 would also reveal a callback that fires twice.
    s.frames(200);
    EXPECT_EQ(events, (std::vector<std::pair<std::string, int>>{
                          {"start", 1}, {"moved", 30}, {"waited", 45}, {"faded", 105}}));
}

// The move is over at frame 15, but the sequence may go on only when the one-second scale ends, at
// frame 60. The short part must then hold its end value while the long one runs on.
TEST(Actions, SpawnRunsTogetherAndLastsAsLongAsItsLongestPart) {
    OnStage s;
    auto node = s.add();
    int doneFrame = 0;
    node->runAction(Sequence::create({
        Spawn::create({MoveTo::create(0.25f, {50, 50}), ScaleTo::create(1.0f, 3)}),
        CallFunc::create([&] { doneFrame = s.frame; }),
    }));
    s.frames(15);
    EXPECT_EQ(node->position(), Vec2(50, 50));
    EXPECT_LT(node->scale(), 3.0f);
    s.frames(60);
    EXPECT_EQ(node->scale(), 3.0f);
    EXPECT_EQ(doneFrame, 60);
}

// Rounds of 15 frames end at 15, 30 and 45, so 44 frames see two calls. Each round moves on from
// where the last one stopped, which makes 3 * 10 = 30 points.
TEST(Actions, RepeatRunsItsActionTheGivenNumberOfTimes) {
    OnStage s;
    auto node = s.add();
    int calls = 0;
    node->runAction(Repeat::create(
        Sequence::create({MoveBy::create(0.25f, {10, 0}), CallFunc::create([&] { ++calls; })}), 3));
    s.frames(44);
    EXPECT_EQ(calls, 2);
    s.frames(100);
    EXPECT_EQ(calls, 3);
    EXPECT_FLOAT_EQ(node->position().x, 30);
}

// Ten seconds hold 20 rounds of 30 frames. Time must carry over from one round to the next: losing
// a single frame per round would put the second call at 61 instead of 60.
TEST(Actions, RepeatForeverKeepsTheRhythmWithoutDrift) {
    OnStage s;
    auto node = s.add();
    std::vector<int> frames;
    node->runAction(RepeatForever::create(
        Sequence::create({DelayTime::create(0.5f), CallFunc::create([&] { frames.push_back(s.frame); })})));
    s.frames(600);
    ASSERT_EQ(frames.size(), 20u);
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(frames[i], int(30 * (i + 1)));
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
}

TEST(Actions, EasingCurvesKeepTheirEndsAndShape) {
    EXPECT_FLOAT_EQ(easing::bounceOut(0), 0);
    EXPECT_FLOAT_EQ(easing::bounceOut(1), 1);
    EXPECT_FLOAT_EQ(easing::bounceIn(0), 0);
    EXPECT_FLOAT_EQ(easing::bounceInOut(0.5f), 0.5f);
    EXPECT_LT(easing::backIn(0.2f), 0);   // pulls back first
    EXPECT_GT(easing::backOut(0.8f), 1);  // overshoots before settling
    // The bounce lands: the first arc reaches 1 at t = 1 / 2.75.
    EXPECT_NEAR(easing::bounceOut(1 / 2.75f), 1, 1e-5f);

    // The same curve applied through an action: at frame 20 the progress is 20 / 60, and the
    // wrapped move must stand at the eased fraction of its way.
    OnStage s;
    auto node = s.add();
    node->runAction(EaseBounceOut::create(MoveTo::create(1.0f, {100, 0})));
    s.frames(20);
    EXPECT_NEAR(node->position().x, 100 * easing::bounceOut(20 / 60.0f), 1e-2f);
    s.frames(40);
    EXPECT_EQ(node->position(), Vec2(100, 0));
    // The curve leaves the 0 to 1 range on its way, yet the move must still finish exactly on its
    // target.
    node->runAction(EaseBackIn::create(MoveTo::create(0.5f, {0, 0})));
    s.frames(30);
    EXPECT_EQ(node->position(), Vec2(0, 0));
}

// The visible width is the content width times the cosine of the orbit angle: about 70.7 at 45
// degrees, 0 at 90.
TEST(Actions, OrbitCameraFlipsACardEdgeOnAndBack) {
    OnStage s;
    auto node = s.add();
    node->setContentSize({100, 100});
    node->setAnchorPoint({0.5f, 0.5f});
    node->runAction(OrbitCamera::create(0.5f, 1, 0, 0, 90, 0, 1));
    s.frames(15);
    EXPECT_NEAR(node->boundingBox().size.width, 100 * std::cos(45 * 3.14159265f / 180), 1e-2f);
    s.frames(15);
    EXPECT_NEAR(node->boundingBox().size.width, 0, 1e-3f);
    // Starts at 270 degrees, also edge on, so the second half of the flip continues without a jump
    // and opens to full width at 360.
    node->runAction(OrbitCamera::create(0.5f, 1, 0, 270, 90, 0, 1));
    s.frames(30);
    EXPECT_NEAR(node->boundingBox().size.width, 100, 1e-3f);
}

// An action object holds the progress of one run. The first node therefore gets the object itself,
// and the second, asking while it is still running, gets a clone with its own progress.
TEST(Actions, OneActionRunOnTwoNodesRunsAsTwoCopies) {
    OnStage s;
    auto a = s.add();
    auto b = s.add();
    RefPtr<MoveBy> move = MoveBy::create(0.5f, {10, 0});
    Action* first = a->runAction(move);
    Action* second = b->runAction(move);
    EXPECT_EQ(first, move.get());
    EXPECT_NE(second, move.get());
    s.frames(30);
    EXPECT_EQ(a->position(), Vec2(10, 0));
    EXPECT_EQ(b->position(), Vec2(10, 0));
}

TEST(Actions, StopByTagAndStopAll) {
    OnStage s;
    auto node = s.add();
    RefPtr<Action> move = MoveBy::create(1, {100, 0});
    move->setTag(4);
    node->runAction(move);
    node->runAction(RotateBy::create(1, 90));
    EXPECT_EQ(node->getActionByTag(4), move.get());
    s.frames(6);
    node->stopActionByTag(4);
    EXPECT_EQ(node->getActionByTag(4), nullptr);
    // Stopping leaves the node where it was, neither back at its start nor at its end, while the
    // untagged rotation keeps running.
    const float x = node->position().x;
    s.frames(6);
    EXPECT_EQ(node->position().x, x);
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    node->stopAllActions();
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

// 60 frames are twice the move's length, so any progress off the stage would show. After entering,
// the node needs the full 30 frames.
TEST(Actions, ActionsOfANodeOffTheStageWaitUntilItEnters) {
    OnStage s;
    auto node = Node::create();
    node->runAction(MoveBy::create(0.5f, {10, 0}));
    s.frames(60);
    EXPECT_EQ(node->position(), Vec2(0, 0));
    s.scene->addChild(node);
    s.frames(30);
    EXPECT_EQ(node->position(), Vec2(10, 0));
}

TEST(Actions, ANodeMayRemoveItselfFromItsActionCallback) {
    OnStage s;
    int destroyed = 0;
    {
        // The inner block drops the test's own reference, so removal from the scene in frame 6 is
        // what destroys the node, while its sequence is being stepped.
        auto node = testing_nodes::CountedNode::create(&destroyed);
        s.scene->addChild(node);
        node->runAction(Sequence::create({DelayTime::create(0.1f),
                                          CallFuncN::create([](Node* n) { n->removeFromParent(); }),
                                          MoveBy::create(1, {5, 5})}));
        node->runAction(RotateBy::create(1, 90));  // a second action of the dying node, later in the list
    }
    s.frames(6);
    EXPECT_EQ(destroyed, 1);
    s.frames(60);
    // The manager must not keep an entry for the destroyed node.
    EXPECT_EQ(s.h.director().actionManager().targetCount(), 0u);
}

TEST(Actions, ANodeMayRemoveItsParentFromAnActionCallback) {
    OnStage s;
    int destroyed = 0;
    {
        auto parent = testing_nodes::CountedNode::create(&destroyed);
        auto child = testing_nodes::CountedNode::create(&destroyed);
        parent->addChild(child);
        s.scene->addChild(parent);
        // A raw pointer, because a counted one inside the callback would help keep the parent
        // alive and blur the destruction count.
        Node* p = parent.get();
        child->runAction(
            Sequence::create({CallFunc::create([p] { p->removeFromParent(); }), MoveBy::create(1, {1, 1})}));
        parent->runAction(MoveBy::create(1, {1, 1}));
    }
    // The callback fires in frame 1 and takes parent and child away together, including the child
    // whose action is running; the second frame steps the manager after that.
    s.frames(2);
    EXPECT_EQ(destroyed, 2);
}

TEST(Actions, RemoveSelfActionTakesTheNodeOffTheStage) {
    OnStage s;
    auto node = s.add();
    node->runAction(Sequence::create({DelayTime::create(0.5f), RemoveSelf::create()}));
    s.frames(29);
    EXPECT_EQ(node->parent(), s.scene.get());
    s.frames(1);
    EXPECT_EQ(node->parent(), nullptr);
}

// Without the stop the second callback would follow in the same frame. 70 frames would also be
// enough for the whole one-second move.
TEST(Actions, ACallbackMayStopTheSequenceItRunsIn) {
    OnStage s;
    auto node = s.add();
    int after = 0;
    node->runAction(Sequence::create({CallFuncN::create([](Node* n) { n->stopAllActions(); }),
                                      CallFunc::create([&] { ++after; }), MoveBy::create(1, {10, 0})}));
    s.frames(70);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(node->position(), Vec2(0, 0));
}

// Restarts an action object from a callback, while the manager is going through its actions. The
// restart must leave one entry and take no extra step in that frame: x is 30 at frame 30, not 31.
TEST(Actions, AStoredActionStoppedAndRunAgainFromACallbackRunsOnce) {
    OnStage s;
    auto node = s.add();
    RefPtr<Action> drift = RepeatForever::create(MoveBy::create(1.0f, {60, 0}));
    node->runAction(drift);
    Node* raw = node.get();
    node->runAction(Sequence::create({DelayTime::create(0.5f), CallFunc::create([raw, drift] {
                                          raw->stopAction(drift);
                                          raw->runAction(drift);  // restarts the same object
                                      })}));
    s.frames(30);
    EXPECT_NEAR(node->position().x, 30, 1e-3f);
    s.frames(60);
    // One second more at 60 points a second: a second entry for the same action would double it.
    EXPECT_NEAR(node->position().x, 90, 1e-2f);
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    // A stored instant action restarted by its own sequence's callback also runs once per start.
    int calls = 0;
    // This one has already finished when the callback stops it, so stopping an action that is no
    // longer running must do no harm. Two starts make two calls.
    RefPtr<Action> once = CallFunc::create([&calls] { ++calls; });
    node->runAction(once);
    node->runAction(Sequence::create({DelayTime::create(0.1f), CallFunc::create([raw, once] {
                                          raw->stopAction(once);
                                          raw->runAction(once);
                                      })}));
    s.frames(30);
    EXPECT_EQ(calls, 2);
}

TEST(Actions, RelativeAndShortestWayActionsLandWhereTheyShould) {
    struct Case {
        const char* what;
        float startRotation;
        std::function<RefPtr<Action>()> make;
        std::function<void(Node&)> check;
    };
    // Expected values follow from the start state set in the loop: scale 1.5 becomes 1.5 * 2 = 3
    // and 1.5 * 3 = 4.5, and colour {100, 50, 100} becomes 200, 50 - 100 held at 0, and 110. From
    // 350 to 10 is 20 degrees across 0, so halfway is 360; the fmod folds full turns away.
    const std::vector<Case> cases = {
        {"RotateTo turns the shorter way, anticlockwise across 0", 350,
         [] { return RotateTo::create(0.5f, 10); },
         [](Node& n) { EXPECT_NEAR(std::fmod(n.rotation() + 360, 360.0f), 10, 1e-3f); }},
        {"RotateTo halfway goes through 0, not through 180", 350, [] { return RotateTo::create(1.0f, 10); },
         [](Node& n) { EXPECT_NEAR(std::fmod(n.rotation() + 360, 360.0f), 0, 1e-3f); }},
        {"ScaleBy multiplies the start scale", 0, [] { return ScaleBy::create(0.5f, 2, 3); },
         [](Node& n) {
             EXPECT_FLOAT_EQ(n.scaleX(), 3);
             EXPECT_FLOAT_EQ(n.scaleY(), 4.5f);
         }},
        {"TintBy adds to each channel, clamped", 0, [] { return TintBy::create(0.5f, 100, -100, 10); },
         [](Node& n) {
             EXPECT_EQ(n.color(), (Color3B{200, 0, 110}));
         }},
        {"FadeIn ends opaque", 0, [] { return FadeIn::create(0.5f); },
         [](Node& n) { EXPECT_EQ(n.opacity(), 255); }},
    };
    // A new stage and node for each case, so nothing carries over from the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OnStage s;
        auto node = s.add();
        node->setRotation(c.startRotation);
        node->setScale(1.5f);
        node->setColor({100, 50, 100});
        node->setOpacity(0);
        RefPtr<Action> action = c.make();
        node->runAction(action);
        // The halfway case is checked after half its second; the rest after their whole half second.
        s.frames(30);
        c.check(*node);
    }
}

// A custom interval action, the way frame animations are built on the base.
class CountSteps : public ActionInterval {
public:
    static RefPtr<CountSteps> create(float d, std::vector<float>* seen) {
        RefPtr<CountSteps> a(new CountSteps(d));
        a->m_seen = seen;
        return a;
    }
    void update(float t) override { m_seen->push_back(t); }
    // Copies report into the same vector as the original.
    RefPtr<Action> clone() const override { return create(m_duration, m_seen); }

private:
    // Private, so instances come from create(), which sets m_seen; update() uses it without a null
    // check.
    explicit CountSteps(float d) : ActionInterval(d) {}
    // Not owned: the vector must outlive the action and its clones.
    std::vector<float>* m_seen = nullptr;
};

// 0.1 s is six frames, so progress goes 1/6, 2/6 and so on up to exactly 1. There is no update at
// 0, and the four extra frames add none after the end.
TEST(Actions, SubclassesSeeProgressEndingAtOne) {
    OnStage s;
    auto node = s.add();
    std::vector<float> seen;
    node->runAction(CountSteps::create(0.1f, &seen));
    s.frames(10);
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_NEAR(seen[0], 1 / 6.0f, 1e-5f);
    EXPECT_EQ(seen.back(), 1.0f);
}

}  // namespace
