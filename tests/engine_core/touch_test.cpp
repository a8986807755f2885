/*
 * Drives a headless engine with made-up touches and checks which handlers hear them and in what
 * order. Each test builds a scene of layers that append lines to one shared Log, puts it on the
 * stage through the harness's Director, sends touches and compares the whole log, so an extra
 * event fails just like a missing one. Priority, z-order, nesting and touch mode decide the order.
 * Later tests change handlers from inside a callback, destroy layers while they are being called,
 * flip the global switch, and convert window pixels to design coordinates.
 */
#include <gtest/gtest.h>

#include "engine/backend/headless/HeadlessHarness.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/input/TouchDispatcher.h"
#include "support/TestNodes.h"

using namespace engine;
using testing_nodes::RecordingLayer;

namespace {

using Log = std::vector<std::string>;

// The settings of one layer in a table row. A smaller priority number is asked earlier. A layer
// that does not claim hears only the began event, and swallowing takes effect only together with a
// claim: a row with swallows true and claims false still lets the touch through. The mode comes
// last with a default, so one-by-one rows can leave it out.
struct LayerSpec {
    const char* name;
    int priority;
    bool swallows;
    bool claims;
    TouchMode mode = TouchMode::OneByOne;
};

// One row of the order table. The expected log is the complete one, so a layer that must stay
// silent is checked simply by not appearing in it.
struct OrderCase {
    const char* description;
    std::vector<LayerSpec> layers;  // added to the scene in this order (same z-order)
    Log expected;                   // after one tap
};

// The fixture adds nothing of its own; it exists to feed OrderCase rows to the test body, which
// builds a fresh harness and scene for each row.
class TouchOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(TouchOrder, OneTapReachesHandlersInTheClassicOrder) {
    const OrderCase& c = GetParam();
    HeadlessHarness h;
    auto scene = Scene::create();
    Log log;
    // Keeps the order of the row, because at equal priority and z-order the layer added last is
    // asked first. Adding them in reverse would turn the second row's result around.
    for (const LayerSpec& spec : c.layers)
        scene->addChild(
            RecordingLayer::create(&log, spec.name, spec.priority, spec.swallows, spec.claims, spec.mode));
    h.director().runWithScene(scene);
    // A tap is a press and a release with no move between them, so a claiming one-by-one layer
    // logs exactly began and ended.
    h.tap(100, 100);
    // The description is printed on failure, since the generated test names only carry an index.
    EXPECT_EQ(log, c.expected) << c.description;
}

constexpr TouchMode kAll = TouchMode::AllAtOnce;

// In the first row b at -1 is asked before a at 0, claims and swallows, so a logs nothing. Events
// go phase by phase: when b claims without swallowing, both began lines come before both ended
// lines. The mode outranks the number: s at -500 is all-at-once and still comes after a at 0, and
// it hears the touch only because a does not swallow it. The last two rows place the menu priority
// between -129 and 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, TouchOrder,
    ::testing::Values(OrderCase{"lower priority number first; a swallowing claim hides the touch",
                                {{"a", 0, true, true}, {"b", -1, true, true}},
                                {"b:began", "b:ended"}},
                      OrderCase{"equal priority: the later registration first",
                                {{"a", 0, true, true}, {"b", 0, true, true}},
                                {"b:began", "b:ended"}},
                      OrderCase{"a handler that does not claim passes the touch on",
                                {{"a", 0, true, true}, {"b", -1, true, false}},
                                {"b:began", "a:began", "a:ended"}},
                      OrderCase{"a claim without swallowing shares the touch",
                                {{"a", 0, true, true}, {"b", -1, false, true}},
                                {"b:began", "a:began", "b:ended", "a:ended"}},
                      OrderCase{"standard handlers come after targeted ones, with what was not swallowed",
                                {{"s", -500, false, false, kAll}, {"a", 0, false, true}},
                                {"a:began", "s:began*1", "a:ended", "s:ended*1"}},
                      OrderCase{"a swallowing targeted claim hides the touch from standard handlers",
                                {{"s", -500, false, false, kAll}, {"a", 0, true, true}},
                                {"a:began", "a:ended"}},
                      OrderCase{"a modal box at -129 comes before menus at the menu priority",
                                {{"box", -129, true, true}, {"menu", kMenuHandlerPriority, true, true}},
                                {"box:began", "box:ended"}},
                      OrderCase{"a non-claiming menu lets the touch reach a layer behind it",
                                {{"layer", 0, true, true}, {"menu", kMenuHandlerPriority, true, false}},
                                {"menu:began", "layer:began", "layer:ended"}}));

