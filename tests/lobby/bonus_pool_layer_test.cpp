// The bonus pool inside a round, driven as the round controller drives it, with a recording delegate.
#include "lobby/BonusPoolLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameApplication.h"
#include "engine/services/HttpClient.h"
#include "engine/ui/LabelBMFont.h"
#include "engine/ui/Sprite.h"
#include "lobby/BonusTime.h"
#include "lobby/NetworkTime.h"
#include "support/LobbyDialogFixture.h"
#include "widgets/LayerDialog.h"

namespace {

constexpr int kStage = 3;

// Stands in for the round controller. The counters tell how often the pool asked and the flag
// tells which request came last, so a test can catch both a repeated resume and a round left
// paused.
class RecordingPoolDelegate : public BonusPoolLayerDelegate {
public:
    void pauseRound() override {
        ++pauses;
        paused = true;
    }
    void resumeRound() override {
        ++resumes;
        paused = false;
    }
    int pauses = 0;
    int resumes = 0;
    bool paused = false;
};

// Tests that need stored state write it to the data centre before addPool, so the layer finds it
// when it sets itself up. m_pool holds a reference of its own, which keeps the layer alive after
// removeFromParent until a test clears it.
class BonusPoolLayerTest : public LobbyDialogFixture {
protected:
    BonusPoolLayer& addPool() {
        m_pool = BonusPoolLayer::create(kStage, center());
        m_pool->setDelegate(&m_delegate);
        scene().addChild(m_pool.get(), 10);
        harness().runFrame();
        return *m_pool;
    }
    // Opens the pool with `claimed` diamonds, the first collected `secondsAgo` ago.
    void openPool(int claimed, int32_t secondsAgo) {
        center().setBonusPoolClaimedCount(kStage, claimed);
        center().setBonusPoolLastTime(kStage, networkNow() - secondsAgo);
    }
    // Frames until a tick finds the time stale and stops the timer to ask for it (the reply can come
    // with the next frame at the earliest).
    bool runUntilTimerStops() {
        // The bound turns a timer that does not stop into a failed assertion instead of an endless
        // loop.
        for (int frame = 0; frame < 200; ++frame) {
            harness().runFrame();
            if (!m_pool->isTimerRunning())
                return true;
        }
        return false;
    }
    std::string timerText() const { return m_pool->timerLabel()->string(); }
    std::string amountText() const { return m_pool->amountLabel()->string(); }

