/*
 * Drives a headless engine through small scenes and checks what the harness reports back: node
 * lookups, virtual time, synthetic drags, drawn quads, notifications, sounds and HTTP requests.
 * Each test creates its harness first, then hands the director a scene. The draw record is filled
 * by running frames, so a frame must pass before it is read. AudioEngine and HttpClient are shared
 * objects, so the last test installs its own device and transport and drops them when done.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "engine/backend/headless/HeadlessHarness.h"
#include "engine/core/Actions.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/Scene.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/HttpClient.h"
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
    // The third argument is the tag. This quad sits two levels below the scene, so the lookup has
    // to descend past box to find it.
    box->addChild(deep, 0, 42);
    scene->addChild(box);
    scene->addChild(QuadNode::create(), 0, 7);
    h.director().runWithScene(scene);
    EXPECT_EQ(h.findByTag(42), deep.get());
    EXPECT_EQ(h.findByName("box"), box.get());
    EXPECT_EQ(h.findByTag(9), nullptr);
    EXPECT_EQ(h.findAll<QuadNode>().size(), 2u);
    // Passing a root limits the search to its subtree: box holds only deep, while the other quad
    // hangs directly from the scene.
    EXPECT_EQ(h.findAll<QuadNode>(box.get()).size(), 1u);
    // The search includes the root itself, since the running scene is the only Scene in the tree.
    EXPECT_EQ(h.findFirst<Scene>(), scene.get());
    EXPECT_EQ(h.findFirst<Layer>(), nullptr);
}

TEST(Harness, SecondsBecomeWholeFramesOnTheVirtualClock) {
    HeadlessHarness h;
    h.director().runWithScene(Scene::create());
    // Both baselines are read after runWithScene, so anything that start-up adds does not count.
    const double start = h.clock().now();
    const uint64_t frames = h.director().frameCount();
    h.runSeconds(1.5);
    EXPECT_EQ(h.director().frameCount() - frames, 90u);
    // The clock moves by the deltas the frames were given, to its resolution of a microsecond, however
    // many frames run: rounding each frame to whole microseconds must not pile up.
    EXPECT_NEAR(h.clock().now() - start, 90 * double(HeadlessHarness::kFrameStep), 1e-6);
    // 58.5 s at 60 frames a second is 3510 frames, which with the first 90 makes 3600. A frame is
    // about 16666.67 microseconds; rounding each one up to 16667 would leave the clock some 1.2 ms
    // off by now, far beyond the tolerance.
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
    // The two flags are swallows and claims. The layer must claim the touch, because the test
    // expects its moves and its end as well.
    auto layer = RecordingLayer::create(&log, "a", 0, true, true);
    scene->addChild(layer);
    h.director().runWithScene(scene);
    const uint64_t frames = h.director().frameCount();
    // Four steps give four moves and four frames; the began and ended events add no frame of their
    // own.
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
    // The record describes the latest frame, so hiding the quad shows up only once another frame
    // has run.
    h.runFrame();
    EXPECT_EQ(h.quadsDrawnBy(quad.get()), 0u);
    NotificationCenter::getInstance().postNotification("ping");
    NotificationCenter::getInstance().postNotification("ping");
    EXPECT_EQ(h.notificationCount("ping"), 2u);
    EXPECT_EQ(h.notifications().back(), "ping");
}

// Answers every request at once with 200 and the URL as the body.
class AnsweringTransport : public HttpTransport {
public:
    // Works from its arguments alone and keeps no state, so it does not matter which thread calls
    // it. It never waits, hence the unread flag.
    HttpResponse perform(const HttpRequest& request, const std::atomic<bool>&) override {
        HttpResponse response;
        response.status = 200;
        response.body = request.url;
        response.tag = request.tag;
        return response;
    }
};

TEST(Harness, ReadsTheSoundLogAndTheHttpRequests) {
    HeadlessHarness h;
    h.director().runWithScene(Scene::create());
    AudioEngine& audio = AudioEngine::shared();
    audio.setDevice(nullptr);  // a fresh recorder
    audio.playEffect("sfx/click.ogg");
    audio.playBackgroundMusic("music/theme.ogg");
    // playedEffects leaves music out, whereas soundLog keeps both kinds in the order they were
    // played.
    EXPECT_EQ(h.playedEffects(), (std::vector<std::string>{"sfx/click.ogg"}));
    auto sounds = h.soundLog();
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0].kind, RecordingAudioDevice::Kind::PlayEffect);
    EXPECT_EQ(sounds[1].kind, RecordingAudioDevice::Kind::PlayMusic);
    EXPECT_EQ(sounds[1].path, "music/theme.ogg");

    HttpClient& http = HttpClient::shared();
    http.clearRequestLog();
    http.setTransport(std::make_shared<AnsweringTransport>());
    HttpRequest request;
    request.url = "http://config.invalid/bingo/android.conf";
    request.tag = "conf";
    // Zero doubles as "no answer yet" and is what keeps the loop below waiting.
    int status = 0;
    http.send(request, [&status](const HttpResponse& response) { status = response.status; });
    // The reply reaches the game thread in a frame.
    for (int frame = 0; frame < 600 && status == 0; ++frame) {
        // A real sleep, because the virtual clock gives no time to other threads. The 600 rounds
        // bound the wait: a lost reply fails the status check instead of hanging the run.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        h.runFrame();
    }
    EXPECT_EQ(status, 200);
    auto requests = h.httpRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].url, request.url);
    EXPECT_EQ(requests[0].tag, "conf");
    // The shared client and audio engine outlive this test, so the fake transport, the logged
    // request and the recorded sounds are cleared for whatever runs next.
    http.setTransport(nullptr);
    http.clearRequestLog();
    audio.setDevice(nullptr);
}

}  // namespace