// At equal priority the layer drawn on top is asked first, and this follows the z-order as it is
// now, not as it was when the handlers were registered. Both layers swallow, so the log names just
// the one that was asked first.
TEST(Touch, OrderFollowsAZOrderChangeMadeAfterRegistration) {
    HeadlessHarness h;
    auto scene = Scene::create();
    Log log;
    auto a = RecordingLayer::create(&log, "a", 0, true, true);
    auto b = RecordingLayer::create(&log, "b", 0, true, true);
    scene->addChild(a, 1);
    scene->addChild(b, 2);
    h.director().runWithScene(scene);
    h.tap(10, 10);
    EXPECT_EQ(log, (Log{"b:began", "b:ended"}));
    // Emptied so that the next comparison covers the second tap alone.
    log.clear();
    // Raises a from 1 to 3, past b at 2, without adding it again or touching its handler. An order
    // computed once and kept would still send the next tap to b.
    a->setZOrder(3);  // now drawn above b
    h.tap(10, 10);
    EXPECT_EQ(log, (Log{"a:began", "a:ended"}));
}

// A child is drawn over its parent, so it gets the first chance at the touch. Here it swallows,
// and the parent must log nothing at all.
TEST(Touch, ChildLayersComeBeforeTheirParentsAtEqualPriority) {
    HeadlessHarness h;
    auto scene = Scene::create();
    Log log;
    auto parent = RecordingLayer::create(&log, "parent", 0, true, true);
    auto child = RecordingLayer::create(&log, "child", 0, true, true);
    // The child is attached before the parent joins the scene, so both come onto the stage
    // together when the scene starts running.
    parent->addChild(child);
    scene->addChild(parent);
    h.director().runWithScene(scene);
    h.tap(10, 10);
    EXPECT_EQ(log, (Log{"child:began", "child:ended"}));
}

// The answer to the began event settles the rest of the touch. Layer b is asked first at -1 but
// does not claim, so the move and the release skip it and go to a only.
TEST(Touch, MovedAndEndedGoOnlyToTheClaimer) {
    HeadlessHarness h;
    auto scene = Scene::create();
    Log log;
    scene->addChild(RecordingLayer::create(&log, "a", 0, true, true));
    scene->addChild(RecordingLayer::create(&log, "b", -1, false, false));
    h.director().runWithScene(scene);
    h.touchDown(10, 10);
    h.touchMove(20, 20);
    h.touchUp(30, 30);
    EXPECT_EQ(log, (Log{"b:began", "a:began", "a:moved", "a:ended"}));
}

// Covers changes to the handler list while it is being walked. A handler switched off is skipped
// at once even though its turn had not come yet; a handler added hears nothing of the current
// touch, not even its end, and joins in with the next one.
TEST(Touch, HandlersAddedOrRemovedDuringDispatchApplyAfterIt) {
    HeadlessHarness h;
    auto scene = Scene::create();
    Log log;
    auto first = RecordingLayer::create(&log, "first", -2, false, true);
    auto removed = RecordingLayer::create(&log, "removed", -1, false, true);
    // Left out of the scene for now. Its priority of -3 would put it ahead of the other two, so
    // its absence from the first log shows that the addition waited.
    auto added = RecordingLayer::create(&log, "added", -3, false, true);
    scene->addChild(first);
    scene->addChild(removed);
    h.director().runWithScene(scene);
    // Runs on both taps. The parent check keeps the second run from adding the same node twice,
    // while switching off the removed layer again changes nothing.
    first->onBegan = [&](Touch*) {
        removed->setTouchEnabled(false);
        if (!added->parent())
            scene->addChild(added);
    };
    h.tap(10, 10);
    // The removed layer would have been next at -1, and it can claim, so a single line from it
    // would mean that the walk still used the old list.
    EXPECT_EQ(log, (Log{"first:began", "first:ended"}));
    log.clear();
    h.tap(10, 10);
    // The order is now -3, then -2. Neither layer swallows, so each phase visits both before the
    // next phase begins.
    EXPECT_EQ(log, (Log{"added:began", "first:began", "added:ended", "first:ended"}));
}