    engine::RefPtr<BonusPoolLayer> m_pool;
    RecordingPoolDelegate m_delegate;
};

// The pot is the base 1000 plus the 234 added, hence 1234. An hour gone from twelve leaves 43200 -
// 3600 = 39600 s, or 11:00:00, so the tick a second later reads 10:59:59.
TEST_F(BonusPoolLayerTest, SetUpShowsTheStoredPoolAndTheTimerComesWithTheFirstTick) {
    center().addBonusPoolBonus(kStage, 234);
    openPool(3, 3600);
    BonusPoolLayer& pool = addPool();
    EXPECT_EQ(pool.stage(), kStage);
    EXPECT_EQ(pool.claimedSlotsShown(), 3);
    EXPECT_EQ(amountText(), "1234");
    EXPECT_EQ(pool.diamond(0)->position(), (engine::Vec2{244, 573}));
    EXPECT_EQ(pool.diamond(4)->position(), (engine::Vec2{376, 573}));
    EXPECT_EQ(timerText(), "loading...");
    harness().runSeconds(1.0);
    EXPECT_EQ(timerText(), "10:59:59");
    harness().runSeconds(1.0);
    EXPECT_EQ(timerText(), "10:59:58");
}

// With no diamond claimed there is nothing to count down, so the time reads zero while the pot
// still shows its base 1000.
TEST_F(BonusPoolLayerTest, AClosedPoolShowsZeroTime) {
    BonusPoolLayer& pool = addPool();
    EXPECT_EQ(pool.claimedSlotsShown(), 0);
    EXPECT_EQ(amountText(), "1000");
    harness().runSeconds(1.0);
    EXPECT_EQ(timerText(), "00:00:00");
    EXPECT_TRUE(harness().httpRequests().empty());
}

// Expiry drops the extra 57 and puts the pot back to 1000 without touching the coins. The claimed
// count and the start time both return to 0, the state of a closed pool.
TEST_F(BonusPoolLayerTest, TwelveHoursAfterTheFirstDiamondThePoolResetsWithoutPaying) {
    center().addBonusPoolBonus(kStage, 57);
    const int64_t coins = center().getCoinsCount();
    // 11 h 59 min 59 s ago at the first tick.
    openPool(2, BonusTime::kPoolOpenSeconds - 2);
    BonusPoolLayer& pool = addPool();
    harness().runSeconds(1.0);
    EXPECT_EQ(timerText(), "00:00:01");
    EXPECT_EQ(pool.claimedSlotsShown(), 2);
    // Cleared here so that the line counted at the end can come only from the expiry tick.
    clearLog();
    harness().runSeconds(1.0);
    EXPECT_EQ(timerText(), "00:00:00");
    EXPECT_EQ(pool.claimedSlotsShown(), 0);
    EXPECT_EQ(amountText(), "1000");
    EXPECT_EQ(center().getBonusPoolClaimedCount(kStage), 0);
    EXPECT_EQ(center().getBonusPoolBonus(kStage), 1000);
    EXPECT_EQ(center().getBonusPoolLastTime(kStage), 0);
    EXPECT_EQ(center().getCoinsCount(), coins);
    EXPECT_EQ(logLinesContaining(">> bonus time end, and claimed count:2"), 1);
}

// A first claim runs in stages: the call stores the diamond and pauses the round, the dialog
// follows within 0.6 s, the start button sends the diamond off, and its landing resumes the round.
// Until then the stored count is ahead of the slots shown, 1 against 0.
TEST_F(BonusPoolLayerTest, TheFirstDiamondOpensThePoolAndTheRoundWaitsForTheStartButton) {
    BonusPoolLayer& pool = addPool();
    const int32_t claimedAt = networkNow();
    const uint64_t flushesBefore = flushes();
    pool.onClaimedDiamoind({300, 300}, 1);
    // The claim is flushed within the call, before another frame runs, so saving it does not
    // depend on the animation finishing.
    EXPECT_EQ(flushes(), flushesBefore + 1);
    EXPECT_EQ(m_delegate.pauses, 1);
    EXPECT_EQ(harness().playedEffects().back(), "music/bonus_pool.ogg");
    EXPECT_EQ(center().getBonusPoolClaimedCount(kStage), 1);
    EXPECT_EQ(center().getBonusPoolLastTime(kStage), claimedAt);
    EXPECT_EQ(pool.confirmDialog(), nullptr);

    harness().runSeconds(0.6);
    ASSERT_NE(pool.confirmDialog(), nullptr);
    ASSERT_NE(pool.startButton(), nullptr);
    // The dialog waits as long as it takes; the round stays paused and nothing under it hears a touch.
    harness().runSeconds(30);
    EXPECT_TRUE(m_delegate.paused);
    EXPECT_EQ(pool.claimedSlotsShown(), 0);
    harness().tap(100, 100);
    harness().tap(900, 600);
    EXPECT_EQ(m_below->began, 0);

    tapNode(pool.startButton());
    EXPECT_EQ(pool.confirmDialog(), nullptr);
    EXPECT_EQ(harness().playedEffects().back(), "music/click_sound.ogg");
    harness().runSeconds(0.9);
    EXPECT_TRUE(m_delegate.paused);
    // 0.9 s was too short and 1.1 s is enough, which puts the landing about one second after the
    // tap.
    harness().runSeconds(0.2);
    EXPECT_FALSE(m_delegate.paused);
    EXPECT_EQ(m_delegate.resumes, 1);
    EXPECT_EQ(pool.claimedSlotsShown(), 1);
    // The flying diamond and the dialog are gone: touches reach the round again.
    harness().runSeconds(0.5);
    EXPECT_EQ(harness().findAll<LayerDialog>().size(), 0u);
    harness().tap(100, 100);
    EXPECT_EQ(m_below->began, 1);
    // The 12 hours run from the first diamond.
    EXPECT_EQ(timerText().substr(0, 6), "11:59:");
}

// A second diamond brings no dialog, so it flies without a tap and lands between 1.9 and 2.1 s
// after the claim.
TEST_F(BonusPoolLayerTest, LaterDiamondsFlyToTheirSlotWhileTheRoundIsPaused) {
    openPool(1, 600);
    BonusPoolLayer& pool = addPool();
    pool.onClaimedDiamoind({500, 200}, 2);
    EXPECT_EQ(center().getBonusPoolClaimedCount(kStage), 2);
    // The start time belongs to the first diamond only.
    EXPECT_EQ(center().getBonusPoolLastTime(kStage), networkNow() - 600);
    harness().runSeconds(1.9);
    EXPECT_TRUE(m_delegate.paused);
    harness().tap(100, 100);
    EXPECT_EQ(m_below->began, 0);
    EXPECT_EQ(pool.claimedSlotsShown(), 1);
    harness().runSeconds(0.2);
    EXPECT_FALSE(m_delegate.paused);
    EXPECT_EQ(pool.claimedSlotsShown(), 2);
    EXPECT_EQ(pool.confirmDialog(), nullptr);
}

// Landing and payment are separate steps. At 2.1 s the round has resumed and five slots show, yet
// the coins are unchanged; a second later 1000 + 321 = 1321 is paid and the pool is emptied.
TEST_F(BonusPoolLayerTest, TheFifthDiamondPaysThePotOneSecondAfterItLands) {
    openPool(4, 600);
    center().addBonusPoolBonus(kStage, 321);
    const int64_t coins = center().getCoinsCount();
    BonusPoolLayer& pool = addPool();
    harness().runSeconds(1.0);
    pool.onClaimedDiamoind({500, 200}, 5);
    // The timer stops with the claim; an expiry tick during the flight would otherwise reset the
    // pot before it is paid.
    EXPECT_FALSE(pool.isTimerRunning());
    harness().runSeconds(2.1);
    EXPECT_EQ(m_delegate.resumes, 1);
    EXPECT_EQ(pool.claimedSlotsShown(), 5);
    EXPECT_EQ(center().getCoinsCount(), coins);
    EXPECT_EQ(amountText(), "1321");

    // Read after the landing, so the single flush counted below belongs to the payment and covers
    // both the coins and the emptied pool.
    const uint64_t flushesBefore = flushes();
    harness().runSeconds(1.0);
    EXPECT_EQ(center().getCoinsCount(), coins + 1321);
    EXPECT_EQ(flushes(), flushesBefore + 1);
    EXPECT_EQ(harness().playedEffects().back(), "music/cash.ogg");
    EXPECT_EQ(pool.claimedSlotsShown(), 0);
    EXPECT_EQ(amountText(), "1000");
    EXPECT_EQ(center().getBonusPoolClaimedCount(kStage), 0);
    EXPECT_EQ(center().getBonusPoolBonus(kStage), 1000);
    EXPECT_TRUE(pool.isTimerRunning());
    harness().runSeconds(1.0);
    EXPECT_EQ(timerText(), "00:00:00");

    // Paid once, and kept by the save store.
    relaunchCenter();
    EXPECT_EQ(center().getCoinsCount(), coins + 1321);
    EXPECT_EQ(center().getBonusPoolClaimedCount(kStage), 0);
}

// The payment must not depend on the flight, which ends with the layer. Removal 0.5 s after the
// claim has to pay the base 1000 and empty the pool by the next frame.
TEST_F(BonusPoolLayerTest, ARoundThatEndsBeforeTheFifthDiamondLandsStillPaysThePot) {
    openPool(4, 600);
    const int64_t coins = center().getCoinsCount();
    BonusPoolLayer& pool = addPool();
    pool.onClaimedDiamoind({500, 200}, 5);
    harness().runSeconds(0.5);
    pool.removeFromParent();
    harness().runFrame();
    EXPECT_EQ(center().getCoinsCount(), coins + 1000);
    EXPECT_EQ(center().getBonusPoolClaimedCount(kStage), 0);
    // Drops the test's own reference so the layer can be destroyed. The 3 s that follow run past
    // the usual payment time, about 3 s after the claim, so a payment still scheduled would show
    // as a second 1000.
    m_pool = nullptr;
    harness().runSeconds(3);
    EXPECT_EQ(center().getCoinsCount(), coins + 1000);
}

TEST_F(BonusPoolLayerTest, EachDaubOnAnOpenPoolShowsTheNewAmountAndARisingCoin) {
    BonusPoolLayer& pool = addPool();
    const size_t before = pool.childrenCount();
    // The argument is the pot's new total, not an increment: 1001 replaces 1000.
    pool.updateBonusCoins(1001);
    EXPECT_EQ(amountText(), "1001");
    // The effect adds two children and they are gone by 0.7 s, so repeated daubs do not pile up
    // nodes.
    EXPECT_EQ(pool.childrenCount(), before + 2);
    harness().runSeconds(0.7);
    EXPECT_EQ(pool.childrenCount(), before);
}

// --- the network time, stale after a trip to the background ---

struct TimeReplyCase {
    const char* name;
    engine::HttpResponse reply;
    bool fresh;  // the reply brings a usable time
};

class BonusPoolTimeReplyTest : public BonusPoolLayerTest,
                               public ::testing::WithParamInterface<TimeReplyCase> {};

// The timer is off while a request is in flight, so every outcome has to start it again or the
// countdown would freeze. Only a usable time clears needRefreshTime; otherwise the flag stays set
// and a later tick sends another request.
TEST_P(BonusPoolTimeReplyTest, EveryReplyRestartsTheTimerAndAStaleTimeIsAskedForAgain) {
    const TimeReplyCase& c = GetParam();
    openPool(2, 3600);
    GameApplication::needRefreshTime = true;
    m_transport->push(c.reply);
    BonusPoolLayer& pool = addPool();
    ASSERT_TRUE(runUntilTimerStops());
    EXPECT_EQ(timerText(), "loading...");
    EXPECT_TRUE(pool.isTimeRequestInFlight());
    ASSERT_TRUE(pumpUntil([&] { return !pool.isTimeRequestInFlight(); }));
    EXPECT_TRUE(pool.isTimerRunning());

    const auto requests = m_transport->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].url, DataCenterEx::CHECK_TIME_URL);
    EXPECT_EQ(requests[0].method, engine::HttpRequest::Method::Get);
    EXPECT_EQ(requests[0].connectTimeoutSeconds, NetworkTime::kConnectTimeoutSeconds);
    // A request without a time limit could leave the timer stopped for good.
    EXPECT_GT(requests[0].totalTimeoutSeconds, 0);

    EXPECT_EQ(GameApplication::needRefreshTime, !c.fresh);
    if (c.fresh) {
        // "currentTime" is 1000 s later than the pool's start.
        EXPECT_EQ(DataCenterEx::currentNetworkTime, kServerStart - 3600 + 1000);
        harness().runSeconds(1.0);
        // 1000 s after the start leaves 42200 s, or 11:43:20, and one second later the label shows
        // 11:43:19.
        EXPECT_EQ(timerText(), "11:43:19");
        harness().runSeconds(3.0);
        EXPECT_EQ(m_transport->requests().size(), 1u);
    } else {
        // No expiry while the time is stale, and the next tick asks again.
        EXPECT_EQ(DataCenterEx::currentNetworkTime, kServerStart);
        harness().runSeconds(1.0);
        EXPECT_EQ(timerText(), "loading...");
        EXPECT_EQ(center().getBonusPoolClaimedCount(kStage), 2);
        ASSERT_TRUE(
            pumpUntil([&] { return m_transport->requests().size() == 2 && !pool.isTimeRequestInFlight(); }));
        EXPECT_TRUE(pool.isTimerRunning());
    }
}

