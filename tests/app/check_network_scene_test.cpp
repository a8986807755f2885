// The start-up configuration check on the headless backend, against the real configuration server on
// loopback and the engine's real HTTP client.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "app/AppHost.h"
#include "app/CheckNetworkSceneLayer.h"
#include "app/ConfigReply.h"
#include "app/GameApplication.h"
#include "data/DataCenterEx.h"
#include "engine/core/Random.h"
#include "engine/core/TaskQueue.h"
#include "engine/core/Transition.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/HttpClient.h"
#include "engine/services/Settings.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Sprite.h"
#include "lobby/SelectLevelSceneLayer.h"
#include "support/ConfigCheckFixture.h"
#include "support/HttpSettle.h"
#include "support/TestScale.h"

namespace {

using CheckNetworkSceneTest = ConfigCheckFixture;

// install() comes before startCheck(), so the loads that the layer starts are held back by the
// test until it calls finish(). Here they are never finished, which keeps the loading screen up
// while it is examined.
TEST_F(CheckNetworkSceneTest, SetUpShowsTheLoadingScreenStartsTheLoadsAndSendsOneRequest) {
    SteppedTextures textures;
    textures.install();
    engine::RefPtr<CheckNetworkSceneLayer> layer = startCheck();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(harness().director().runningScene()->tag(), GameApplication::kCheckSceneTag);
    EXPECT_EQ(layer->tag(), GameApplication::kCheckSceneTag);
    EXPECT_TRUE(layer->isKeypadEnabled());

    // An ASSERT, because the loop indexes the layer's own path list by this count and a larger
    // count could run past its end.
    ASSERT_EQ(textures.started(), 42u);
    for (size_t i = 0; i < textures.started(); ++i) {
        EXPECT_EQ(textures.path(i), CheckNetworkSceneLayer::texturePaths()[i]) << i;
    }
    // The loop compares the loads with the layer's own list, so a wrong list would still pass.
    // These literals pin the ends of its groups: 0 to 11 are the twelve level pictures, 12 starts
    // the rest, 41 is the last of 42.
    EXPECT_EQ(textures.path(0), "UI/level1.png");
    EXPECT_EQ(textures.path(11), "UI/level12.png");
    EXPECT_EQ(textures.path(12), "UI/main_bg.png");
    EXPECT_EQ(textures.path(41), "UI/level_btn_ci.png");

    EXPECT_FALSE(layer->dialog()->isShowing());
    EXPECT_EQ(layer->dialog()->zOrder(), CheckNetworkSceneLayer::kDialogZOrder);
    EXPECT_EQ(layer->spinner()->position(), (engine::Vec2{314, 137}));
    // Only the difference is tested, so the angle at the start does not matter. 180 degrees in
    // half a second is one full turn per second.
    const float startAngle = layer->spinner()->rotation();
    harness().runSeconds(0.5);
    EXPECT_NEAR(layer->spinner()->rotation() - startAngle, 180.0f, 1.0f);
    const auto texts = harness().drawnTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Checking game status..."), texts.end());

    // The reply comes over a real connection at a time the test can't fix, so the counts below are
    // read only once it has arrived.
    ASSERT_TRUE(pumpUntil([&] { return layer->isConfigReceived(); }));
    // Counted at both ends: the layer's number shows what it meant to send, the server's what came
    // in.
    EXPECT_EQ(layer->requestCount(), 1);
    EXPECT_EQ(m_server.requestCount(), 1);
    const auto log = engine::HttpClient::shared().requestLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().url, m_server.hostUrl() + "/bingo/android.conf");
}