// A layer may drop the last reference to itself from inside its own callback. The dispatcher must
// get through that call without using a dead layer, and must have let go of it once the tap is
// over, or the destruction count would lag behind.
TEST(Touch, ALayerMayRemoveItselfFromItsTouchHandlers) {
    HeadlessHarness h;
    auto scene = Scene::create();
    Log log;
    int destroyed = 0;
    // Counts destructions through a pointer to the test's counter. The pointer has to be set
    // before the layer can die, because the destructor writes through it unchecked. The layers are
    // made with new because RecordingLayer's create would not build this type, so touch mode and
    // enabling are set by hand.
    struct Dying : RecordingLayer {
        int* destroyed = nullptr;
        ~Dying() override { ++*destroyed; }
    };
    {
        // The inner block ends this reference before the tap, which leaves the scene as the owner.
        // If it lived on, removal would not destroy the layer and the count would stay at 0.
        RefPtr<Dying> inBegan(new Dying());
        inBegan->destroyed = &destroyed;
        inBegan->setTouchMode(TouchMode::OneByOne);
        inBegan->setTouchEnabled(true);
        // Captures a raw pointer, since a RefPtr stored in the layer's own callback would keep the
        // layer alive forever.
        inBegan->onBegan = [raw = inBegan.get()](Touch*) { raw->removeFromParent(); };
        scene->addChild(inBegan);
    }
    h.director().runWithScene(scene);
    h.tap(10, 10);
    EXPECT_EQ(destroyed, 1);
    {
        // The same again for the last event of a touch, this time with a layer added to a scene
        // that is already running.
        RefPtr<Dying> inEnded(new Dying());
        inEnded->destroyed = &destroyed;
        inEnded->setTouchMode(TouchMode::OneByOne);
        inEnded->setTouchEnabled(true);
        inEnded->onEnded = [raw = inEnded.get()] { raw->removeFromParent(); };
        scene->addChild(inEnded);
    }
    // The first tap's release removes and destroys the layer. The second tap then runs with no
    // layer left, and the count must stay at 2.
    h.tap(10, 10);
    h.tap(10, 10);
    EXPECT_EQ(destroyed, 2);
    // No entry may remain for either layer, as it would point to a destroyed object.
    EXPECT_EQ(h.director().touchDispatcher().handlerCount(), 0u);
}

// Claims (and swallows) only the touches left of x = 100; logs "<name>:<event>#<id>".
class LeftHalfClaimer : public Layer {
public:
    // The log is set before touches are enabled, because record writes through it without a null
    // check.
    static RefPtr<LeftHalfClaimer> create(Log* log) {
        RefPtr<LeftHalfClaimer> layer(new LeftHalfClaimer());
        layer->m_log = log;
        layer->setTouchMode(TouchMode::OneByOne);
        layer->setSwallowsTouches(true);
        layer->setTouchEnabled(true);
        return layer;
    }
    bool onTouchBegan(Touch* t) override {
        // Logged before the decision, so refused touches show up too: a finger at x = 500 still
        // leaves a began line, but no moved or ended line.
        record("began", t);
        // The bound is exclusive: x = 99 is claimed and x = 100 is not.
        return t->location.x < 100;
    }
    void onTouchMoved(Touch* t) override { record("moved", t); }
    void onTouchEnded(Touch* t) override { record("ended", t); }

private:
    void record(const char* event, Touch* t) {
        m_log->push_back(std::string("T:") + event + "#" + std::to_string(t->id));
    }
    Log* m_log = nullptr;
};

// A multi-touch layer logging "<name>:<event>[ids]".
class SetRecorder : public Layer {
public:
    // Touches are enabled last, after the log, name, mode and priority are in place.
    static RefPtr<SetRecorder> create(Log* log, std::string name, int priority) {
        RefPtr<SetRecorder> layer(new SetRecorder());
        layer->m_log = log;
        layer->m_name = std::move(name);
        layer->setTouchMode(TouchMode::AllAtOnce);
        layer->setTouchPriority(priority);
        layer->setTouchEnabled(true);
        return layer;
    }
    void onTouchesBegan(const TouchSet& set) override { record("began", set); }
    void onTouchesMoved(const TouchSet& set) override { record("moved", set); }
    void onTouchesEnded(const TouchSet& set) override { record("ended", set); }
    void onTouchesCancelled(const TouchSet& set) override { record("cancelled", set); }

private:
    void record(const char* event, const TouchSet& set) {
        // The comma depends on ids being empty, so it stands between ids and not before the first.
        // Fingers 1 and 2 give "early:began[1,2]", in the order of the set.
        std::string ids;
        for (const Touch* t : set)
            ids += (ids.empty() ? "" : ",") + std::to_string(t->id);
        m_log->push_back(m_name + ":" + event + "[" + ids + "]");
    }
    Log* m_log = nullptr;
    std::string m_name;
};

