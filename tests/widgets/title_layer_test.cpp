/*
 * Checks the title bar against a shared wallet fixture by driving real frames and taps through a
 * harness and then reading labels, bar fractions, stored times and the registered payment
 * observer. Tests that need a bar on screen get it from showBar, which puts a fresh one in a
 * running scene; framesUntil then measures how long a count-up takes. Unless a test sets a
 * profile, the expected figures rest on the fixture's wallet: 20 credits, 800 coins, 5 powerups
 * and 0 XP. Count-ups change the labels only, while bonuses and purchases go through the stored
 * wallet.
 */
#include "widgets/TitleLayer.h"

#include "store/StoreLayer.h"

#include <gtest/gtest.h>

#include "engine/ui/Label.h"
#include "engine/ui/MenuItem.h"
#include "results/support/SharedWalletFixture.h"

namespace {

class TitleLayerTest : public SharedWalletFixture {
protected:
    // The returned raw pointer stays valid because m_bar holds a reference. Calling this again, as
    // the table-driven tests do, puts a new bar in m_bar, so a pointer from an earlier call must
    // not be used afterwards.
    TitleLayer* showBar() {
        auto scene = engine::Scene::create();
        auto bar = TitleLayer::create();
        scene->addChild(bar.get());
        m_bar = bar;
        m_harness.director().runWithScene(scene.get());
        m_harness.runFrame();
        return m_bar.get();
    }
    // Frames until `label` shows `text`; -1 when it does not within `limit` frames.
    int framesUntil(engine::Label* label, const std::string& text, int limit = 1000) {
        for (int frame = 1; frame <= limit; ++frame) {
            m_harness.runFrame();
            if (label->string() == text) {
                return frame;
            }
        }
        return -1;
    }

    // Keeps the bar alive after its scene has been replaced, which the last test relies on.
    engine::RefPtr<TitleLayer> m_bar;
};

TEST_F(TitleLayerTest, ShowsTheWalletAndTheLevel) {
    // The profile has to be in place before showBar, since the labels are expected to show it
    // after a single frame. Its three values are XP, coins and credits; the 5 powerups come from
    // the fixture.
    center().m_profile = ProfileInfo{100, 1234, 56};
    TitleLayer* bar = showBar();
    EXPECT_EQ(bar->creditLabel()->string(), "56");
    EXPECT_EQ(bar->coinLabel()->string(), "1234");
    EXPECT_EQ(bar->powerupLabel()->string(), "5");
    EXPECT_EQ(bar->xpLabel()->string(), "100");
    EXPECT_EQ(bar->levelLabel()->string(), "2");
    // Level 2 runs from 69 to 199 XP.
    EXPECT_NEAR(bar->shownXpFraction(), (100.0f - 69) / (199 - 69), 1e-6);
}

// One count-up: the amount added, the expected seconds between ticks and units per tick, and the
// frames it should take. An interval of 0 means a tick on every frame, so 700 by 5 needs 140
// frames.
struct CountCase {
    long long amount;
    float interval;
    int step;
    int frames;  // until the label shows the target
};

TEST_F(TitleLayerTest, CountUpsTickByTheirPlanAndEndOnTheTargetExactly) {
    const CountCase cases[] = {
        {7, 0.1f, 1, 42},       // 0.7 s at 60 frames a second
        {700, 0.0f, 5, 140},    // every frame by 5
        {5000, 0.0f, 10, 500},  // every frame by 10
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.amount);
        TitleLayer* bar = showBar();
        // updateCoinsBy drives the credit label, while updateMoneyBy drives the coin label. Each
        // new bar starts at 20 again, because the count-up leaves the wallet as it was.
        const UpdaterConfig config = bar->updateCoinsBy(c.amount);
        EXPECT_FLOAT_EQ(config.m_interval, c.interval);
        EXPECT_EQ(config.m_step, c.step);
        const int frames = framesUntil(bar->creditLabel(), std::to_string(20 + c.amount));
        EXPECT_NEAR(frames, c.frames, 2);
        // Half a second more shows that the number does not run past the target and that the label
        // is back at its normal scale.
        m_harness.runFrames(30);
        EXPECT_EQ(bar->creditLabel()->string(), std::to_string(20 + c.amount)) << "the count stops on it";
        EXPECT_FLOAT_EQ(bar->creditLabel()->scale(), 1.0f);
    }
}