TEST_F(CheckNetworkSceneTest, AReplyBeforeThe42ndTextureWaitsForIt) {
    SteppedTextures textures;
    textures.install();
    engine::RefPtr<CheckNetworkSceneLayer> layer = startCheck();
    // One load short of the 42, so the reply alone must not start the hand-over.
    textures.finish(41);
    ASSERT_TRUE(pumpUntil([&] { return layer->isConfigReceived(); }));
    // A second of frames gives a wrong early hand-over time to show. The running scene must still
    // be the layer's own parent.
    harness().runSeconds(1);
    EXPECT_EQ(harness().director().runningScene(), layer->parent());
    EXPECT_FALSE(layer->isTexturesLoaded());
    EXPECT_EQ(layer->loadedTextureCount(), 41);

    // The last load sets the flag inside finish() itself, but the change of scene needs the frame
    // that follows.
    textures.finish(1);
    EXPECT_TRUE(layer->isTexturesLoaded());
    harness().runFrame();
    // While the change runs, the transition itself is the running scene and the next scene is
    // found inside it through inScene(). After 0.7 s of frames the 0.6 s effect is over and the
    // next scene stands alone.
    auto* transition = dynamic_cast<engine::TransitionFadeTiles*>(harness().director().runningScene());
    ASSERT_NE(transition, nullptr);
    EXPECT_EQ(transition->corner(), engine::TileCorner::BottomLeft);
    EXPECT_FLOAT_EQ(transition->duration(), 0.6f);
    EXPECT_EQ(transition->inScene()->tag(), kNextSceneTag);
    harness().runSeconds(0.7);
    EXPECT_NE(arrivedNextScene(), nullptr);
}

TEST_F(CheckNetworkSceneTest, The42ndTextureBeforeTheReplyWaitsForTheReply) {
    // The hold is set before the check starts. Otherwise a quick reply could arrive before the
    // textures and the order under test would be lost.
    m_server.holdReplies();
    SteppedTextures textures;
    textures.install();
    engine::RefPtr<CheckNetworkSceneLayer> layer = startCheck();
    textures.finish(42);
    EXPECT_TRUE(layer->isTexturesLoaded());
    // The server counts a request when it arrives, even while its reply is held. Seeing 1 here
    // proves that the layer is waiting for an answer and not still about to ask.
    ASSERT_TRUE(pumpUntil([&] { return m_server.requestCount() == 1; }));
    harness().runSeconds(1);
    EXPECT_FALSE(layer->isConfigReceived());
    EXPECT_EQ(harness().director().runningScene()->tag(), GameApplication::kCheckSceneTag);

    m_server.releaseReplies();
    ASSERT_TRUE(pumpUntil([&] { return arrivedNextScene() != nullptr; }));
}

TEST_F(CheckNetworkSceneTest, AReplyOfOnlyTimeAndAdsSetsThoseTwoAndKeepsTheRest) {
    // A ConfigValues made without defaults() has no keys of its own, so the reply carries show_ads
    // and the server's time and nothing else.
    configserver::ConfigValues values;
    values.set("show_ads", 2);
    m_server.setValues(values);
    // Taken before the request goes out, which makes it the lower bound for the server time
    // checked at the end.
    const int64_t start = harness().clock().seconds();
    ASSERT_NE(startCheck(), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return arrivedNextScene() != nullptr; }));

    ConfigStatics expected = kBefore;
    expected.showAds = 2;
    // Copied from the value under test, so the comparison below says nothing about the time. The
    // three range checks after it do: start <= server time <= open time <= now.
    expected.currentTime = DataCenterEx::currentNetworkTime;
    EXPECT_EQ(ConfigStatics::read(), expected);
    // The live server time of the request, on the same virtual clock the game runs on.
    EXPECT_GE(DataCenterEx::currentNetworkTime, start);
    EXPECT_LE(DataCenterEx::currentNetworkTime, DataCenterEx::currentOpenTime);
    EXPECT_LE(DataCenterEx::currentOpenTime, harness().clock().seconds());
}