// Follows three fingers through both kinds of handler. The one-by-one layer is asked about each
// finger in turn; what it does not swallow then goes to each standard handler as one set. Layer
// "late" is added first but has priority 5, so it comes after "early" at -5.
TEST(Touch, StandardHandlersGetEveryFingerNobodySwallowedAsOneSet) {
    HeadlessHarness h;
    auto scene = Scene::create();
    Log log;
    scene->addChild(SetRecorder::create(&log, "late", 5));
    scene->addChild(SetRecorder::create(&log, "early", -5));
    scene->addChild(LeftHalfClaimer::create(&log));
    h.director().runWithScene(scene);
    Director& d = h.director();
    // Finger 0 at x = 50 is claimed and swallowed. Fingers 1 and 2 lie right of 100 and are
    // refused, so they form the set [1,2].
    d.handleDesignTouches(TouchPhase::Began, {{0, {50, 50}}, {1, {500, 50}}, {2, {600, 60}}});
    EXPECT_EQ(log, (Log{"T:began#0", "T:began#1", "T:began#2", "early:began[1,2]", "late:began[1,2]"}));
    log.clear();
    // The refused fingers are not offered to the one-by-one layer again, so it logs a move for
    // finger 0 only.
    d.handleDesignTouches(TouchPhase::Moved, {{0, {55, 50}}, {1, {505, 50}}, {2, {605, 60}}});
    EXPECT_EQ(log, (Log{"T:moved#0", "early:moved[1,2]", "late:moved[1,2]"}));
    log.clear();
    // Two separate calls, so each release is reported alone: finger 1 to the standard handlers,
    // finger 0 to its claimer. Finger 2 stays down, which leaves one active touch.
    d.handleDesignTouches(TouchPhase::Ended, {{1, {505, 50}}});
    d.handleDesignTouches(TouchPhase::Ended, {{0, {55, 50}}});
    EXPECT_EQ(log, (Log{"early:ended[1]", "late:ended[1]", "T:ended#0"}));
    EXPECT_EQ(d.touchDispatcher().activeTouchCount(), 1u);
    log.clear();
    // A scene change cancels the finger still down, for the multi-touch handlers too.
    d.replaceScene(Scene::create());
    h.runFrame();
    // Only finger 2 was still down. The one-by-one layer hears nothing, since its own touch had
    // already ended.
    EXPECT_EQ(log, (Log{"early:cancelled[2]", "late:cancelled[2]"}));
    EXPECT_EQ(d.touchDispatcher().activeTouchCount(), 0u);
}

// Touches that arrive while the switch is off are lost, not kept for later: after switching on
// again the log holds the second tap only.
TEST(Touch, TheGlobalSwitchDropsEverything) {
    HeadlessHarness h;
    auto scene = Scene::create();
    Log log;
    scene->addChild(RecordingLayer::create(&log, "a", 0, true, true));
    h.director().runWithScene(scene);
    h.director().setDispatchEvents(false);
    h.tap(10, 10);
    EXPECT_TRUE(log.empty());
    h.director().setDispatchEvents(true);
    h.tap(10, 10);
    EXPECT_EQ(log, (Log{"a:began", "a:ended"}));
}

// Switching off outside a dispatch cancels at once, inside the call itself, so that a layer which
// saw a press is never left waiting for its end.
TEST(Touch, SwitchingTouchesOffCancelsTheTouchesInProgress) {
    HeadlessHarness h;
    auto scene = Scene::create();
    Log log;
    scene->addChild(RecordingLayer::create(&log, "a", 0, true, true));
    h.director().runWithScene(scene);
    h.touchDown(10, 10);
    h.director().setDispatchEvents(false);
    EXPECT_EQ(log, (Log{"a:began", "a:cancelled"}));
    h.touchUp(10, 10);  // dropped: its touch is already over
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(h.director().touchDispatcher().activeTouchCount(), 0u);
    h.director().setDispatchEvents(true);
    log.clear();
    // A fresh tap works normally, which shows that nothing of the cancelled touch was left behind.
    h.tap(10, 10);
    EXPECT_EQ(log, (Log{"a:began", "a:ended"}));
}