std::string timeJson(int32_t seconds) {
    return "{\"need_rate\":1,\"currentTime\":" + std::to_string(seconds) + ",\"show_ads\":0}";
}

// The failures cover requests that get no answer and answers that bring no usable number.
// ServerError carries a readable currentTime of 5 with status 500, so the status alone has to rule
// it out.
INSTANTIATE_TEST_SUITE_P(
    Replies, BonusPoolTimeReplyTest,
    ::testing::Values(
        TimeReplyCase{"Answer",
                      ScriptedTransport::answer(timeJson(LobbyDialogFixture::kServerStart - 3600 + 1000)),
                      true},
        TimeReplyCase{"Refused", ScriptedTransport::refused(), false},
        TimeReplyCase{"TimedOut", ScriptedTransport::timedOut(), false},
        TimeReplyCase{"NotJson", ScriptedTransport::answer("<html>502 Bad Gateway</html>"), false},
        TimeReplyCase{"ServerError", ScriptedTransport::answer(timeJson(5), 500), false},
        TimeReplyCase{"NoCurrentTime", ScriptedTransport::answer("{\"need_rate\":1}"), false},
        TimeReplyCase{"TimeNotANumber", ScriptedTransport::answer("{\"currentTime\":\"soon\"}"), false}),
    [](const ::testing::TestParamInfo<TimeReplyCase>& info) { return std::string(info.param.name); });

// A reply normally restarts the timer, but the fifth diamond needs it off until the pot is paid,
// and the diamond wins. 3.5 s covers the flight of about 2 s and the wait of 1 s, after which the
// timer runs again.
TEST_F(BonusPoolLayerTest, ATimeReplyDuringTheFifthDiamondDoesNotStartTheTimerEarly) {
    openPool(4, 3600);
    GameApplication::needRefreshTime = true;
    BonusPoolLayer& pool = addPool();
    ASSERT_TRUE(runUntilTimerStops());
    ASSERT_TRUE(pool.isTimeRequestInFlight());
    pool.onClaimedDiamoind({500, 200}, 5);
    ASSERT_TRUE(pumpUntil([&] { return !pool.isTimeRequestInFlight(); }));
    EXPECT_FALSE(pool.isTimerRunning());
    harness().runSeconds(3.5);
    EXPECT_TRUE(pool.isTimerRunning());
    EXPECT_EQ(center().getBonusPoolClaimedCount(kStage), 0);
}

}  // namespace
