/*
 * Puts timers, per-frame updates and actions on nodes and counts in which frames of a virtual
 * clock they run. OnStage supplies a harness with a running scene, and its add gives a node
 * already on that scene, since nodes off the stage do not tick. Each test schedules first, then
 * runs frames, and compares counts or frame numbers, mostly at 60 frames a second. Several tests
 * change the schedule from inside a callback, where the entry lists are in use and the order
 * within the frame matters.
 */
#include <gtest/gtest.h>

#include "engine/backend/headless/HeadlessHarness.h"
#include "engine/core/Actions.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "support/OnStage.h"
#include "support/TestNodes.h"

using namespace engine;

namespace {

using testing_nodes::OnStage;

TEST(Scheduler, IntervalTimerFiresOnItsFramesOfTheVirtualClock) {
    OnStage s;
    auto node = s.add();
    std::vector<uint64_t> frames;
    node->schedule(
        [&](float dt) {
            // The callback gets its interval, not the length of the frame that set it off.
            EXPECT_FLOAT_EQ(dt, 0.5f);
            frames.push_back(s.h.director().frameCount() + 1);  // the frame in progress
        },
        0.5f, "tick");
    // 0.5 s is 30 frames, so the calls fall on 30, 60 and 90, and the fourth would be due at 120.
    s.h.runFrames(91);
    EXPECT_EQ(frames, (std::vector<uint64_t>{30, 60, 90}));
}

// Interval and delay are in seconds. An interval of 0 means every frame.
struct TimerCase {
    float interval;
    unsigned repeat;
    float delay;
    std::vector<int> frames;  // frames (1-based) in which the callback runs, within the first 120
};

class SchedulerTimers : public ::testing::TestWithParam<TimerCase> {};

TEST_P(SchedulerTimers, RunOnTheExpectedFrames) {
    const TimerCase& c = GetParam();
    OnStage s;
    auto node = s.add();
    std::vector<int> frames;
    int frame = 0;
    node->schedule([&](float) { frames.push_back(frame); }, c.interval, c.repeat, c.delay, "t");
    // The loop counts with the variable the callback captured by reference, so each call records
    // the frame it runs in.
    for (frame = 1; frame <= 120; ++frame)
        s.h.runFrame();
    EXPECT_EQ(frames, c.frames);
}

// In the fourth case the delay of 0.25 s ends at frame 15 and one interval of 60 frames leads to
// 75. Without a delay, as in the third, the first call waits a full interval.
INSTANTIATE_TEST_SUITE_P(
    Cases, SchedulerTimers,
    ::testing::Values(TimerCase{0, 0, 1.0f, {60}},          // once after a delay
                      TimerCase{0, 0, 0, {1}},              // once, next frame
                      TimerCase{0.5f, 2, 0, {30, 60, 90}},  // repeat counts the calls after the first
                      TimerCase{1.0f, 1, 0.25f, {15, 75}},  // the delay comes first, then the interval
                      TimerCase{0, 3, 0, {1, 2, 3, 4}}));   // every frame, four times

TEST(Scheduler, ALongFrameOwesATimerSeveralCalls) {
    OnStage s;
    auto node = s.add();
    int calls = 0;
    // Each frame of 0.1 s owes two and a half calls, so the remainder has to carry over: 1 s /
    // 0.04 s = 25. Dropping it would give 20.
    node->schedule([&](float) { ++calls; }, 0.04f, "fast");
    for (int i = 0; i < 10; ++i)
        s.h.runFrame(0.1f);  // slow device: ten frames of 0.1 s
    EXPECT_EQ(calls, 25);
}

TEST(Scheduler, ScheduleOnceRunsOnceAndForgetsItself) {
    OnStage s;
    auto node = s.add();
    int calls = 0;
    node->scheduleOnce([&](float) { ++calls; }, 0.1f, "once");
    EXPECT_TRUE(node->isScheduled("once"));
    s.h.runSeconds(1);
    EXPECT_EQ(calls, 1);
    // The key is free again after the single call, with no unschedule needed.
    EXPECT_FALSE(node->isScheduled("once"));
}

TEST(Scheduler, UpdatesRunByPriorityEveryFrame) {
    OnStage s;
    std::vector<std::string> order;
    struct Ticker : Node {
        std::vector<std::string>* order = nullptr;
        std::string name;
        void update(float) override { order->push_back(name); }
    };
    auto make = [&](const char* name, int priority) {
        RefPtr<Ticker> t(new Ticker());
        t->order = &order;
        t->name = name;
        s.scene->addChild(t);
        t->scheduleUpdate(priority);
        return t;
    };
    // Added before a on purpose: the lower priority number runs first whatever the order of
    // adding, while b and c, equal at 0, keep the order in which they were scheduled.
    auto b = make("b", 0);
    auto a = make("a", -5);
    auto c = make("c", 0);
    s.h.runFrame();
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(Scheduler, PauseAndResumeStopAndRestartATargetsCallbacksAndActions) {
    OnStage s;
    auto node = s.add();
    auto other = s.add();
    int ticks = 0, otherTicks = 0;
    node->schedule([&](float) { ++ticks; }, "t");
    other->schedule([&](float) { ++otherTicks; }, "t");
    s.h.runFrames(3);
    // Pausing concerns this node alone, so the other one reaches 3 + 5 = 8 ticks.
    node->pauseSchedulerAndActions();
    s.h.runFrames(5);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(otherTicks, 8);
    node->resumeSchedulerAndActions();
    s.h.runFrames(2);
    // 3 + 2: the five paused frames are not made up.
    EXPECT_EQ(ticks, 5);
}

TEST(Scheduler, APausedNodeStaysPausedForTimersAndActionsAddedLater) {
    OnStage s;
    auto node = s.add();
    // Nothing is scheduled yet, so the pause has to be remembered for the node rather than marked
    // on existing entries.
    node->pauseSchedulerAndActions();
    int ticks = 0;
    node->schedule([&](float) { ++ticks; }, "t");
    node->runAction(MoveBy::create(0.1f, {10, 0}));
    s.h.runFrames(10);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(node->position(), Vec2(0, 0));
    node->resumeSchedulerAndActions();
    // Six frames are 0.1 s, just enough to finish the move, so no time was counted while paused.
    s.h.runFrames(6);
    EXPECT_EQ(ticks, 6);
    EXPECT_EQ(node->position(), Vec2(10, 0));
}

TEST(Scheduler, NodesOffTheStageDoNotTick) {
    OnStage s;
    auto node = Node::create();
    int ticks = 0;
    // Scheduling before the node has a parent is allowed; the timer waits until it is on the
    // stage.
    node->schedule([&](float) { ++ticks; }, "t");
    s.h.runFrames(3);
    EXPECT_EQ(ticks, 0);
    s.scene->addChild(node);
    s.h.runFrames(3);
    EXPECT_EQ(ticks, 3);
    // Without cleanup the timer itself is not dropped, so the count stands still because the node
    // has left the stage.
    node->removeFromParentAndCleanup(false);
    s.h.runFrames(3);
    EXPECT_EQ(ticks, 3);
}

TEST(Scheduler, CallbacksMayUnscheduleThemselvesAndOthersWhileDispatching) {
    OnStage s;
    auto a = s.add();
    auto b = s.add();
    int aCalls = 0, bCalls = 0;
    // Scheduled before b, so it runs first and can cancel a call that is still to come in the same
    // frame.
    a->schedule(
        [&](float) {
            ++aCalls;
            a->unschedule("a");
            b->unschedule("b");  // b comes later in this very frame: it must not run
        },
        "a");
    b->schedule([&](float) { ++bCalls; }, "b");
    s.h.runFrames(3);
    EXPECT_EQ(aCalls, 1);
    EXPECT_EQ(bCalls, 0);
}

TEST(Scheduler, ACallbackMayRescheduleItsOwnKey) {
    OnStage s;
    auto node = s.add();
    std::vector<int> frames;
    int frame = 0;
    // A named std::function captured by reference can pass itself on. It has to stay in scope for
    // as long as the timer may run.
    std::function<void(float)> tick = [&](float) {
        frames.push_back(frame);
        // The entry for this key is still finishing its call. Forgetting the old one afterwards
        // must not take the new one with it, or the list would end at 30.
        node->scheduleOnce(tick, 0.5f, "k");  // the next one, from inside the current one
    };
    node->scheduleOnce(tick, 0.5f, "k");
    for (frame = 1; frame <= 100; ++frame)
        s.h.runFrame();
    EXPECT_EQ(frames, (std::vector<int>{30, 60, 90}));
}

TEST(Scheduler, EntriesAddedWhileDispatchingStartNextFrame) {
    OnStage s;
    auto node = s.add();
    int late = 0;
    // The outer callback runs in frame 1 and adds a timer that is due every frame. It must wait
    // for frame 2, so one dispatch never grows while it runs.
    node->scheduleOnce([&](float) { node->schedule([&](float) { ++late; }, "late"); }, 0, "first");
    s.h.runFrame();
    EXPECT_EQ(late, 0);
    s.h.runFrame();
    EXPECT_EQ(late, 1);
}

TEST(Scheduler, ANodeMayRemoveItselfFromItsScheduledCallback) {
    OnStage s;
    int destroyed = 0;
    // -1 means the sibling has not run, which keeps that apart from the expected 0.
    int destroyedWhenSiblingRan = -1;
    {
        auto node = testing_nodes::CountedNode::create(&destroyed);
        s.scene->addChild(node);
        // Captured raw, because a counted reference held by the node's own timer would keep the
        // node alive.
        Node* raw = node.get();
        node->schedule([raw](float) { raw->removeFromParent(); }, "suicide");
        auto sibling = s.add();
        sibling->scheduleOnce([&](float) { destroyedWhenSiblingRan = destroyed; }, 0, "sibling");
    }
    s.h.runFrame();
    // The sibling runs later in the same frame and still sees the node undestroyed, although it
    // has already left its parent.
    EXPECT_EQ(destroyedWhenSiblingRan, 0);
    EXPECT_EQ(destroyed, 1);  // released after the frame, not in the middle of it
    s.h.runFrames(2);
    EXPECT_EQ(destroyed, 1);
}

TEST(Scheduler, DestroyedTargetsLeaveNoEntriesBehind) {
    OnStage s;
    Scheduler& scheduler = s.h.director().scheduler();
    // A baseline, so entries that belong to the stage itself do not matter.
    const size_t before = scheduler.entryCount();
    {
        auto node = Node::create();
        // This node never goes on stage, so nothing but its destruction can remove the entries.
        // The timer and the per-frame update count as one each.
        node->schedule([](float) {}, 1, "x");
        node->scheduleUpdate();
        EXPECT_EQ(scheduler.entryCount(), before + 2);
    }
    EXPECT_EQ(scheduler.entryCount(), before);
    {
        auto onlyUpdates = Node::create();  // a per-frame update alone must be forgotten too
        onlyUpdates->scheduleUpdate();
        EXPECT_EQ(scheduler.entryCount(), before + 1);
    }
    EXPECT_EQ(scheduler.entryCount(), before);
}

TEST(Director, PauseStopsSchedulersAndActionsButFramesStillDraw) {
    OnStage s;
    auto node = testing_nodes::QuadNode::create();
    s.scene->addChild(node);
    int ticks = 0;
    node->schedule([&](float) { ++ticks; }, "t");
    s.h.runFrames(2);
    s.h.director().pause();
    s.h.runFrames(5);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(s.h.quadsDrawnBy(node.get()), 1u);
    // 2 + 5: the renderer goes on producing frames while paused, although the ticks stay at 2.
    EXPECT_EQ(s.h.renderer().frameCount(), 7u);
    s.h.director().resume();
    s.h.runFrames(2);
    EXPECT_EQ(ticks, 4);
}

TEST(Director, AHugeFrameDeltaIsClamped) {
    OnStage s;
    auto node = s.add();
    std::vector<float> deltas;
    // With no interval given, the callback gets the frame's own delta, which makes the clamping
    // visible.
    node->schedule([&](float dt) { deltas.push_back(dt); }, "t");
    s.h.runFrame();
    s.h.runFrame(30.0f);  // the first frame after a 30 s stall
    // A negative delta becomes zero, so time stands still instead of running backwards. The frame
    // still counts and the callback still runs.
    s.h.runFrame(-1.0f);  // a clock set backwards
    ASSERT_EQ(deltas.size(), 3u);
    EXPECT_FLOAT_EQ(deltas[0], HeadlessHarness::kFrameStep);
    EXPECT_FLOAT_EQ(deltas[1], Director::kMaxFrameDelta);
    EXPECT_FLOAT_EQ(deltas[2], 0.0f);
}

TEST(Director, ClockTimedLoopClampsTheGapAfterAStall) {
    OnStage s;
    auto node = s.add();
    std::vector<float> deltas;
    node->schedule([&](float dt) { deltas.push_back(dt); }, "t");
    // mainLoop measures the delta from the clock itself, where runFrame is handed one. With no
    // earlier reading to subtract, the first delta is 0.
    s.h.director().mainLoop();  // first frame: no previous time
    s.h.clock().advance(0.02);
    s.h.director().mainLoop();
    s.h.stall(120);
    s.h.director().mainLoop();
    ASSERT_EQ(deltas.size(), 3u);
    EXPECT_FLOAT_EQ(deltas[0], 0);
    EXPECT_NEAR(deltas[1], 0.02f, 1e-4f);
    // The 120 s gap goes through the same limit as a delta passed in directly.
    EXPECT_FLOAT_EQ(deltas[2], Director::kMaxFrameDelta);
}

}  // namespace