// Here the switch is flipped from within a callback, so the cancelling has to wait until the
// running dispatch is done. Otherwise the second layer would miss the end of finger 0 or hear it
// too late.
TEST(Touch, AHandlerSwitchingTouchesOffCancelsTheOtherFingersAfterItsDispatch) {
    HeadlessHarness h;
    auto scene = Scene::create();
    Log log;
    auto first = RecordingLayer::create(&log, "first", -1, false, true);
    auto second = RecordingLayer::create(&log, "second", 0, false, true);
    scene->addChild(first);
    scene->addChild(second);
    h.director().runWithScene(scene);
    // Both layers claim without swallowing, so each of the two fingers belongs to both of them.
    // The four began lines are then cleared away.
    h.touchDown(10, 10, 0);
    h.touchDown(20, 20, 1);
    log.clear();
    // Lifting finger 0 makes the first handler switch touches off (say, to stop double taps during an
    // animation); the second handler still hears the end of finger 0, then both hear finger 1 cancelled.
    first->onEnded = [&h] { h.director().setDispatchEvents(false); };
    h.touchUp(10, 10, 0);
    EXPECT_EQ(log, (Log{"first:ended", "second:ended", "first:cancelled", "second:cancelled"}));
    EXPECT_EQ(h.director().touchDispatcher().activeTouchCount(), 0u);
    // The waiting applies to the cancelling only; the switch itself must still be off afterwards.
    EXPECT_FALSE(h.director().touchDispatcher().isDispatchEvents());
}

// Checks the way from window pixels, counted from the top-left, to design coordinates, counted
// from the bottom-left, with bars at the sides.
TEST(Touch, WindowTouchesAreConvertedThroughTheLetterbox) {
    HeadlessHarness h({1920, 1080});  // wider than 3:2: bars left and right
    const Viewport& v = h.director().viewport();
    // The height decides the scale: 1080 / 640 = 1.6875. A design width of 960 then fills 1620
    // pixels, and the remaining 300 are split into two bars of 150.
    EXPECT_FLOAT_EQ(v.scale, 1.6875f);
    EXPECT_FLOAT_EQ(v.viewportPx.origin.x, 150);
    EXPECT_FLOAT_EQ(v.viewportPx.origin.y, 0);
    auto scene = Scene::create();
    Log log;
    auto layer = RecordingLayer::create(&log, "a", 0, true, true);
    Vec2 inView;
    // Reads the view location while the touch is being delivered. It has the same x as the design
    // location but counts y from the top, so 40 there matches 640 - 40 = 600.
    layer->onBegan = [&](Touch* t) { inView = t->locationInView(); };
    scene->addChild(layer);
    h.director().runWithScene(scene);
    // Pixel (150 + 1.6875 * 100, 1.6875 * 40) from the window's top-left is design (100, 600).
    h.director().handleTouches(TouchPhase::Began, {TouchPoint{0, {150 + 168.75f, 67.5f}}});
    // Compared with a tolerance because subtracting the bar and dividing by the scale is done in
    // floating point.
    EXPECT_NEAR(layer->lastLocation.x, 100, 1e-3f);
    EXPECT_NEAR(layer->lastLocation.y, 600, 1e-3f);
    EXPECT_NEAR(inView.x, 100, 1e-3f);
    EXPECT_NEAR(inView.y, 40, 1e-3f);
    h.director().handleTouches(TouchPhase::Ended, {TouchPoint{0, {150 + 168.75f, 67.5f}}});
    EXPECT_EQ(log, (Log{"a:began", "a:ended"}));
}

// The back key needs two things at once: the keypad enabled and the layer on the stage. Layer
// "off" lacks the stage, "deaf" lacks the keypad, and only "on" has both.
TEST(Touch, BackKeyReachesKeypadLayersOnTheStageOnly) {
    HeadlessHarness h;
    auto scene = Scene::create();
    Log log;
    auto on = RecordingLayer::create(&log, "on", 0, true, true);
    on->setKeypadEnabled(true);
    auto off = RecordingLayer::create(&log, "off", 0, true, true);
    off->setKeypadEnabled(true);
    auto deaf = RecordingLayer::create(&log, "deaf", 0, true, true);
    scene->addChild(on);
    scene->addChild(deaf);
    h.director().runWithScene(scene);
    h.pressBack();
    EXPECT_EQ(log, (Log{"on:back"}));
    // The keypad setting stays on, so the silence that follows comes from leaving the stage alone.
    on->removeFromParent();
    log.clear();
    h.pressBack();
    EXPECT_TRUE(log.empty());
}

}  // namespace