TEST_F(TitleLayerTest, CountingPowerupsUpBy123EndsOnStartPlus123ThoughTheStepIs5) {
    TitleLayer* bar = showBar();
    EXPECT_EQ(bar->updatePowerupsBy(123).m_step, 5);
    // 24 steps of 5 bring the label from 5 to 125, and a full 25th would give 130. The last step
    // has to be cut to 3, or 128 would never appear and framesUntil would return -1.
    EXPECT_GT(framesUntil(bar->powerupLabel(), "128"), 0);
    m_harness.runFrames(10);
    EXPECT_EQ(bar->powerupLabel()->string(), "128");
    // A second count-up starts from what the label shows.
    bar->updatePowerupsBy(2);
    EXPECT_GT(framesUntil(bar->powerupLabel(), "130"), 0);
}

TEST_F(TitleLayerTest, ZeroOrLessCountsNothing) {
    TitleLayer* bar = showBar();
    // A gain of zero or less yields a plan with no step and no duration, and the labels keep the
    // fixture's values.
    const UpdaterConfig config = bar->updateMoneyBy(0);
    EXPECT_EQ(config.m_step, 0);
    EXPECT_EQ(bar->updateXpBy(-5).m_total_time, 0.0f);
    m_harness.runFrames(10);
    EXPECT_EQ(bar->coinLabel()->string(), "800");
    EXPECT_EQ(bar->xpLabel()->string(), "0");
}

TEST_F(TitleLayerTest, AnXpGainCrossingLevelsShowsTheLevelItReachesAndRestartsTheBar) {
    const struct {
        long long gain;
        const char* level;
        float target;
    } cases[] = {
        {100, "2", (100.0f - 69) / (199 - 69)},         // one level: the bar from empty to 31/130
        {300, "3", (300.0f - 199) / (399 - 199)},       // two levels: the bar lands on the third
        {1200, "6", (1200.0f - 1099) / (1599 - 1099)},  // five levels at once
        {30, "1", 30.0f / 69},                          // none
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gain);
        TitleLayer* bar = showBar();
        bar->updateXpBy(c.gain);
        // No frame has run since the gain, so the level text and the target fraction must change
        // at once; only the bar, the pulse and the XP number take time.
        EXPECT_EQ(bar->levelLabel()->string(), c.level);
        EXPECT_NEAR(bar->targetXpFraction(), c.target, 1e-6);
        // The gain of 30 stays below the 69 XP of level 2, so no pulse is expected for it.
        if (std::string(c.level) != "1") {
            EXPECT_FLOAT_EQ(bar->shownXpFraction(), 0.0f);
            m_harness.runSeconds(0.5);
            EXPECT_GT(bar->levelLabel()->scale(), 1.05f) << "the level label pulses";
        }
        m_harness.runSeconds(2);
        EXPECT_FLOAT_EQ(bar->shownXpFraction(), bar->targetXpFraction());
        EXPECT_FLOAT_EQ(bar->levelLabel()->scale(), 1.0f);
        EXPECT_EQ(bar->xpLabel()->string(), std::to_string(c.gain));
    }
}