TEST_F(CheckNetworkSceneTest, ARefusedConnectionShowsTheDialogAndTryAgainSucceeds) {
    // Nothing listens on this port, so the connection is refused at once. The number is kept
    // because a server is started on the same port later, and the layer's address then becomes
    // valid without being changed.
    const int port = unusedPort();
    ASSERT_GT(port, 0);
    useServerHost("http://127.0.0.1:" + std::to_string(port));
    engine::RefPtr<CheckNetworkSceneLayer> layer = startCheck();
    ASSERT_TRUE(pumpUntil([&] { return dialogShowing(); }));
    // The box is measured after a second of frames, when its scale has come to rest at 1.
    harness().runSeconds(1);
    EXPECT_FLOAT_EQ(layer->dialog()->box()->scale(), 1.0f);
    EXPECT_TRUE(layer->dialog()->menu()->isEnabled());
    EXPECT_FALSE(layer->isConfigReceived());
    EXPECT_EQ(ConfigStatics::read(), kBefore);
    // The open time stays 0 as well: a request that failed must not count as an opening.
    EXPECT_EQ(DataCenterEx::currentOpenTime, 0);

    // A touch away from the button is taken by the dialog and does nothing.
    harness().tap(60, 600);
    harness().runSeconds(1);
    EXPECT_TRUE(dialogShowing());
    EXPECT_EQ(layer->requestCount(), 1);

    configserver::ConfigServer revived{configserver::makeHttplibListener};
    ASSERT_TRUE(revived.start(port));
    tapTryAgain();
    // The tap closes the dialog, disables its menu and sends the second request before any reply
    // can come, so all three are checked without pumping.
    EXPECT_FALSE(dialogShowing());
    EXPECT_FALSE(layer->dialog()->menu()->isEnabled());
    EXPECT_EQ(layer->requestCount(), 2);
    ASSERT_TRUE(pumpUntil([&] { return arrivedNextScene() != nullptr; }));
    // The first request never reached a server, so this one has seen 1 while the layer has sent 2.
    EXPECT_EQ(revived.requestCount(), 1);
    EXPECT_EQ(DataCenterEx::show_ads, 1);  // the server's default
    revived.stop();
}

// Replies that carry no usable configuration: the connection-error dialog, then "try again" against a
// healthy server moves on.
struct BadReply {
    // Used as the suffix of the generated test name, so it may hold only letters, digits and
    // underscores and must be unique in the list.
    const char* name;
    int status;
    // nullopt and an empty string are different cases: the first sets no raw body, the second
    // sends a body of zero bytes.
    std::optional<std::string> body;
};

// gtest finds this overload through the argument's namespace when it prints a parameter. Without
// it, the raw bytes of the struct would be printed.
void PrintTo(const BadReply& reply, std::ostream* out) {
    *out << reply.name;
}

class CheckNetworkBadReplyTest : public ConfigCheckFixture, public ::testing::WithParamInterface<BadReply> {};

TEST_P(CheckNetworkBadReplyTest, ShowsTheDialogStoresNothingAndTryAgainRecovers) {
    const BadReply& reply = GetParam();
    m_server.setStatus(reply.status);
    m_server.setRawBody(reply.body);
    engine::RefPtr<CheckNetworkSceneLayer> layer = startCheck();
    ASSERT_TRUE(pumpUntil([&] { return dialogShowing(); }));
    EXPECT_FALSE(layer->isConfigReceived());
    // A refused reply must change nothing at all: the stored values equal those from before the
    // check, and the host is not asked to start the offer wall.
    EXPECT_EQ(ConfigStatics::read(), kBefore);
    EXPECT_EQ(m_host.count("initTapjoy"), 0);
    // It stays there: no second request of its own.
    harness().runSeconds(2);
    EXPECT_EQ(harness().director().runningScene()->tag(), GameApplication::kCheckSceneTag);
    EXPECT_EQ(layer->requestCount(), 1);

    // reset() brings back the healthy answer but keeps the request count, so the bad request and
    // the repeated one add up to 2 below.
    m_server.reset();
    tapTryAgain();
    ASSERT_TRUE(pumpUntil([&] { return arrivedNextScene() != nullptr; }));
    EXPECT_EQ(m_server.requestCount(), 2);
}

