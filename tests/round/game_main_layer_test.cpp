/*
 * Drives the round layer through recording screens that keep the delegates they are given, so a
 * test can play the part of the control bar, the time offer or the restart countdown. makeRound()
 * seeds the generator and builds the layer, showRound() puts it on a running scene, onGameStart()
 * begins play, and ticks or bingo taps bring the round to its end, where the result reaches
 * showRoundOver(). One test runs a round on the engine's own scheduling instead, and the last two
 * call the scoring directly on handmade cards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/DesktopPlatformHost.h"
#include "app/PlatformAPI.h"
#include "data/DataCenterEx.h"
#include "engine/backend/headless/HeadlessHarness.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/Settings.h"
#include "persist/DataSync.h"
#include "persist/support/TempSaveStore.h"
#include "round/GameMainLayer.h"
#include "round/HeadlessRoundScreens.h"
#include "support/RoundRig.h"

namespace {

// Screens that record what the round layer asks of them; the control bar is the recording one.
class RecordingScreens : public RoundScreens {
public:
    // The bar belongs to this object and the layer gets a plain pointer. Building another round
    // replaces the bar, so a pointer kept from an earlier round is then dangling.
    RoundControlView* addControlBar(engine::Layer&, std::span<const CardMetaEx> cards,
                                    ButtonsLayerDelegate& buttons, TableLayerDelegate& tables,
                                    float durationSeconds) override {
        // Copied because a span only refers to the caller's cards. The copy is made before the
        // tables are added, so it shows the cards as they were handed over.
        cardsGiven.assign(cards.begin(), cards.end());
        durationGiven = durationSeconds;
        buttonsDelegate = &buttons;
        tablesDelegate = &tables;
        bar = std::make_unique<RecordingControlBar>(static_cast<int>(cards.size()), buttons, tables,
                                                    durationSeconds);
        bar->addTableLayers0();
        return bar.get();
    }
    // Returns the same pool object for each round a test builds, unlike the control bar, which is
    // made anew.
    BonusPoolView* addBonusPool(engine::Layer&, int stageId, BonusPoolLayerDelegate& delegate) override {
        poolStage = stageId;
        poolDelegate = &delegate;
        return &pool;
    }
    // Only counts the call. Nothing here leads on from the tips to the countdown, so a test has to
    // call addReadyGoLayer() itself.
    void showGameTips(GameMainLayer&) override { ++tips; }
    void addReadyGo(engine::Layer&) override { ++readyGos; }
    // Leaves the offer unanswered: the round stays at this point until a test calls
    // onBuyTimeSuccess() or onBuyTimeFail() on the delegate.
    void showBuyTimeOffer(engine::Layer&, BuyTimeDialogLayerDelegate& delegate) override {
        offerDelegate = &delegate;
        ++offers;
    }
    // Play does not resume by itself after a purchase; a test ends this countdown by calling
    // prepareEnd() on the delegate.
    void showBuyTimeReadyGo(engine::Layer&, BuyTimeAndReadyGoLayerDelegate& delegate) override {
        restartDelegate = &delegate;
    }
    void showRoundOver(engine::Layer&, const ResultMetaEx& result, bool showBanner) override {
        results.push_back(result);
        banners.push_back(showBanner);
        // Read at the moment of the call, because the dispatcher's state could have changed by the
        // time a test looks.
        touchesOnAtRoundOver = engine::Director::getInstance()->touchDispatcher().isDispatchEvents();
    }

    std::vector<CardMetaEx> cardsGiven;
    // Starts at -1 to stay distinct from the 0 seconds that an unknown stage really passes.
    float durationGiven = -1;
    ButtonsLayerDelegate* buttonsDelegate = nullptr;
    TableLayerDelegate* tablesDelegate = nullptr;
    std::unique_ptr<RecordingControlBar> bar;
    RecordingBonusPool pool;
    int poolStage = -1;
    BonusPoolLayerDelegate* poolDelegate = nullptr;
    int tips = 0;
    int readyGos = 0;
    int offers = 0;
    BuyTimeDialogLayerDelegate* offerDelegate = nullptr;
    BuyTimeAndReadyGoLayerDelegate* restartDelegate = nullptr;
    std::vector<ResultMetaEx> results;
    std::vector<bool> banners;
    // Starts as true, so a check for touches being off can pass only if showRoundOver() was called
    // and found them off.
    bool touchesOnAtRoundOver = true;
};

class GameMainLayerTest : public TempSaveStore {
protected:
    static constexpr const char* kIdentifier = "356938035643809";

    void SetUp() override {
        TempSaveStore::SetUp();
        PlatformAPI::setHost(&m_platform);
        engine::AudioEngine::shared().setDevice(nullptr);
        m_sync = std::make_unique<DataSync>(kIdentifier);
        // The data center is given a plain pointer to the DataSync, so that object must exist
        // first and go last.
        m_center = std::make_unique<DataCenterEx>(m_sync.get());
        // With tips off, building a round goes straight to the countdown; the test about first
        // play switches them on itself.
        engine::Settings::shared().setBool("game_tips", false);
    }
    // Goes from the user to the used: the layer and its scene are let go and the director is reset
    // while the platform host and the data center still exist. A layer leaving the stage calls the
    // platform, and it was built on a reference to the data center, so both must outlast it.
    void TearDown() override {
        m_layer = nullptr;
        m_scene = nullptr;
        engine::Director::getInstance()->reset();
        PlatformAPI::setHost(nullptr);
        m_center.reset();
        m_sync.reset();
        TempSaveStore::TearDown();
    }

    // Seeds before building, so that the same arguments give the same round. The layer is not on a
    // scene yet, and a second call replaces m_layer, so a reference from the first call must not
    // be used after that.
    GameMainLayer& makeRound(int stageId, int cards, int blockPercent = 0, long seed = 1) {
        engine::Rand48::shared().seed(seed);
        m_layer = GameMainLayer::create(*m_center, stageId, cards, blockPercent, m_screens);
        return *m_layer;
    }
    // The round scene, as the card-count selection starts it.
    void showRound() {
        m_scene = engine::Scene::create();
        m_scene->addChild(m_layer.get());
        m_harness.director().runWithScene(m_scene.get());
        // The frame lets the layer enter the stage, where it switches multi-touch on and starts to
        // listen for GAME_OVER.
        m_harness.runFrame();
    }
    // Every cell daubed, so that each call claims all patterns.
    void daubEverything() {
        // Writes the status straight into the cells without any taps, so only the bingo taps are
        // left to bring the round to its end.
        for (int card = 0; card < m_layer->cardCount(); ++card)
            for (CellMetaEx& cell : m_layer->cardForSetup(card).m_cells)
                cell.m_status = CELL_MATCHED;
    }
    // Compares the whole text, argument included, so switching multi-touch on and switching it off
    // are counted apart.
    int platformCalls(const std::string& call) const {
        return static_cast<int>(std::count(m_platform.calls().begin(), m_platform.calls().end(), call));
    }

    engine::HeadlessHarness m_harness;
    DesktopPlatformHost m_platform;
    std::unique_ptr<DataSync> m_sync;
    std::unique_ptr<DataCenterEx> m_center;
    RecordingScreens m_screens;
    engine::RefPtr<GameMainLayer> m_layer;
    engine::RefPtr<engine::Scene> m_scene;
};

TEST_F(GameMainLayerTest, TakesTheStageAndTheLevelOfItsCardCountFromTheTables) {
    for (int cards = 1; cards <= 6; ++cards) {
        GameMainLayer& round = makeRound(3, cards, 321);
        const StageEx& table = m_center->m_stages.at(3);
        EXPECT_EQ(round.stage().m_stage_id, 3);
        EXPECT_EQ(round.stage().m_xp_each_cell, table.m_xp_each_cell);
        // The one-card price comes from inner level 1 whatever the number of cards, while the
        // duration comes from the level of the actual card count.
        EXPECT_EQ(round.stage().m_one_card_credits_need, table.m_inner_levels.at(1).m_credits_need);
        EXPECT_FLOAT_EQ(round.level().m_duration, table.m_inner_levels.at(cards).m_duration);
        EXPECT_FLOAT_EQ(m_screens.durationGiven, table.m_inner_levels.at(cards).m_duration);
        ASSERT_EQ(static_cast<int>(round.cards().size()), cards);
        for (const CardMetaEx& card : round.cards()) {
            // The 321 passed to makeRound() arrives as its three digits: 3, 2 and 1.
            EXPECT_EQ(card.m_block_2nd, 3);
            EXPECT_EQ(card.m_block_3rd, 2);
            EXPECT_EQ(card.m_block_4th, 1);
        }
        // An empty inventory starts the round without a powerup; with stock the button starts out
        // charging.
        EXPECT_EQ(round.chargeStatus(), m_center->getPowerupCount() == 0 ? NO_POWERUP : CHARGING);
    }
    // Still holds the value of the loop's last round, the one with six cards.
    EXPECT_FLOAT_EQ(m_screens.durationGiven, 140.0f);
}

// A stage id the tables do not know (from saved data) gives a round with empty constants that the
// first clock tick ends, and one log line.
TEST_F(GameMainLayerTest, UnknownStageBuildsAnEmptyRoundWithOneLogLine) {
    clearLog();
    GameMainLayer& round = makeRound(99, 2);
    EXPECT_EQ(logLinesContaining("round for unknown stage:99"), 1);
    EXPECT_EQ(round.stage().m_stage_id, 99);
    EXPECT_EQ(round.cards().size(), 2u);
    // A duration of zero means that time is already up at the first tick after the start, which is
    // why one tick below is enough to bring the offer.
    EXPECT_FLOAT_EQ(m_screens.durationGiven, 0.0f);
    showRound();
    m_screens.bar->onGameStart();
    m_harness.stall(0.5);
    m_screens.bar->tick();
    EXPECT_EQ(m_screens.offers, 1);
}

TEST_F(GameMainLayerTest, BuildsTheControlBarFromTheCardsAndTheTablesDaubTheCentres) {
    GameMainLayer& round = makeRound(2, 3);
    ASSERT_EQ(m_screens.cardsGiven.size(), 3u);
    for (int card = 0; card < 3; ++card) {
        // Only the numbers are compared, since a cell's status can change after the copy was
        // taken.
        for (int cell = 0; cell < 25; ++cell)
            EXPECT_EQ(m_screens.cardsGiven[static_cast<std::size_t>(card)]
                          .m_cells[static_cast<std::size_t>(cell)]
                          .m_number,
                      round.cards()[static_cast<std::size_t>(card)]
                          .m_cells[static_cast<std::size_t>(cell)]
                          .m_number);
        EXPECT_TRUE(round.cards()[static_cast<std::size_t>(card)].m_cells[12].isMatched());
    }
    // The layer implements all three delegate interfaces itself, so each screen holds the same
    // round, seen through a different base.
    EXPECT_EQ(m_screens.buttonsDelegate, static_cast<ButtonsLayerDelegate*>(&round));
    EXPECT_EQ(m_screens.tablesDelegate, static_cast<TableLayerDelegate*>(&round));
    EXPECT_EQ(m_screens.poolDelegate, static_cast<BonusPoolLayerDelegate*>(&round));
    EXPECT_EQ(m_screens.poolStage, 2);
    EXPECT_EQ(round.controlBar(), m_screens.bar.get());
}

TEST_F(GameMainLayerTest, FirstPlayShowsTheTipsAndLaterPlaysGoStraightToTheCountdown) {
    engine::Settings::shared().setBool("game_tips", true);
    GameMainLayer& first = makeRound(1, 1);
    EXPECT_EQ(m_screens.tips, 1);
    EXPECT_EQ(m_screens.readyGos, 0);
    first.addReadyGoLayer();  // where the last tip ends
    EXPECT_EQ(m_screens.readyGos, 1);

    engine::Settings::shared().setBool("game_tips", false);
    makeRound(1, 1);
    EXPECT_EQ(m_screens.tips, 1);
    // One countdown comes from the explicit call on the first round, the other from building the
    // second.
    EXPECT_EQ(m_screens.readyGos, 2);
}

TEST_F(GameMainLayerTest, OnTheStageItSwitchesMultiTouchOnAndHearsGameOverOnlyThere) {
    makeRound(1, 1);
    auto& notifications = engine::NotificationCenter::getInstance();
    EXPECT_FALSE(notifications.isObserving(m_layer.get(), "GAME_OVER"));
    showRound();
    EXPECT_EQ(platformCalls("setMultiTouchEnable:1"), 1);
    EXPECT_TRUE(notifications.isObserving(m_layer.get(), "GAME_OVER"));

    m_harness.director().replaceScene(engine::Scene::create().get());
    // Gives the replacement time to take effect, so that the layer has left the stage before the
    // checks.
    m_harness.runFrames(2);
    EXPECT_FALSE(notifications.isObserving(m_layer.get(), "GAME_OVER"));
    EXPECT_EQ(m_platform.calls().back(), "setMultiTouchEnable:0");
    // The layer is still alive through m_layer but no longer observes, so the notification must
    // not score anything.
    notifications.postNotification("GAME_OVER");
    EXPECT_TRUE(m_screens.results.empty());
}

TEST_F(GameMainLayerTest, LastBlackoutPostsGameOverWhichScoresTheRoundOnceWithTouchesOff) {
    GameMainLayer& round = makeRound(4, 2);
    showRound();
    m_screens.bar->onGameStart();
    EXPECT_EQ(m_harness.notificationCount("GAME_OVER"), 0u);
    daubEverything();
    round.onTapBingoBtn(0, nullptr);
    // One card is still open after the first claim, so the round must go on.
    EXPECT_TRUE(m_screens.results.empty());
    round.onTapBingoBtn(1, nullptr);

    // No frame runs between the tap and these checks: the notification and the scoring must both
    // happen inside the tap's call.
    EXPECT_EQ(m_harness.notificationCount("GAME_OVER"), 1u);
    ASSERT_EQ(m_screens.results.size(), 1u);
    EXPECT_TRUE(m_screens.banners[0]);
    EXPECT_FALSE(m_screens.touchesOnAtRoundOver);
    EXPECT_EQ(m_screens.results[0].m_bingo_count, 8);
    // The bingo payout of stage 4: 9 x the one-card price and 90 coins per blacked-out card.
    int price = m_center->m_stages.at(4).m_inner_levels.at(1).m_credits_need;
    // A lower bound only: with a price of 2, two blacked-out cards give at least 2 x 9 x 2 = 36
    // credits.
    EXPECT_GE(m_screens.results[0].m_credits, 2 * 9 * price);
    // One event for each of the two blacked-out cards.
    EXPECT_EQ(platformCalls("umenOnEvent:BINGO_4_COUNT"), 2);
    EXPECT_FALSE(m_screens.bar->clock().running());

    // A second notification changes nothing.
    engine::NotificationCenter::getInstance().postNotification("GAME_OVER");
    EXPECT_EQ(m_screens.results.size(), 1u);
}

TEST_F(GameMainLayerTest, DeclinedTimeOfferEndsTheRoundWithoutTheBanner) {
    GameMainLayer& round = makeRound(1, 1);
    showRound();
    m_screens.bar->onGameStart();
    // Lets at most 100 seconds pass in half-second ticks and stops at the offer. If none comes,
    // the assertion below fails and the loop does not run forever.
    for (int tick = 0; tick < 200 && m_screens.offers == 0; ++tick) {
        m_harness.stall(0.5);
        m_screens.bar->tick();
    }
    ASSERT_EQ(m_screens.offers, 1);
    EXPECT_EQ(m_screens.offerDelegate, static_cast<BuyTimeDialogLayerDelegate*>(&round));
    // Multi-touch is switched off while the offer is open.
    EXPECT_EQ(m_platform.calls().back(), "setMultiTouchEnable:0");
    m_screens.offerDelegate->onBuyTimeFail();
    ASSERT_EQ(m_screens.results.size(), 1u);
    EXPECT_FALSE(m_screens.banners[0]);
    EXPECT_EQ(m_harness.notificationCount("GAME_OVER"), 1u);
}

TEST_F(GameMainLayerTest, BoughtTimeRestartsThroughTheCountdownAndTheSecondTimeOutEndsTheRound) {
    GameMainLayer& round = makeRound(1, 1);
    showRound();
    m_screens.bar->onGameStart();
    for (int tick = 0; tick < 200 && m_screens.offers == 0; ++tick) {
        m_harness.stall(0.5);
        m_screens.bar->tick();
    }
    ASSERT_EQ(m_screens.offers, 1);
    m_screens.offerDelegate->onBuyTimeSuccess();
    ASSERT_EQ(m_screens.restartDelegate, static_cast<BuyTimeAndReadyGoLayerDelegate*>(&round));
    EXPECT_FLOAT_EQ(m_screens.bar->clock().remaining(), 5.0f);
    m_screens.restartDelegate->prepareEnd();
    EXPECT_EQ(m_platform.calls().back(), "setMultiTouchEnable:1");
    // The 5 seconds bought take about ten ticks, so twenty leave ample room for the round to end.
    for (int tick = 0; tick < 20 && m_screens.results.empty(); ++tick) {
        m_harness.stall(0.5);
        m_screens.bar->tick();
    }
    ASSERT_EQ(m_screens.results.size(), 1u);
    EXPECT_TRUE(m_screens.banners[0]);
    // The count stays at one: when the bought time runs out, the round ends with the banner and no
    // second offer.
    EXPECT_EQ(m_screens.offers, 1);
}

TEST_F(GameMainLayerTest, BallsAreAnnouncedWithTheNextBallSound) {
    makeRound(1, 1);
    showRound();
    m_screens.bar->onGameStart();
    bool played = false;
    // Looks through all recorded events, because other sounds may come before or after this one.
    for (const auto& event : engine::AudioEngine::shared().recordingDevice()->events())
        played = played || (event.kind == engine::RecordingAudioDevice::Kind::PlayEffect &&
                            event.path == "music/next_ball.ogg");
    EXPECT_TRUE(played);
    EXPECT_NE(m_layer->currentBall(), -1);
}

// On the headless screens a whole round runs on the engine's own scheduling: the countdown starts
// it, the clock ticks, the offer is declined and the round is scored.
TEST_F(GameMainLayerTest, HeadlessScreensPlayARoundToItsEndOnTheEngine) {
    // makeRound() would pass the recording screens, so the layer is seeded and built by hand here.
    HeadlessRoundScreens headless;
    engine::Rand48::shared().seed(5);
    m_layer = GameMainLayer::create(*m_center, 1, 2, 0, headless);
    showRound();
    m_harness.runFrames(2);
    EXPECT_EQ(m_harness.notificationCount("GAME_START"), 1u);
    EXPECT_NE(m_layer->currentBall(), -1);
    // The two-card round is timed from both sides: no offer yet after 84 seconds, and 2 seconds
    // later it has been made, declined and scored.
    m_harness.runSeconds(84);
    EXPECT_FALSE(m_layer->timeOffered());
    m_harness.runSeconds(2);
    EXPECT_TRUE(m_layer->timeOffered());
    EXPECT_TRUE(m_layer->isScored());
    // As with any declined offer, the round closes without the banner.
    EXPECT_FALSE(m_layer->showRoundOver());
    EXPECT_EQ(m_harness.notificationCount("GAME_OVER"), 1u);
}

// Fills in just the index, bingos, XP and claimed powerups. The order of the claimed list is kept,
// which matters for the order in which chests are drawn.
CardMetaEx claimedCard(int index, int bingos, int xpWon, std::vector<POWERUP_ITEM_TYPE> claimed) {
    CardMetaEx card;
    card.m_index = index;
    card.m_bingos = bingos;
    card.m_xp_won = xpWon;
    for (POWERUP_ITEM_TYPE kind : claimed)
        card.m_claimed_powerups.push_back(PowerupEx(kind));
    return card;
}

TEST_F(GameMainLayerTest, CalcGameResultTriplesACardWithTwoDoublePayoutsAndLeavesTheCardsAlone) {
    const StageEx stage = m_center->m_stages.at(5);
    std::vector<CardMetaEx> cards{claimedCard(0, 2, 10, {POWERUP_PAYOUT2, POWERUP_PAYOUT2})};
    ResultMetaEx result = GameMainLayer::calcGameResult(cards, stage, *m_center);
    int price = stage.m_inner_levels.at(1).m_credits_need;
    // Two double payouts add up to three times the base (1 + 1 + 1) and do not multiply to four:
    // 10 XP become 30, 30 coins become 90, and 3 x price becomes 9 x price.
    EXPECT_EQ(result.m_xp, 30);
    EXPECT_EQ(result.m_coins, 3 * 30);
    EXPECT_EQ(result.m_credits, 3 * 3 * price);
    EXPECT_EQ(result.m_bingo_count, 2);
    // The payout goes into the result only; the cards keep the coins and XP they came with.
    EXPECT_EQ(cards[0].m_coins_won, 0);
    EXPECT_EQ(cards[0].m_xp_won, 10);
}

TEST_F(GameMainLayerTest, CalcGameResultDrawsChestKeysInCardOrderThenClaimOrder) {
    const StageEx stage = m_center->m_stages.at(7);
    // Three chests in all, two of them on the first card with a coin between them. Neither the
    // coin nor the card without claims may use up a draw, or the later keys would shift.
    std::vector<CardMetaEx> cards{claimedCard(0, 0, 0, {POWERUP_CHEST, POWERUP_COIN, POWERUP_CHEST}),
                                  claimedCard(1, 1, 0, {}), claimedCard(2, 3, 0, {POWERUP_CHEST})};
    engine::Rand48::shared().seed(31);
    std::vector<std::string> expected;
    for (int chest = 0; chest < 3; ++chest)
        expected.push_back(
            m_center->m_reward_keys.at(static_cast<REWARDS>(m_center->getRewardWhenOpenChest(7))));
    // Seeded again so that scoring starts from the same state as the expected draws; one extra
    // draw on the way would change the keys.
    engine::Rand48::shared().seed(31);
    ResultMetaEx result = GameMainLayer::calcGameResult(cards, stage, *m_center);
    EXPECT_EQ(result.m_chest_rewards, expected);
}

}  // namespace