TEST_F(TitleLayerTest, ADailyBonusBooksItsKindInOneFlushAndAlwaysRecordsTheTime) {
    TitleLayer* bar = showBar();
    DataCenterEx::currentNetworkTime = 1'800'000'000;
    DataCenterEx::currentOpenTime = static_cast<int32_t>(m_harness.clock().seconds());
    const struct {
        // The part before the underscore must match a known kind exactly: COINS_150 and GEMS_9
        // book nothing, yet still cause one flush and record the time.
        const char* key;
        int64_t coins, credits, powerups;
    } cases[] = {
        {"COIN_150", 150, 0, 0},     {"CREDIT_3", 0, 3, 0},  {"POWERUP_2", 0, 0, 2},
        {"POWERUPELITE_4", 0, 0, 4}, {"COINS_150", 0, 0, 0}, {"GEMS_9", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Cleared for each case, as the time stored by the previous case would otherwise satisfy
        // the check below.
        DataSync(PlatformAPI::getKey()).saveCommLastDailyBonusTime(0);
        // The cases share one wallet and add up, so the test compares differences rather than
        // totals.
        const int64_t coins = center().getCoinsCount();
        const int64_t credits = center().getCreditCount();
        const int64_t powerups = center().getPowerupCount();
        const uint64_t flushes = sync().flushCount();
        bar->onMatchDailyBonus(c.key);
        EXPECT_EQ(sync().flushCount(), flushes + 1);
        EXPECT_EQ(center().getCoinsCount() - coins, c.coins);
        EXPECT_EQ(center().getCreditCount() - credits, c.credits);
        EXPECT_EQ(center().getPowerupCount() - powerups, c.powerups);
        EXPECT_EQ(DataSync(PlatformAPI::getKey()).getCommLastDailyBonusTime(), 1'800'000'000);
        EXPECT_EQ(bar->coinLabel()->string(), std::to_string(center().getCoinsCount()));
        EXPECT_EQ(bar->powerupLabel()->string(), std::to_string(center().getPowerupCount()));
    }
}

TEST_F(TitleLayerTest, APurchaseRefreshesTheCountersWithTheCashSound) {
    TitleLayer* bar = showBar();
    EXPECT_EQ(PlatformAPI::getPaymentObserver(), bar);
    PlatformAPI::paymentFinish(222);  // 35 elite powerups
    // 5 from the fixture plus 35 bought. No frame runs in between, so the label is set directly
    // instead of counting up.
    EXPECT_EQ(bar->powerupLabel()->string(), "40");
    EXPECT_EQ(m_harness.playedEffects().back(), "music/cash.ogg");
    bar->onBuyItemFailded(222);
    EXPECT_EQ(bar->powerupLabel()->string(), "40");
}

TEST_F(TitleLayerTest, TheCountersAndPlusButtonsOpenTheirStorePages) {
    TitleLayer* bar = showBar();
    StoreLayer* store = bar->storeLayer();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->parent(), bar);
    EXPECT_EQ(store->zOrder(), 10);
    EXPECT_FALSE(store->isVisible());
    const struct {
        float x, y;
        // The first three taps hit the counters and the last three their plus buttons; both rows
        // lead to pages 1, 2 and 3 in the same order.
        int page;
    } taps[] = {{100, 600, 1}, {300, 600, 2}, {520, 600, 3}, {187, 600, 1}, {405, 600, 2}, {627, 600, 3}};
    for (const auto& tap : taps) {
        m_harness.tap(tap.x, tap.y);
        EXPECT_EQ(bar->requestedStorePage(), tap.page) << tap.x;
        m_harness.runSeconds(0.5);
        EXPECT_TRUE(store->isOpen());
        EXPECT_TRUE(store->isVisible());
        // The page shown is the one whose tab button is hidden.
        for (int page = 1; page <= 3; ++page) {
            EXPECT_EQ(store->tabItem(page)->isVisible(), page != tap.page) << tap.x << " page " << page;
        }
        m_harness.tap(918, 604);  // the store's close button
        m_harness.runSeconds(0.5);
        EXPECT_FALSE(store->isVisible());
    }
    const size_t clicks = m_harness.playedEffects().size();
    m_harness.tap(480, 300);  // below the bar
    EXPECT_EQ(m_harness.playedEffects().size(), clicks);
}

TEST_F(TitleLayerTest, TheRegistrationGoesWithTheBarAndDoesNotTouchANewerBar) {
    {
        auto older = TitleLayer::create();
        auto newer = TitleLayer::create();
        EXPECT_EQ(PlatformAPI::getPaymentObserver(), newer.get());
        // Releasing the older bar must clear the observer only if it is still that bar, otherwise
        // the newer one would stop receiving payments.
        older = nullptr;
        EXPECT_EQ(PlatformAPI::getPaymentObserver(), newer.get());
    }
    EXPECT_EQ(PlatformAPI::getPaymentObserver(), nullptr);
    TitleLayer* bar = showBar();
    EXPECT_EQ(PlatformAPI::getPaymentObserver(), bar);
    // m_bar still holds the bar here, so the observer has to be cleared when the bar leaves the
    // scene, not when it is destroyed.
    m_harness.director().replaceScene(engine::Scene::create().get());
    m_harness.runFrame();
    EXPECT_EQ(PlatformAPI::getPaymentObserver(), nullptr) << "the bar has left though it still lives";
    EXPECT_NE(m_bar.get(), nullptr);
}

}  // namespace