// The first three must fail by status alone, and the 503 carries a body that would otherwise be
// readable. The others arrive with 200 and must fail by content or size. OneByteOverTheCap is
// valid JSON: 13 characters, cap - 13 spaces and the closing brace make cap + 1 bytes, so nothing
// but its length can refuse it.
const BadReply kBadReplies[] = {
    {"ServerError500", 500, std::nullopt},
    {"NotFound404", 404, std::nullopt},
    {"Unavailable503WithABody", 503, std::string(R"({"show_ads":3})")},
    {"NotJson", 200, std::string("<html>502 Bad Gateway</html>")},
    {"EmptyBody", 200, std::string()},
    {"ArrayNotObject", 200, std::string(R"([{"show_ads":3}])")},
    {"TruncatedObject", 200, std::string(R"({"show_ads":3,)")},
    {"OneByteOverTheCap", 200,
     std::string("{\"show_ads\":3") + std::string(kMaxConfigReplyBytes - 13, ' ') + "}"},
    {"HugeBody", 200, std::string(8 * 1024 * 1024, '{')},
};

INSTANTIATE_TEST_SUITE_P(Replies, CheckNetworkBadReplyTest, ::testing::ValuesIn(kBadReplies),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CheckNetworkSceneTest, ABodyExactlyAtTheCapIsRead) {
    // The opening text has 13 characters and the brace is one more, so cap - 14 spaces give
    // exactly the cap: 13 + (cap - 14) + 1. Spaces before the closing brace are legal JSON.
    std::string body = "{\"show_ads\":3" + std::string(kMaxConfigReplyBytes - 14, ' ') + "}";
    ASSERT_EQ(body.size(), kMaxConfigReplyBytes);
    m_server.setRawBody(body);
    ASSERT_NE(startCheck(), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return arrivedNextScene() != nullptr; }));
    // 3 differs from the server's default of 1, so it can only come from this body.
    EXPECT_EQ(DataCenterEx::show_ads, 3);
}

TEST_F(CheckNetworkSceneTest, MembersThatAreNotIntegersAreSkippedAndTheCheckMovesOn) {
    // A string, a fraction, a number too large for 32 bits (4294967296 is 2^32 and would be cut to
    // 0) and an unknown array surround one good member. Only need_rate may change.
    m_server.setRawBody(std::string(
        R"({"show_ads":"2","block_percent":2.5,"tapjoy_min_level":4294967296,"need_rate":7,"x":[1]})"));
    ASSERT_NE(startCheck(), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return arrivedNextScene() != nullptr; }));
    ConfigStatics expected = kBefore;
    expected.needRate = 7;
    EXPECT_EQ(ConfigStatics::read(), expected);
    // The open time is set by any accepted reply, even one like this without a currentTime.
    EXPECT_GT(DataCenterEx::currentOpenTime, 0);
}

TEST_F(CheckNetworkSceneTest, AServerThatNeverAnswersTimesOutIntoTheDialog) {
    // The timeouts are shortened to keep the test quick, since this wait runs in real time and not
    // on the harness clock.
    CheckNetworkSceneLayer::setRequestTimeouts(1, 1.5);
    m_server.setDelay(60);
    const auto start = std::chrono::steady_clock::now();
    engine::RefPtr<CheckNetworkSceneLayer> layer = startCheck();
    ASSERT_TRUE(pumpUntil([&] { return dialogShowing(); }, 10));
    // The bound lies far below the server's delay of 60 s, so the dialog can only come from the
    // timeout. guard() adapts the bound to the test's time scale.
    EXPECT_LT(std::chrono::steady_clock::now() - start, test_support::guard(std::chrono::seconds(8)));
    EXPECT_FALSE(layer->isConfigReceived());

    m_server.reset();
    tapTryAgain();
    ASSERT_TRUE(pumpUntil([&] { return arrivedNextScene() != nullptr; }));
}

