/*
 * Drives the director one frame at a time on a virtual clock and checks when scenes change, what
 * is drawn and when callbacks run. A logging scene writes each lifecycle step with the current
 * frame count, and its single named quad shows up in the drawn texts, so order and picture can be
 * checked together. Scene changes and the end are requested first and take effect in the next
 * frame, which is why the tests look both before and after running one. The log is declared ahead
 * of the harness so that it outlives the scenes writing to it.
 */
#include <gtest/gtest.h>

#include "engine/backend/headless/HeadlessHarness.h"
#include "engine/core/Actions.h"
#include "engine/core/Application.h"
#include "engine/core/Layer.h"
#include "engine/core/TaskQueue.h"
#include "engine/core/Transition.h"
#include "support/TestNodes.h"

using namespace engine;
using testing_nodes::QuadNode;

namespace {

// A scene that logs its lifecycle with the frame it happened in.
class LoggingScene : public Scene {
public:
    // The log is borrowed and must outlive the scene. The quad covers the whole 960 x 640 stage
    // and carries the scene's name, which is how drawnTexts tells which scene was drawn.
    static RefPtr<LoggingScene> create(std::vector<std::string>* log, std::string name) {
        RefPtr<LoggingScene> s(new LoggingScene());
        s->m_log = log;
        s->m_name = std::move(name);
        s->addChild(QuadNode::create({960, 640}, s->m_name));
        return s;
    }
    // The base class enters first and the line is written after it. onExit turns this round and
    // writes its line while the scene is still entered.
    void onEnter() override {
        Scene::onEnter();
        record("enter");
    }
    void onEnterTransitionDidFinish() override {
        Scene::onEnterTransitionDidFinish();
        record("ready");
    }
    void onExit() override {
        record("exit");
        Scene::onExit();
    }

private:
    // frameCount counts finished frames, so anything that happens during the very first frame is
    // stamped @0.
    void record(const char* what) {
        m_log->push_back(m_name + ":" + what + "@" + std::to_string(Director::getInstance()->frameCount()));
    }
    std::vector<std::string>* m_log = nullptr;
    std::string m_name;
};

using Log = std::vector<std::string>;

TEST(Director, ReplaceSceneHappensAtTheNextFrame) {
    Log log;
    HeadlessHarness h;
    h.director().runWithScene(LoggingScene::create(&log, "a"));
    h.runFrames(2);
    h.director().replaceScene(LoggingScene::create(&log, "b"));
    // The replacement is only pending: the last drawn frame still holds the old scene.
    EXPECT_EQ(h.drawnTexts(), (std::vector<std::string>{"a"}));
    h.runFrame();
    EXPECT_EQ(h.drawnTexts(), (std::vector<std::string>{"b"}));
    // Two frames are finished when the third makes the swap, so all three steps carry @2. The old
    // scene exits before the new one enters.
    EXPECT_EQ(log, (Log{"a:enter@0", "a:ready@0", "a:exit@2", "b:enter@2", "b:ready@2"}));
}

// One kind of transition. make wraps the incoming scene in a transition of the given length, and
// name becomes part of the test's name.
struct TransitionCase {
    const char* name;
    float duration;
    std::function<RefPtr<Scene>(float, Scene*)> make;
};

class Transitions : public ::testing::TestWithParam<TransitionCase> {};

TEST_P(Transitions, FinishOnTheVirtualClockWithTouchesOffMeanwhile) {
    const TransitionCase& c = GetParam();
    Log log;
    HeadlessHarness h;
    h.director().runWithScene(LoggingScene::create(&log, "a"));
    auto b = LoggingScene::create(&log, "b");
    std::vector<std::string> touches;
    auto layer = testing_nodes::RecordingLayer::create(&touches, "layer", 0, true, true);
    b->addChild(layer);
    h.director().replaceScene(c.make(c.duration, b));
    // Scene a enters as soon as runWithScene is called, before any frame, so its lines are dropped
    // to leave only what the transition causes.
    log.clear();
    // Rounded rather than cut off, so a float product just under a whole number does not lose a
    // frame. 0.5 s gives 30 frames and 0.6 s gives 36.
    const int frames = int(std::lround(c.duration * 60));
    h.runFrame();  // the transition starts: b enters, a stays until the end
    EXPECT_EQ(log, (Log{"b:enter@0"}));
    EXPECT_TRUE(h.director().isTransitionRunning());
    // The layer is already on stage with its scene, so silence here means the transition is
    // holding touches back.
    h.tap(10, 10);
    EXPECT_TRUE(touches.empty());
    // One frame has run and one follows, so frames - 2 stops just short of the end. For 0.5 s that
    // is 1 + 28 + 1 = 30, and the last one is stamped @29.
    h.runFrames(frames - 2);
    EXPECT_EQ(log.size(), 1u);
    h.runFrame();  // duration reached
    EXPECT_EQ(log, (Log{"b:enter@0", "a:exit@" + std::to_string(frames - 1),
                        "b:ready@" + std::to_string(frames - 1)}));
    // The transition was itself the running scene; once done it hands over to the bare incoming
    // scene.
    EXPECT_EQ(h.director().runningScene(), b.get());
    EXPECT_FALSE(h.director().isTransitionRunning());
    h.runFrame();
    EXPECT_EQ(h.drawnTexts(), (std::vector<std::string>{"b"}));
    // The same tap as before now reaches the layer, so touches were switched back on.
    h.tap(10, 10);
    EXPECT_EQ(touches, (std::vector<std::string>{"layer:began", "layer:ended"}));
}

// The four kinds share one test body. The last lambda turns each case's name into the test suffix,
// so names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Transitions,
    ::testing::Values(
        TransitionCase{"fade", 0.5f,
                       [](float d, Scene* s) -> RefPtr<Scene> { return TransitionFade::create(d, s); }},
        TransitionCase{"white", 0.5f,
                       [](float d, Scene* s) -> RefPtr<Scene> {
                           return TransitionFade::create(d, s, {255, 255, 255});
                       }},
        TransitionCase{"tilesBL", 0.6f,
                       [](float d, Scene* s) -> RefPtr<Scene> { return TransitionFadeBL::create(d, s); }},
        TransitionCase{"tilesTR", 0.6f,
                       [](float d, Scene* s) -> RefPtr<Scene> { return TransitionFadeTR::create(d, s); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Director, FadeThroughWhiteShowsTheOldSceneThenFullWhiteThenTheNewOne) {
    Log log;
    HeadlessHarness h;
    h.director().runWithScene(LoggingScene::create(&log, "a"));
    auto fade = TransitionFade::create(0.5f, LoggingScene::create(&log, "b"), {255, 255, 255});
    h.director().replaceScene(fade);
    h.runFrames(6);  // 0.1 s: the old scene under a light veil
    EXPECT_EQ(h.drawnTexts(), (std::vector<std::string>{"a"}));
    // The veil is one quad drawn by the transition itself, and it comes last so that it lies over
    // the scene.
    ASSERT_EQ(h.quadsDrawnBy(fade.get()), 1u);
    const DrawQuad& veil = h.lastFrame().quads().back();
    EXPECT_EQ(veil.color.r, 255);
    // The veil closes over the first half, 0.25 s. After 0.1 s it is at 0.4, and 0.4 x 255 = 102.
    EXPECT_NEAR(veil.color.a, 102, 1);
    h.runFrames(9);  // 0.25 s: all white, the new scene behind it
    // 6 + 9 = 15 frames make 0.25 s. The scenes are exchanged at this point because full cover
    // hides the jump.
    EXPECT_EQ(h.lastFrame().quads().back().color.a, 255);
    EXPECT_EQ(h.drawnTexts(), (std::vector<std::string>{"b"}));
}

TEST(Director, TiledFadeCoversTowardTheNamedCorner) {
    Log log;
    HeadlessHarness h;
    h.director().runWithScene(LoggingScene::create(&log, "a"));
    auto toBL = TransitionFadeBL::create(0.6f, LoggingScene::create(&log, "b"));
    auto toTR = TransitionFadeTR::create(0.6f, LoggingScene::create(&log, "c"));
    // Column 0, row 0 is the bottom-left tile, so these two indices name the top-right one.
    const int right = TransitionFadeTiles::kColumns - 1, top = TransitionFadeTiles::kRows - 1;
    // Toward the bottom-left: the top-right tile closes first and the bottom-left one last.
    EXPECT_GT(toBL->tileCoverage(right, top, 0.2f), toBL->tileCoverage(0, 0, 0.2f));
    EXPECT_GT(toTR->tileCoverage(0, 0, 0.2f), toTR->tileCoverage(right, top, 0.2f));
    // The last argument is progress from 0 to 1, not seconds. Both ends must be exactly clear and
    // the middle exactly covered for every tile, or the scene change at the half would show
    // through.
    for (int col = 0; col <= right; ++col) {
        for (int row = 0; row <= top; ++row) {
            EXPECT_EQ(toBL->tileCoverage(col, row, 0.0f), 0.0f);
            EXPECT_EQ(toBL->tileCoverage(col, row, 0.5f), 1.0f);  // fully covered at the half
            EXPECT_EQ(toBL->tileCoverage(col, row, 1.0f), 0.0f);
        }
    }
    // Along the wave, coverage never increases toward the target corner.
    EXPECT_GE(toBL->tileCoverage(5, 4, 0.3f), toBL->tileCoverage(4, 4, 0.3f));
    // The same rule along a column; the check above steps along a row.
    EXPECT_GE(toBL->tileCoverage(4, 4, 0.3f), toBL->tileCoverage(4, 3, 0.3f));
    h.director().replaceScene(toBL);
    // 18 frames are 0.3 s, half of 0.6 s. Each tile is then drawn as one quad, so the count equals
    // columns times rows.
    h.runFrames(18);  // the half: the screen is all tiles over the old scene
    EXPECT_EQ(h.quadsDrawnBy(toBL.get()), size_t(TransitionFadeTiles::kColumns * TransitionFadeTiles::kRows));
}

TEST(Director, TiledFadeFramesShowWholeTilesOrClearGapsNeverHairlinesOrSpecks) {
    // At 60 frames a second and at the 10 a slow window gets (every frame's delta clamped to 0.1 s).
    for (float dt : {1.0f / 60, Director::kMaxFrameDelta}) {
        SCOPED_TRACE(dt);
        Log log;
        HeadlessHarness h;
        h.director().runWithScene(LoggingScene::create(&log, "a"));
        h.runFrame();
        auto tiles = TransitionFadeBL::create(0.6f, LoggingScene::create(&log, "b"));
        h.director().replaceScene(tiles);
        const float tileW = 960.0f / TransitionFadeTiles::kColumns,
                    tileH = 640.0f / TransitionFadeTiles::kRows;
        int frames = 0;
        // The limit keeps a transition that never finishes from hanging the test; the check after
        // the loop then fails. About 36 frames are needed at the fine step and about 6 at the
        // coarse one.
        while (!tiles->isFinished() && frames < 200) {
            h.runFrame(dt);
            ++frames;
            for (const DrawQuad& q : h.lastFrame().quads()) {
                // The scenes draw quads too; only those of the transition are tiles.
                if (q.node != tiles.get())
                    continue;
                // Vertices 0 and 1 span the width, and 0 and 3 the height.
                const float w = q.vertices[1].position.x - q.vertices[0].position.x;
                const float hgt = q.vertices[3].position.y - q.vertices[0].position.y;
                // The small tolerance absorbs float rounding in the vertex positions.
                const bool whole = w >= tileW - 1e-3f && hgt >= tileH - 1e-3f;
                // A shrunk tile leaves a gap of at least a tenth of a tile on each side, and is a tenth
                // of one at least.
                EXPECT_TRUE(whole || (w <= tileW * TransitionFadeTiles::kSolidCoverage + 1e-3f &&
                                      w >= tileW * TransitionFadeTiles::kNoCoverage - 1e-3f))
                    << "frame " << frames << ": a tile " << w << " x " << hgt;
            }
        }
        EXPECT_TRUE(tiles->isFinished());
    }
}

TEST(Director, NodesRemovedDuringAFrameAreReleasedAfterIt) {
    HeadlessHarness h;
    auto scene = Scene::create();
    h.director().runWithScene(scene);
    int destroyed = 0;
    bool aliveAtDraw = false;
    // Runs a given function in the middle of a frame's updates.
    struct Watcher : Node {
        std::function<void()> onUpdate;
        void update(float) override { onUpdate(); }
    };
    RefPtr<Watcher> watcher(new Watcher());
    scene->addChild(watcher);
    {
        auto victim = testing_nodes::CountedNode::create(&destroyed);
        scene->addChild(victim);
        // A raw pointer, so the lambda does not keep the victim alive. Once this block ends the
        // scene holds the reference, and removal gives it up.
        Node* raw = victim.get();
        watcher->onUpdate = [&, raw] {
            if (raw->parent()) {
                raw->removeFromParent();
                // Read straight after the removal, still inside the update: the node has left its
                // parent but must not be destroyed yet.
                aliveAtDraw = destroyed == 0;
            }
        };
    }
    // Scheduled only after onUpdate is set, since calling an empty std::function throws.
    watcher->scheduleUpdate();
    h.runFrame();
    EXPECT_TRUE(aliveAtDraw);
    EXPECT_EQ(destroyed, 1);
}

TEST(Director, EndTakesTheSceneOffTheStage) {
    Log log;
    HeadlessHarness h;
    h.director().runWithScene(LoggingScene::create(&log, "a"));
    h.runFrame();
    h.director().end();
    // end only asks for the end. The scene leaves in the next frame, which is the second one and
    // so is stamped @1.
    EXPECT_FALSE(h.director().isEnded());
    h.runFrame();
    EXPECT_TRUE(h.director().isEnded());
    EXPECT_EQ(h.director().runningScene(), nullptr);
    EXPECT_EQ(log.back(), "a:exit@1");
}

TEST(Director, StoppedAnimationRunsNoFrames) {
    HeadlessHarness h;
    auto scene = Scene::create();
    h.director().runWithScene(scene);
    int ticks = 0;
    scene->schedule([&](float) { ++ticks; }, "t");
    h.director().stopAnimation();
    // The harness asks for five frames, but a stopped director runs none. They are not made up
    // later either: two frames after the restart give two ticks.
    h.runFrames(5);
    EXPECT_EQ(ticks, 0);
    h.director().startAnimation();
    h.runFrames(2);
    EXPECT_EQ(ticks, 2);
}

TEST(Director, TasksPostedFromOtherThreadsRunInTheNextFrame) {
    HeadlessHarness h;
    h.director().runWithScene(Scene::create());
    int ran = 0;
    std::thread worker([&] { TaskQueue::shared().post([&] { ++ran; }); });
    // Joining first means the post is complete, so the zero below shows that the task waits for a
    // frame instead of running on the posting thread. It also keeps both threads from touching ran
    // at once.
    worker.join();
    EXPECT_EQ(ran, 0);
    h.runFrame();
    EXPECT_EQ(ran, 1);
}

// Records the order of the platform callbacks. Going to the background both stops the frames and
// pauses the director, and coming back undoes the two in reverse order.
class TestApp : public Application {
public:
    std::vector<std::string> calls;
    bool applicationDidFinishLaunching() override {
        calls.push_back("launch");
        Director::getInstance()->setAnimationInterval(1.0 / 60);
        Director::getInstance()->runWithScene(Scene::create());
        return true;
    }
    void applicationDidEnterBackground() override {
        calls.push_back("background");
        Director::getInstance()->stopAnimation();
        Director::getInstance()->pause();
    }
    void applicationWillEnterForeground() override {
        calls.push_back("foreground");
        Director::getInstance()->resume();
        Director::getInstance()->startAnimation();
    }
};

TEST(Director, ApplicationCallbacksFollowTheLifecycle) {
    HeadlessHarness h;
    TestApp app;
    // Constructing the application is enough to make it the shared instance.
    EXPECT_EQ(Application::getInstance(), &app);
    EXPECT_TRUE(h.launch(app));
    ASSERT_NE(h.director().runningScene(), nullptr);
    auto node = Node::create();
    h.director().runningScene()->addChild(node);
    // 60 units in one second is one unit a frame, so the position counts the frames the action has
    // run.
    node->runAction(MoveBy::create(1, {60, 0}));
    h.runFrames(30);
    h.enterBackground();
    h.enterBackground();  // repeated platform calls do not repeat the callback
    // The clock jumps by 300 s while in the background, and the three frames asked for next must
    // not move the node.
    h.stall(300);
    h.runFrames(3);
    h.enterForeground();
    h.runFrame();  // first frame back: no jump
    EXPECT_NEAR(node->position().x, 30, 1e-3f);
    h.runFrames(30);
    // 30 frames before and 30 after the pause complete the second, and the action ends on its
    // exact target.
    EXPECT_EQ(node->position().x, 60);
    EXPECT_EQ(app.calls, (std::vector<std::string>{"launch", "background", "foreground"}));
}

}  // namespace
