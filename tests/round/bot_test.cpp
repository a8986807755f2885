/*
 * Plays whole rounds with seeded bots and checks the outcome: repeatable play, how a round ends,
 * powerups taken from the inventory, the price of overlooked balls and the diamond claims a pool
 * view hears of. The last test drives the referee itself through a rig and compares its running
 * tallies with the cards after each action. Where one round could go either way, the figures are
 * summed over many seeds and held against loose bounds.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/services/Clock.h"
#include "round/MemoryRoundPlayerData.h"
#include "round/RoundBot.h"
#include "support/RoundRig.h"

namespace {

// Every kind gets the same count, so the whole inventory is count x kKinds, a total that later
// checks rely on.
void stockEveryKind(MemoryRoundPlayerData& data, int count) {
    for (int kind = 0; kind < MemoryRoundPlayerData::kKinds; ++kind)
        data.setPowerupCount(static_cast<POWERUP_ITEM_TYPE>(kind), count);
}

TEST(RoundBot, SameSeedPlaysTheSameRound) {
    // The inventory is created inside the lambda, so the second run with a seed does not start
    // from a stock the first one has used up.
    auto play = [](long seed) {
        MemoryRoundPlayerData data;
        stockEveryKind(data, 3);
        return RoundBot(stageOne(6), data, {.seed = seed, .cardCount = 6, .blockPercent = 321}).play();
    };
    RoundBotReport a = play(42);
    RoundBotReport b = play(42);
    RoundBotReport c = play(43);
    EXPECT_EQ(a.ballsDrawn, b.ballsDrawn);
    EXPECT_EQ(a.daubs, b.daubs);
    EXPECT_EQ(a.result.m_xp, b.result.m_xp);
    EXPECT_EQ(a.result.m_coins, b.result.m_coins);
    EXPECT_EQ(a.result.m_bingo_count, b.result.m_bingo_count);
    // Compared as one tuple, so a single differing figure is enough; two seeds may well draw the
    // same number of balls.
    EXPECT_NE(std::make_tuple(a.ballsDrawn, a.daubs, a.result.m_xp),
              std::make_tuple(c.ballsDrawn, c.daubs, c.result.m_xp));
}

TEST(RoundBot, PlaysRoundsToOneOfTheirEnds) {
    // Kept by address, so that the check at the end shows the very same clock object is in place
    // after all the rounds.
    const engine::Clock* before = &engine::clock();
    for (int cards = 1; cards <= 6; ++cards) {
        for (bool buyTime : {false, true}) {
            MemoryRoundPlayerData data;
            stockEveryKind(data, 2);
            // The seed depends only on the card count (8 for one card, 13 for six), so both runs
            // of a count differ only in how the bot answers the time offer.
            RoundBotReport report =
                RoundBot(stageOne(cards), data, {.seed = 7 + cards, .cardCount = cards, .buyTime = buyTime})
                    .play();
            EXPECT_LT(report.steps, RoundBot::kMaxSteps);
            EXPECT_GT(report.ballsDrawn, 0);
            EXPECT_GE(report.result.m_bingo_count, 0);
            // A card has four bingos at most, so six cards can give no more than 24.
            EXPECT_LE(report.result.m_bingo_count, 4 * cards);
            EXPECT_LE(report.timeBought, 1);
            if (report.end == RoundBotReport::End::AllBlackedOut) {
                EXPECT_EQ(report.result.m_bingo_count, 4 * cards);
            } else {
                // Short of a blackout of all cards, the answer to the offer decides the end: a bot
                // that buys time plays until it is up, one that does not ends at the offer.
                EXPECT_EQ(report.end,
                          buyTime ? RoundBotReport::End::TimeUp : RoundBotReport::End::OfferDeclined);
                // The bot never earns a penalty, so the clock ran its whole length.
                EXPECT_GE(report.roundSeconds, stageOne(cards).m_duration);
            }
            // Every powerup the bot used came out of the inventory.
            int64_t left = data.getPowerupCount();
            // Two of each kind were stocked, so what is left and what was used must add up to 2 x
            // kKinds.
            EXPECT_EQ(left, 2 * MemoryRoundPlayerData::kKinds - report.powerupsUsed);
        }
    }
    EXPECT_EQ(&engine::clock(), before);
}

TEST(RoundBot, WithPowerupsItUsesThemAndWithoutItNeverTries) {
    MemoryRoundPlayerData stocked;
    stockEveryKind(stocked, 5);
    EXPECT_GT(RoundBot(stageOne(6), stocked, {.seed = 3}).play().powerupsUsed, 0);
    MemoryRoundPlayerData empty;
    EXPECT_EQ(RoundBot(stageOne(6), empty, {.seed = 3}).play().powerupsUsed, 0);
}

TEST(RoundBot, APlayerWhoSkipsThePowerupButtonNeverUsesOne) {
    MemoryRoundPlayerData stocked;
    // The stock is full on purpose: a count of zero then comes from the option and not from an
    // empty inventory.
    stockEveryKind(stocked, 5);
    RoundBotOptions options{.seed = 3};
    options.usePowerups = false;
    EXPECT_EQ(RoundBot(stageOne(6), stocked, options).play().powerupsUsed, 0);
}

TEST(RoundBot, ASlowPlayerWhoOverlooksBallsSeesFewerOfThemAndPaysPenalties) {
    struct Totals {
        int balls = 0;
        int missed = 0;
        int64_t bingos = 0;
    };
    // Sums 20 seeded rounds with fresh data and powerups off, so missPercent is the only thing
    // that differs between two calls.
    auto play = [](int missPercent) {
        Totals totals;
        for (long seed = 1; seed <= 20; ++seed) {
            MemoryRoundPlayerData data;
            RoundBotOptions options{.seed = seed, .cardCount = 4};
            options.missPercent = missPercent;
            options.usePowerups = false;
            const RoundBotReport report = RoundBot(stageOne(4), data, options).play();
            totals.balls += report.ballsDrawn;
            totals.missed += report.ballsMissed;
            totals.bingos += report.result.m_bingo_count;
            EXPECT_LT(report.steps, RoundBot::kMaxSteps);
        }
        return totals;
    };
    const Totals attentive = play(0);
    const Totals slow = play(50);
    EXPECT_EQ(attentive.missed, 0);
    // About half the balls overlooked at first, each costing a step and, on a card, a penalty.
    EXPECT_GT(slow.missed, slow.balls / 3);
    // With the check above this makes a band around one half: of 300 balls drawn, more than 100
    // and fewer than 200 must have been missed.
    EXPECT_LT(slow.missed, 2 * slow.balls / 3);
    EXPECT_LT(slow.balls, attentive.balls);
    // Bingo totals may tie, so equality passes here, while the ball totals above must really
    // differ.
    EXPECT_LE(slow.bingos, attentive.bingos);
    // A ball overlooked is still daubed later: rounds go on to real bingos.
    EXPECT_GT(slow.bingos, 0);
}

// Records what the round tells its bonus pool.
class RecordingPool final : public BonusPoolView {
public:
    void updateBonusCoins(int coins) override {
        lastCoins = coins;
        ++updates;
    }
    // Keeps only the number and drops the position. The spelling is that of the virtual it
    // overrides; changing it here alone would not compile.
    void onClaimedDiamoind(engine::Vec2, int n) override { claims.push_back(n); }
    std::vector<int> claims;
    int lastCoins = 0;
    int updates = 0;
};

TEST(RoundBot, TheRoundsBonusPoolViewHearsOfEveryDiamond) {
    int rounds_with_a_claim = 0;
    for (long seed = 1; seed <= 10; ++seed) {
        MemoryRoundPlayerData data;
        data.forceBonusPoolPlacement(true);
        RecordingPool pool;
        RoundBotOptions options{.seed = seed, .cardCount = 6};
        // The options hold a plain pointer, so the pool has to outlive the call to play().
        options.bonusPool = &pool;
        RoundBot(stageOne(6), data, options).play();
        ASSERT_LE(pool.claims.size(), 1u);  // one diamond per round
        if (!pool.claims.empty()) {
            EXPECT_EQ(pool.claims.front(), 1);  // the pool's first, with no diamond claimed before
            ++rounds_with_a_claim;
        }
    }
    // A round may end without its diamond being claimed, so more than half of the ten seeds is
    // enough.
    EXPECT_GT(rounds_with_a_claim, 5);
}

}  // namespace

namespace {

// Fixes the count at three to give the one-argument function that the rig is handed for stocking.
void stockThree(MemoryRoundPlayerData& data) {
    stockEveryKind(data, 3);
}

// The referee keeps daubed cells, powerup cells, patterns and open cells per number up to date as
// it goes rather than recounting them; through whole rounds with every kind of powerup, instant
// wins, withholding and blackouts, they must agree with the cards at every step.
TEST(RoundBookkeeping, AgreesWithTheCardsThroughWholeRounds) {
    int powerupsUsed = 0;
    int blackouts = 0;
    for (long seed = 1; seed <= 15; ++seed) {
        RoundRig rig({.seed = seed, .cards = 6, .blockPercent = 321, .diamond = true}, stockThree);
        rig.start();
        // The cap of 600 steps stops the loop even if a round does not end by itself.
        for (int step = 0; step < 600 && !rig.referee->isOver(); ++step) {
            if (rig.bar->powerupButtonEnabled()) {
                rig.referee->onTapPowerup();
                ++powerupsUsed;
            }
            ASSERT_TRUE(rig.referee->cachesAgreeWithCards()) << seed << " step " << step;
            rig.daubCurrent();
            ASSERT_TRUE(rig.referee->cachesAgreeWithCards()) << seed << " step " << step;
            // Steps 1, 4, 7 and so on make no claims, which leaves finished patterns unclaimed
            // while daubing goes on. isOver() is asked before each card because a claim can end
            // the round.
            for (int card = 0; card < 6 && !rig.referee->isOver(); ++card)
                if (rig.card(card).m_bingos < 4 && step % 3 != 1)
                    rig.referee->onTapBingoBtn(card, nullptr);
            ASSERT_TRUE(rig.referee->cachesAgreeWithCards()) << seed << " step " << step;
            // The next ball is called only when the referee finds nothing unmatched for the
            // current one, so some steps stay on the same ball.
            if (!rig.referee->isOver() && !rig.referee->_isContainUnmatched(rig.referee->currentBall()))
                rig.referee->onTapNextBall();
            ASSERT_TRUE(rig.referee->cachesAgreeWithCards()) << seed << " step " << step;
        }
        for (int card = 0; card < 6; ++card)
            blackouts += rig.card(card).m_bingos == 4 ? 1 : 0;
    }
    // These floors make sure that the agreement checks ran through real powerup use and real
    // blackouts: of the 90 cards dealt in 15 rounds, more than 10 must be blacked out.
    EXPECT_GT(powerupsUsed, 30);
    EXPECT_GT(blackouts, 10);
}

}  // namespace