TEST_F(CheckNetworkSceneTest, TryAgainWhileTheRepeatedRequestIsOnItsWaySendsNoThird) {
    m_server.setStatus(500);
    engine::RefPtr<CheckNetworkSceneLayer> layer = startCheck();
    ASSERT_TRUE(pumpUntil([&] { return dialogShowing(); }));
    // First the healthy answer is restored, then it is held, so the repeated request stays open at
    // the server while the button is triggered again.
    m_server.reset();
    m_server.holdReplies();
    tapTryAgain();
    ASSERT_TRUE(pumpUntil([&] { return m_server.requestCount() == 2; }));
    // Called directly, because the tap has closed the dialog and disabled its menu, and another
    // tap would not reach the handler.
    layer->onTryAgainClick();
    layer->onTryAgainClick();
    harness().runSeconds(0.5);
    EXPECT_EQ(layer->requestCount(), 2);
    m_server.releaseReplies();
    ASSERT_TRUE(pumpUntil([&] { return arrivedNextScene() != nullptr; }));
    EXPECT_EQ(m_server.requestCount(), 2);
}

TEST_F(CheckNetworkSceneTest, SoundSettingsSetTheVolumes) {
    struct Case {
        bool soundOn, musicOn;
    };
    // Each volume is seen both at 0 and at 1, and in the first two cases the settings are
    // opposite, so swapping them would be noticed.
    for (const Case c : {Case{true, false}, Case{false, true}, Case{true, true}}) {
        engine::Settings::shared().setBool("sound_on", c.soundOn);
        engine::Settings::shared().setBool("music_on", c.musicOn);
        // Creating the layer is enough to set the volumes; it never goes on stage here.
        auto layer = CheckNetworkSceneLayer::create();
        EXPECT_EQ(engine::AudioEngine::shared().getEffectsVolume(), c.soundOn ? 1.0f : 0.0f);
        EXPECT_EQ(engine::AudioEngine::shared().getBackgroundMusicVolume(), c.musicOn ? 1.0f : 0.0f);
    }
}

TEST_F(CheckNetworkSceneTest, NeedRefreshTimeClearsOnlyWithAFreshServerTime) {
    struct Case {
        bool serveTime;
        bool refreshAfter;
    };
    for (const Case c : {Case{true, false}, Case{false, true}}) {
        restartHarness(1'800'000'000.0);
        configserver::ConfigValues values = configserver::ConfigValues::defaults();
        values.serveCurrentTime = c.serveTime;
        m_server.setValues(values);
        // Set again for each case, because the first one clears it. With a server time it must
        // become false; without one it stays true, although the other keys arrive and the check
        // moves on.
        GameApplication::needRefreshTime = true;
        ASSERT_NE(startCheck(), nullptr);
        ASSERT_TRUE(pumpUntil([&] { return arrivedNextScene() != nullptr; }));
        EXPECT_EQ(GameApplication::needRefreshTime, c.refreshAfter) << c.serveTime;
    }
}

// The offer wall starts when the roll (the first value after seeding with the open time, mod 100)
// is below tapjoy_probability: never at 0, always at 100.
TEST_F(CheckNetworkSceneTest, TheOfferWallStartsWithTheConfiguredProbability) {
    // 0 and 100 are the two ends, where the outcome is certain. 37 tests the comparison itself: a
    // roll of 36 starts the offer wall, a roll of 37 does not.
    for (const int probability : {0, 100, 37}) {
        configserver::ConfigValues values = configserver::ConfigValues::defaults();
        values.set("tapjoy_probability", probability);
        m_server.setValues(values);
        int started = 0;
        int expected = 0;
        constexpr int kRuns = 6;
        for (int run = 0; run < kRuns; ++run) {
            // Each run starts 7919 s later than the one before, up to 39595 s for the last, so the
            // open time and with it the seed of the roll differ between runs.
            restartHarness(1'800'000'000.0 + 7919.0 * run);
            m_host.calls.clear();
            engine::RefPtr<CheckNetworkSceneLayer> layer = startCheck();
            ASSERT_TRUE(pumpUntil([&] { return layer->isConfigReceived(); }));
            const int calls = m_host.count("initTapjoy");
            ASSERT_LE(calls, 1);
            started += calls;
            // Repeats the layer's roll from the same seed. This works only after the reply was
            // received, since that is when the open time is set.
            engine::Rand48 roll(DataCenterEx::currentOpenTime);
            expected += roll.next() % 100 < probability ? 1 : 0;
        }
        EXPECT_EQ(started, expected) << probability;
        // The ends are also checked against fixed numbers, independent of the roll repeated above.
        if (probability == 0) {
            EXPECT_EQ(started, 0);
        } else if (probability == 100) {
            EXPECT_EQ(started, kRuns);
        }
    }
}

TEST_F(CheckNetworkSceneTest, TheBackKeyEndsTheDirectorAndALateReplyIsDropped) {
    m_server.holdReplies();
    // This reference keeps the layer alive after its scene is gone, so a late reply would still
    // find an object to write to.
    engine::RefPtr<CheckNetworkSceneLayer> layer = startCheck();
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return m_server.requestCount() == 1; }));
    EXPECT_TRUE(AppHost::keyDown(AppHost::kKeyBack));
    harness().runFrame();
    EXPECT_TRUE(harness().director().isEnded());
    EXPECT_EQ(harness().director().runningScene(), nullptr);

    // The reply arrives after the scene has gone: nothing is stored, nothing is called.
    m_server.releaseReplies();
    // Waits until the client has finished with the released reply. Without it, the checks could
    // run before the reply came back and would prove nothing.
    settleHttpRequests(std::chrono::seconds(10));
    EXPECT_EQ(engine::HttpClient::shared().pendingRequests(), 0u);
    EXPECT_EQ(ConfigStatics::read(), kBefore);
    EXPECT_EQ(m_host.count("initTapjoy"), 0);
}

