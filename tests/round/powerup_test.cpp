/*
 * Tests powerups over a round: charging and using the player's own, the effects of those lying in
 * cells, and how diamonds, starting powerups and collection items are dealt. Most play tests fix
 * the numbers and balls, put powerups or daubs in place before `start()`, then daub the balls and
 * read the recorded calls. The dealing tests instead look at freshly built rigs over many seeds,
 * without starting them, since what they check must hold for any deal. An instant win is the
 * longest path: one daub completes a pattern, triggers the powerups on its line, records the bingo
 * and may end the round.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "support/RoundRig.h"

namespace {

using Charge = RecordingControlBar::Charge;

// The ordered card (column c, row r holds 15c + r + 1); balls 26..30 are on no card.
std::unique_ptr<RoundRig> orderedRound(void (*prepare)(MemoryRoundPlayerData&), std::vector<int> balls,
                                       int cards = 1) {
    // `prepare` goes to the constructor because the player's data counts from the moment the rig
    // is built: the charge status already depends on it before `start()`. Being a plain function
    // pointer, it also takes lambdas, but only those that capture nothing.
    auto rig = std::make_unique<RoundRig>(RoundRig::Options{.seed = 13, .cards = cards}, prepare);
    for (int card = 0; card < cards; ++card)
        rig->setNumbers(card, orderedCard());
    rig->setBalls(balls);
    return rig;
}

void ownsOneTimer(MemoryRoundPlayerData& data) {
    data.setPowerupCount(POWERUP_TIMER, 1);
}
void ownsOneFree4(MemoryRoundPlayerData& data) {
    data.setPowerupCount(POWERUP_FREE4, 1);
}
void ownsNothing(MemoryRoundPlayerData&) {}

// Three daubs charge the button, using it starts a cool-down, and later daubs work that off before
// charging could begin again. As the only timer is spent by then, the status ends at `NO_POWERUP`
// instead.
TEST(Charging, ChargesCoolsDownChargesAgainAndStopsWhenNothingIsLeft) {
    auto rig = orderedRound(ownsOneTimer, {1, 2, 3, 4, 5, 16, 17, 18, 19});
    // Owning a powerup is enough to be charging before the first ball is drawn.
    EXPECT_EQ(rig->referee->chargeStatus(), CHARGING);
    rig->start();
    // The third daub completes the charge; the fourth shows that a charged button waits and counts
    // no further.
    for (int daub = 0; daub < 4; ++daub)
        rig->daubOn(0);
    EXPECT_TRUE(rig->bar->powerupButtonEnabled());
    rig->referee->onTapPowerup();
    EXPECT_FALSE(rig->bar->powerupButtonEnabled());
    EXPECT_EQ(rig->data.powerupCount(POWERUP_TIMER), 0);
    for (int daub = 0; daub < 4; ++daub)
        rig->daubOn(0);

    // Nine entries: four daubs, the use, and four more daubs. The count climbs to 3 and stays
    // there, the use sets it to 2, and the next daubs take it to 1 and 0. The following daub finds
    // nothing left to charge with.
    const std::vector<Charge> expected{
        {CHARGING, 1, -1},
        {CHARGING, 2, -1},
        {CHARGED, 3, POWERUP_TIMER},
        {CHARGED_WAITING, 3, POWERUP_TIMER},
        // The use itself shows an empty list; later daubs pass the (used) charged list along.
        {COOLDOWN, 2, -1},
        {COOLDOWN, 1, POWERUP_TIMER},
        {CHARGING, 0, POWERUP_TIMER},
        {NO_POWERUP, 0, POWERUP_TIMER},
        {NO_POWERUP, 0, POWERUP_TIMER},
    };
    EXPECT_EQ(rig->bar->charges, expected);
    ASSERT_EQ(rig->bar->placements.size(), 1u);
    EXPECT_EQ(rig->bar->placements[0].kind, POWERUP_TIMER);
}

// Daubs still report to the bar, but with the same empty state each time, so the count never
// rises.
TEST(Charging, PlayerWithoutPowerupsNeverCharges) {
    auto rig = orderedRound(ownsNothing, {1, 2, 3, 4, 5});
    EXPECT_EQ(rig->referee->chargeStatus(), NO_POWERUP);
    rig->start();
    for (int daub = 0; daub < 4; ++daub)
        rig->daubOn(0);
    for (const Charge& charge : rig->bar->charges)
        EXPECT_EQ(charge, (Charge{NO_POWERUP, 0, -1}));
    EXPECT_FALSE(rig->bar->powerupButtonEnabled());
    // An out-of-turn tap on the (disabled) button places nothing and takes nothing.
    rig->referee->onTapPowerup();
    EXPECT_TRUE(rig->bar->placements.empty());
}

// One daub is short of the three needed. The early tap must neither use up the timer nor disturb
// the charging that has begun.
TEST(Charging, PowerupButtonBeforeTheChargeDoesNothing) {
    auto rig = orderedRound(ownsOneTimer, {1, 2, 3});
    rig->start();
    rig->daubOn(0);
    rig->referee->onTapPowerup();
    EXPECT_EQ(rig->data.powerupCount(POWERUP_TIMER), 1);
    EXPECT_EQ(rig->referee->chargeStatus(), CHARGING);
    EXPECT_TRUE(rig->bar->placements.empty());
}

// A free powerup daubs up to its count among the undaubed cells without powerups; it is used up
// even when fewer (or no) cells can take it, and it neither draws a ball nor charges.
TEST(FreeDaubs, DaubOnlyAsManyCellsAsThereAreCandidates) {
    struct Case {
        std::vector<int> undaubedAfterCharge;
    };
    // One, none and two open cells, each fewer than the powerup could daub.
    for (const Case& c : {Case{{3}}, Case{{}}, Case{{3, 9}}}) {
        auto rig = orderedRound(ownsOneFree4, {1, 2, 3, 26});
        // Cells 0, 1 and 2 are left out because balls 1, 2 and 3 must daub them to charge the
        // button. The rest are daubed beforehand, except the ones the case wants open.
        for (int cell = 3; cell < 25; ++cell)
            if (std::find(c.undaubedAfterCharge.begin(), c.undaubedAfterCharge.end(), cell) ==
                c.undaubedAfterCharge.end())
                rig->setMatched(0, {cell});
        rig->start();
        for (int daub = 0; daub < 3; ++daub)
            rig->daubOn(0);
        ASSERT_EQ(rig->referee->chargeStatus(), CHARGED);
        // Ball 26 is current by now and is on no card, so a change of ball could only come from
        // the powerup.
        int ballBefore = rig->referee->currentBall();
        std::size_t chargesBefore = rig->bar->charges.size();

        rig->referee->onTapPowerup();
        EXPECT_EQ(rig->data.powerupCount(POWERUP_FREE4), 0);
        ASSERT_EQ(rig->bar->placements.size(), c.undaubedAfterCharge.size());
        std::set<int> placed;
        for (const auto& placement : rig->bar->placements) {
            EXPECT_EQ(placement.kind, POWERUP_FREE4);
            placed.insert(placement.cell);
            EXPECT_TRUE(rig->card(0).m_cells[static_cast<std::size_t>(placement.cell)].isMatched());
        }
        // Compared as sets, since the order in which cells are picked is not part of the rule.
        // Together with the equal sizes above, this also rules out placing twice in one cell.
        EXPECT_EQ(placed, std::set<int>(c.undaubedAfterCharge.begin(), c.undaubedAfterCharge.end()));
        EXPECT_EQ(rig->card(0).m_claimed_powerups.size(), c.undaubedAfterCharge.size());
        EXPECT_EQ(rig->referee->currentBall(), ballBefore);
        EXPECT_EQ(rig->bar->charges.size(), chargesBefore + 1);  // only the cool-down display
        // The free daubs complete patterns, yet nothing is recorded: a bingo still has to be
        // called by the player.
        EXPECT_TRUE(rig->bar->tables[0].bingos.empty());
    }
}

TEST(FreeDaubs, SkipBlackedOutCardsAndCellsWithPowerups) {
    auto rig = orderedRound(ownsOneFree4, {1, 2, 3, 26}, 2);
    // Card 1 has open cells without powerups, so only its blacked-out state can keep the free
    // daubs away from it.
    rig->referee->cardForSetup(1).m_bingos = 4;
    for (int cell = 3; cell < 25; ++cell)
        rig->setMatched(0, {cell});
    // Reopens two cells on card 0. Cell 4 then gets an XP powerup, which leaves cell 3 as the
    // single candidate.
    rig->referee->cardForSetup(0).m_cells[3].m_status = CELL_NORMAL;
    rig->referee->cardForSetup(0).m_cells[4].m_status = CELL_NORMAL;
    rig->putPowerup(0, 4, POWERUP_XP);
    rig->start();
    for (int daub = 0; daub < 3; ++daub)
        rig->daubOn(0);
    rig->referee->onTapPowerup();
    ASSERT_EQ(rig->bar->placements.size(), 1u);
    EXPECT_EQ(rig->bar->placements[0].card, 0);
    EXPECT_EQ(rig->bar->placements[0].cell, 3);
}

// Pattern 1 is already claimed, so for cell 4 the lowest open one is 2, the corners 0, 4, 20 and
// 24. Cells 0 and 24 are daubed already; the instant win adds 20. The powerup in cell 20 must be
// removed without firing, or it would go on to complete pattern 3 as well.
TEST(InstantWin, CompletesTheLowestOpenPatternAndClearsOtherInstantWinsInIt) {
    auto rig = orderedRound(ownsNothing, {5, 26});
    CardMetaEx& card = rig->referee->cardForSetup(0);
    for (int cell : bingo_patterns::byId(1).cells)
        card.m_cells[static_cast<std::size_t>(cell)].m_status = CELL_MATCHED;
    card.m_patterns[1] = true;
    card.m_bingos = 1;
    rig->putPowerup(0, 4, POWERUP_INSTANT_WIN);   // patterns 2, 3, 8, 9 run through cell 4
    rig->putPowerup(0, 20, POWERUP_INSTANT_WIN);  // in the corners: spent with them
    rig->putPowerup(0, 8, POWERUP_INSTANT_WIN);   // in pattern 3 only: stays
    rig->start();

    rig->daubOn(0);
    const CardMetaEx& after = rig->card(0);
    EXPECT_TRUE(after.m_patterns[2]);
    // Pattern 3 also runs through cells 4 and 20, but cells 8 and 16 are still open.
    EXPECT_FALSE(after.m_patterns[3]);
    EXPECT_EQ(after.m_bingos, 2);
    EXPECT_TRUE(after.m_cells[20].isMatched());
    EXPECT_TRUE(after.m_cells[20].m_cell_powerups.empty());
    EXPECT_FALSE(after.m_cells[8].isMatched());
    ASSERT_EQ(after.m_cells[8].m_cell_powerups.size(), 1u);
    ASSERT_EQ(rig->bar->tables[0].bingos.size(), 1u);
    EXPECT_EQ(rig->bar->tables[0].bingos[0].patternIds, std::vector<int>{2});
    EXPECT_EQ(rig->host.events, std::vector<std::string>{"BINGO_2_COUNT"});
    // Instant-win daubs never charge: only the tap did.
    EXPECT_EQ(rig->bar->charges.size(), 1u);
    EXPECT_EQ(rig->referee->currentBall(), 26);
}

struct InstantWinCase {
    // The cell that holds the instant win and whose number is the first ball.
    int cell;
    std::vector<int> claimedBefore;
    // The pattern that must be recorded first and have all its cells daubed.
    int expectedPattern;
};

// The lowest-numbered open pattern through the cell: the first diagonal, the corners, the other
// diagonal, the rows, then the columns.
TEST(InstantWin, CompletesTheLowestOpenPatternThroughTheCell) {
    // For example, cell 24 lies on patterns 1, 2, 8 and 13. With 1, 2 and 8 claimed, only column
    // 13 is left. Cell 0 shows the same step by step, moving from 1 to 2, 4 and 9 as the lower
    // ones are claimed.
    const InstantWinCase cases[] = {
        {0, {}, 1},        {4, {}, 2},      {8, {}, 3},          {5, {}, 4},  {1, {}, 5},
        {7, {}, 6},        {13, {}, 7},     {9, {}, 8},          {0, {1}, 2}, {0, {1, 2}, 4},
        {0, {1, 2, 4}, 9}, {20, {2, 3}, 4}, {24, {1, 2, 8}, 13},
    };
    for (const InstantWinCase& c : cases) {
        auto rig = orderedRound(ownsNothing, {orderedCard()[static_cast<std::size_t>(c.cell)], 26});
        CardMetaEx& card = rig->referee->cardForSetup(0);
        for (int id : c.claimedBefore) {
            for (int cell : bingo_patterns::byId(id).cells)
                card.m_cells[static_cast<std::size_t>(cell)].m_status = CELL_MATCHED;
            card.m_patterns[id] = true;
        }
        // The claimed patterns may have daubed this very cell, and a daubed cell takes no further
        // tap. Reopening it lets the ball fire the powerup while the patterns keep their claimed
        // flags.
        card.m_cells[static_cast<std::size_t>(c.cell)].m_status = CELL_NORMAL;
        card.m_bingos = static_cast<int>(c.claimedBefore.size());
        rig->putPowerup(0, c.cell, POWERUP_INSTANT_WIN);
        rig->start();
        rig->daubOn(0);
        ASSERT_EQ(rig->bar->tables[0].bingos.size(), 1u) << "cell " << c.cell;
        const std::vector<int>& recorded = rig->bar->tables[0].bingos[0].patternIds;
        ASSERT_FALSE(recorded.empty()) << "cell " << c.cell;
        EXPECT_EQ(recorded.front(), c.expectedPattern) << "cell " << c.cell;
        EXPECT_TRUE(rig->card(0).m_patterns[c.expectedPattern]) << "cell " << c.cell;
        for (int cell : bingo_patterns::byId(c.expectedPattern).cells)
            EXPECT_TRUE(rig->card(0).m_cells[static_cast<std::size_t>(cell)].isMatched())
                << "cell " << c.cell;
    }
}

// Cells 6 and 18 are daubed by the instant win, not by a ball, and their powerups must work all
// the same. The timer adds its 10 seconds at once, so only the chest is kept among the claimed
// powerups.
TEST(InstantWin, LinePowerupsTakeEffectWhenTheLineIsDaubed) {
    auto rig = orderedRound(ownsNothing, {1, 26});
    rig->putPowerup(0, 0, POWERUP_INSTANT_WIN);  // pattern 1 (the diagonal) is the lowest through cell 0
    rig->putPowerup(0, 6, POWERUP_TIMER);
    rig->putPowerup(0, 18, POWERUP_CHEST);
    rig->start();
    rig->daubOn(0);
    EXPECT_TRUE(rig->card(0).m_patterns[1]);
    EXPECT_EQ(rig->bar->extraTime, std::vector<float>{10.0f});
    ASSERT_EQ(rig->card(0).m_claimed_powerups.size(), 1u);
    EXPECT_EQ(rig->card(0).m_claimed_powerups[0].type, POWERUP_CHEST);
}

TEST(InstantWin, WithEveryPatternThroughTheCellClaimedNothingHappens) {
    auto rig = orderedRound(ownsNothing, {26});
    CardMetaEx& card = rig->referee->cardForSetup(0);
    // Cell 1 lies on row pattern 5 and column pattern 9 and on no others. Just the flags are set
    // and the cells stay open, so any daub made by mistake would show up in `matched`.
    for (int id : {5, 9})
        card.m_patterns[id] = true;
    card.m_bingos = 2;
    rig->start();
    // Called directly, since no ball or powerup is needed to reach the case where no pattern is
    // left.
    rig->referee->onInstantWin(0, 1);
    EXPECT_TRUE(rig->bar->tables[0].matched.empty());
    EXPECT_TRUE(rig->bar->tables[0].bingos.empty());
}

// The three claimed columns cover cells 0..14. For cell 4 the lowest open pattern is the corners,
// which bring the total from 3 to 4 on the only card. The daub would normally draw 26 next, but
// the round is already over.
TEST(InstantWin, BlackingOutTheLastCardEndsTheRoundOnce) {
    auto rig = orderedRound(ownsNothing, {5, 26});
    CardMetaEx& card = rig->referee->cardForSetup(0);
    for (int id : {9, 10, 11}) {
        for (int cell : bingo_patterns::byId(id).cells)
            card.m_cells[static_cast<std::size_t>(cell)].m_status = CELL_MATCHED;
        card.m_patterns[id] = true;
    }
    card.m_cells[4].m_status = CELL_NORMAL;  // column B is claimed, but its cell 4 is open again
    card.m_bingos = 3;
    rig->putPowerup(0, 4, POWERUP_INSTANT_WIN);
    rig->start();
    rig->daubOn(0);
    EXPECT_EQ(rig->card(0).m_bingos, 4);
    EXPECT_EQ(rig->host.gameOverPosts, 1);
    EXPECT_EQ(rig->host.roundOvers, 1);
    EXPECT_EQ(rig->bar->shownBalls, std::vector<int>{5});  // no ball after the end
}

// The daub that fires the instant win finishes (its XP roll included) before the round is scored.
TEST(InstantWin, RoundEndedByItCountsTheXpOfTheDaubThatFiredIt) {
    // XP on a daub is a matter of chance, so several seeds are played and the last check makes
    // sure that at least one of them rolled it. Otherwise the comparison of totals would prove
    // nothing about the firing daub.
    int roundsWithXpOnTheFiringDaub = 0;
    for (long seed = 1; seed <= 12; ++seed) {
        // Built here rather than through `orderedRound`, which has a fixed seed.
        auto rig = std::make_unique<RoundRig>(RoundRig::Options{.seed = seed, .cards = 1}, ownsNothing);
        rig->setNumbers(0, orderedCard());
        rig->setBalls({5, 26});
        CardMetaEx& card = rig->referee->cardForSetup(0);
        for (int id : {9, 10, 11}) {
            for (int cell : bingo_patterns::byId(id).cells)
                card.m_cells[static_cast<std::size_t>(cell)].m_status = CELL_MATCHED;
            card.m_patterns[id] = true;
        }
        card.m_cells[4].m_status = CELL_NORMAL;
        card.m_bingos = 3;
        rig->putPowerup(0, 4, POWERUP_INSTANT_WIN);
        rig->start();
        rig->daubOn(0);
        ASSERT_EQ(rig->host.roundOvers, 1) << seed;
        // The corners' open cells 20 and 24 first, then the tapped cell 4 itself.
        const RecordingTable& table = rig->bar->tables[0];
        ASSERT_EQ(table.matched, (std::vector<int>{20, 24, 4})) << seed;
        // If the round were scored as soon as the fourth bingo was recorded, XP rolled for cell 4
        // would be on the card but absent from the result.
        EXPECT_EQ(rig->host.shownResult.m_xp, rig->card(0).m_xp_won) << seed;
        roundsWithXpOnTheFiringDaub += table.matchedWithXp.back() ? 1 : 0;
    }
    EXPECT_GT(roundsWithXpOnTheFiringDaub, 0);
}

TEST(TimerPowerup, DaubedWithThreeSecondsLeftGivesThirteen) {
    auto rig = orderedRound(ownsNothing, {1, 26});
    rig->putPowerup(0, 0, POWERUP_TIMER);
    rig->start();
    // 67 of the 70 seconds pass, leaving 3; the timer adds 10 to what is left rather than setting
    // a new value.
    rig->runFor(67);
    ASSERT_FLOAT_EQ(rig->bar->clock().remaining(), 3.0f);
    rig->daubOn(0);
    EXPECT_FLOAT_EQ(rig->bar->clock().remaining(), 13.0f);
    // The timer is spent when daubed and is not kept for the end of the round.
    EXPECT_TRUE(rig->card(0).m_claimed_powerups.empty());
}

// Six cards are dealt, so a diamond placed freely would often land beyond card 1. Positions count
// from 0, which makes 0..9 the first ten balls, and exactly one diamond may exist over all cards.
TEST(Diamond, FirstDiamondOfAPoolLiesOnCardZeroOrOneAndComesWithinTenBalls) {
    for (long seed = 1; seed <= 40; ++seed) {
        RoundRig rig({.seed = seed, .cards = 6, .diamond = true});
        int diamonds = 0;
        for (const CardMetaEx& card : rig.referee->cards()) {
            for (const CellMetaEx& cell : card.m_cells) {
                if (cell.m_cell_powerups.empty() || cell.m_cell_powerups.front().type != POWERUP_DIAMOND)
                    continue;
                ++diamonds;
                EXPECT_LT(card.m_index, 2) << seed;
                EXPECT_NE(cell.m_cell_index, 12) << seed;
                EXPECT_EQ(cell.m_cell_powerups.size(), 1u) << seed;
                int position = rig.referee->balls().positionOf(cell.m_number);
                EXPECT_GE(position, 0) << seed;
                EXPECT_LT(position, 10) << seed;
            }
        }
        EXPECT_EQ(diamonds, 1) << seed;
    }
}

// The first diamond's number trades places with one of the first 10 balls; nothing else moves.
TEST(Diamond, FirstDiamondSwapsItsNumberWithOneOfTheFirstTenBalls) {
    int moved = 0;
    for (long seed = 1; seed <= 30; ++seed) {
        // Both rigs share a seed and differ only in the diamond flag, so the second one gives the
        // order of the balls before the swap.
        RoundRig with({.seed = seed, .cards = 2, .diamond = true});
        RoundRig without({.seed = seed, .cards = 2, .diamond = false});
        int number = -1;
        for (const CardMetaEx& card : with.referee->cards())
            for (const CellMetaEx& cell : card.m_cells)
                if (!cell.m_cell_powerups.empty() && cell.m_cell_powerups.front().type == POWERUP_DIAMOND)
                    number = cell.m_number;
        ASSERT_NE(number, -1) << seed;
        std::vector<int> dealt = without.remainingBalls();
        // Where the diamond's number stood in the untouched deal; `to` is where it stands now.
        // Exchanging these two entries must give the whole new order, which proves that no other
        // ball moved.
        std::size_t from =
            static_cast<std::size_t>(std::find(dealt.begin(), dealt.end(), number) - dealt.begin());
        int to = with.referee->balls().positionOf(number);
        ASSERT_GE(to, 0) << seed;
        ASSERT_LT(to, 10) << seed;
        std::vector<int> expected = dealt;
        std::swap(expected[from], expected[static_cast<std::size_t>(to)]);
        EXPECT_EQ(with.remainingBalls(), expected) << seed;
        // Both places are the same when the number is swapped with itself, which counts as not
        // moved. That is why the bound below is less than the 30 seeds.
        moved += from != static_cast<std::size_t>(to) ? 1 : 0;
    }
    EXPECT_GT(moved, 20);
}

TEST(Diamond, LaterDiamondsKeepTheDealtOrder) {
    // The same seed with and without a claimed diamond: only the first diamond moves a ball.
    auto claimed = [](MemoryRoundPlayerData& data) { data.setBonusPoolClaimedCount(1, 1); };
    RoundRig first({.seed = 8, .cards = 2, .diamond = true});
    RoundRig later({.seed = 8, .cards = 2, .diamond = true}, claimed);
    RoundRig none({.seed = 8, .cards = 2, .diamond = false});
    // With one diamond already claimed, the order must be the same as in a round without any
    // diamond.
    EXPECT_EQ(later.remainingBalls(), none.remainingBalls());
    EXPECT_EQ(first.remainingBalls().size(), 75u);
}

// Two diamonds were claimed before, so this one is number 3. It goes to the pool and not to the
// card's claimed powerups.
TEST(Diamond, DaubingItHandsTheCellPositionAndTheDiamondNumberToThePool) {
    auto claimedTwo = [](MemoryRoundPlayerData& data) { data.setBonusPoolClaimedCount(1, 2); };
    auto rig = orderedRound(claimedTwo, {1, 26});
    rig->putPowerup(0, 0, POWERUP_DIAMOND);
    rig->start();
    rig->daubOn(0);
    ASSERT_EQ(rig->pool.diamonds.size(), 1u);
    EXPECT_EQ(rig->pool.diamonds[0].first, (engine::Vec2{0.0f, 0.0f}));
    EXPECT_EQ(rig->pool.diamonds[0].second, 3);
    EXPECT_EQ(rig->host.effectStops, 1);
    // With diamonds claimed, every daub adds a coin to the pool.
    EXPECT_EQ(rig->pool.bonusCoins, std::vector<int>{1001});
    EXPECT_TRUE(rig->card(0).m_claimed_powerups.empty());
}

// A pause stops the clock and a resume starts it and shows the current ball again. The second
// pause is still open when the round ends, so its late resume must find the round over and leave
// the clock stopped.
TEST(Diamond, PoolAnimationEndingAfterTheRoundDoesNotRestartTheClock) {
    auto rig = orderedRound(ownsNothing, {26});
    rig->start();
    rig->referee->pauseRound();
    EXPECT_FALSE(rig->bar->clock().running());
    rig->referee->resumeRound();
    EXPECT_TRUE(rig->bar->clock().running());
    EXPECT_EQ(rig->bar->replayedBalls, std::vector<int>{26});

    rig->referee->pauseRound();
    rig->referee->onNoTimeLeft();
    rig->referee->onBuyTimeFail();
    ASSERT_TRUE(rig->referee->isOver());
    rig->referee->resumeRound();
    EXPECT_FALSE(rig->bar->clock().running());
}

// Looks at the deal before the round starts. The powerup's own cell index has to agree with the
// cell holding it, and a cell takes at most one, so a second powerup must go to a different cell.
TEST(StartingPowerups, EachCardStartsWithChestsOrCoinsOffTheCentre) {
    for (long seed = 1; seed <= 20; ++seed) {
        RoundRig rig({.seed = seed, .cards = 6});
        for (const CardMetaEx& card : rig.referee->cards()) {
            int count = 0;
            for (const CellMetaEx& cell : card.m_cells) {
                for (const PowerupEx& powerup : cell.m_cell_powerups) {
                    ++count;
                    EXPECT_TRUE(powerup.type == POWERUP_CHEST || powerup.type == POWERUP_COIN) << seed;
                    EXPECT_EQ(powerup.m_cell_index, cell.m_cell_index) << seed;
                }
                EXPECT_LE(cell.m_cell_powerups.size(), 1u) << seed;
            }
            EXPECT_FALSE(card.m_cells[12].m_cell_powerups.size() > 0) << seed;
            EXPECT_GE(count, 1) << seed;
            EXPECT_LE(count, 2) << seed;  // stage 1: 1 + an index below 2
        }
    }
}

TEST(CollectionItem, OnlyUnownedItemsAreHiddenAndAtMostOnePerRound) {
    // Leaves item 7 as the only one that can be hidden, so any other id would mean that an owned
    // item was dealt.
    auto ownsAllButSeven = [](MemoryRoundPlayerData& data) {
        for (int item = 1; item <= 10; ++item)
            data.setCollectionOwned(1, item, item != 7);
    };
    // Counts the hidden items over all seeds. As no round may hold more than one, this is also the
    // number of rounds that hide one.
    int rounds = 0;
    for (long seed = 1; seed <= 30; ++seed) {
        RoundRig rig({.seed = seed, .cards = 4}, ownsAllButSeven);
        int items = 0;
        for (const CardMetaEx& card : rig.referee->cards()) {
            for (const CollectionItemEx& item : card.m_card_items) {
                ++items;
                EXPECT_EQ(item.m_item_id, 7);
                EXPECT_EQ(item.m_stage_id, 1);
            }
        }
        EXPECT_LE(items, 1);
        rounds += items;
    }
    // At that rate 30 rounds give about 21, so the bound leaves ample room for chance but still
    // fails if items are hardly ever hidden.
    EXPECT_GT(rounds, 10);  // 71 in 100 rounds hide one

    // With nothing left to find, no card may carry an item, whatever the seed.
    auto ownsAll = [](MemoryRoundPlayerData& data) {
        for (int item = 1; item <= 10; ++item)
            data.setCollectionOwned(1, item, true);
    };
    for (long seed = 1; seed <= 10; ++seed) {
        RoundRig rig({.seed = seed, .cards = 2}, ownsAll);
        for (const CardMetaEx& card : rig.referee->cards())
            EXPECT_TRUE(card.m_card_items.empty());
    }
}

}  // namespace