// Results that come back after the check has left the stage are not for it, even while other loads
// still hold the layer: nothing is counted or stored, and the scene that replaced it stays.
TEST_F(CheckNetworkSceneTest, ACheckThatHasLeftTheStageTakesNoLateResults) {
    struct Case {
        const char* name;
        bool endDirector;
    };
    for (const Case c : {Case{"ended by the back key", true}, Case{"replaced", false}}) {
        restartHarness(1'800'000'000.0);
        m_server.holdReplies();
        SteppedTextures textures;
        textures.install();
        engine::RefPtr<CheckNetworkSceneLayer> layer(startCheck());
        ASSERT_NE(layer, nullptr);
        ASSERT_TRUE(pumpUntil([&] { return m_server.requestCount() >= 1; }));
        // Held here for the whole case, so its address can be compared with the running scene at
        // the end.
        auto other = engine::Scene::create();
        if (c.endDirector) {
            harness().pressBack();
        } else {
            harness().director().replaceScene(other.get());
        }
        // Ending and replacing take effect in this frame. Both kinds of result are let go only
        // afterwards: first the held reply, then all 42 textures.
        harness().runFrame();

        m_server.releaseReplies();
        settleHttpRequests(std::chrono::seconds(10));
        textures.finish(42);
        harness().runSeconds(1);
        // 0 and not 42: the loads did finish, but a layer that is off the stage does not count
        // them.
        EXPECT_EQ(layer->loadedTextureCount(), 0) << c.name;
        EXPECT_FALSE(layer->isConfigReceived()) << c.name;
        EXPECT_EQ(ConfigStatics::read(), kBefore) << c.name;
        EXPECT_EQ(m_host.count("initTapjoy"), 0) << c.name;
        EXPECT_EQ(harness().director().runningScene(), c.endDirector ? nullptr : other.get()) << c.name;
        m_server.reset();
    }
}

}  // namespace

namespace {

// Without a scene of the test's own, the check hands over to the lobby itself.
TEST_F(CheckNetworkSceneTest, HandsOverToTheLobby) {
    CheckNetworkSceneLayer::setNextSceneFactory(nullptr);
    SteppedTextures textures;
    textures.install();
    engine::RefPtr<CheckNetworkSceneLayer> layer = startCheck();
    textures.finish(42);
    ASSERT_TRUE(pumpUntil([&] { return layer->isConfigReceived(); }));
    // Outlasts the 0.6 s transition; before that, the running scene would be the transition and
    // not the lobby's scene.
    harness().runSeconds(0.8);
    engine::Scene* scene = harness().director().runningScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_NE(harness().findFirst<SelectLevelSceneLayer>(scene), nullptr);
}

}  // namespace
