/*
 * Drives a whole bingo round through the referee, from the first ball to the end of the round, and
 * checks what reaches the rig's recording bar, tables and host. Cards, balls and cell states are
 * fixed before `start()`, because starting the round draws the first ball; after that the tests
 * act as the player, or let time pass with `runFor`. The cases cover when the next ball is drawn
 * or refused, which taps count, what a bingo call records and how time runs out. Three-second
 * penalties, the cap of four bingos per card and the single offer of extra time are the rules that
 * recur.
 */
#include <gtest/gtest.h>

#include "support/RoundRig.h"

namespace {

// Handmade rounds on the ordered card (column c, row r holds 15c + r + 1): 1..5 are column B,
// 16..20 column I, 31..35 column N (33 is the centre), 46..50 column G, 61..65 column O.
// Balls 26..30 are on no card.
class PlayTest : public ::testing::Test {
protected:
    // A test must call this first, since `rig` is null until then. Each card gets the same
    // numbers, so a ball from 1..5 has to be daubed once per card. The balls are set here and
    // drawn only once the test calls `start()`.
    void build(int cards, const std::vector<int>& balls) {
        rig = std::make_unique<RoundRig>(RoundRig::Options{.seed = 9, .cards = cards});
        for (int card = 0; card < cards; ++card)
            rig->setNumbers(card, orderedCard());
        rig->setBalls(balls);
    }
    std::unique_ptr<RoundRig> rig;
};

// Balls 26 and 27 are on no card, so no other cell can be daubed. The empty `matched` list shows
// both that the centre's own daub was never reported to the table and that the later tap added
// nothing.
TEST_F(PlayTest, CentreIsDaubedWhenTheTablesAreBuiltAndFurtherTapsDoNothing) {
    build(2, {26, 27});
    rig->start();
    for (int card = 0; card < 2; ++card) {
        EXPECT_TRUE(rig->card(card).m_cells[12].isMatched());
        EXPECT_EQ(rig->card(card).m_xp_won, 0);
    }
    rig->referee->onTapCell(0, 12, nullptr);
    EXPECT_TRUE(rig->bar->tables[0].matched.empty());
    EXPECT_EQ(rig->bar->charges.size(), 0u);
}

// Before `start()` there is no current ball, which `currentBall()` reports as -1. Starting draws
// one without a request, so no refusal is counted.
TEST_F(PlayTest, FirstBallIsAlwaysDrawn) {
    build(1, {26, 27});
    EXPECT_EQ(rig->referee->currentBall(), -1);
    rig->start();
    EXPECT_EQ(rig->bar->shownBalls, std::vector<int>{26});
    EXPECT_EQ(rig->bar->refusals, 0);
    EXPECT_EQ(rig->host.effects.front(), "music/next_ball");
}

TEST_F(PlayTest, NextBallIsRefusedWhileTheCurrentBallIsUndaubedAndCostsThreeSeconds) {
    build(2, {1, 26, 27});
    rig->start();
    // Read after `start()` and before the first refusal, so that both penalties below are measured
    // from the same value.
    float before = rig->bar->clock().remaining();
    rig->referee->onTapNextBall();
    EXPECT_EQ(rig->bar->refusals, 1);
    EXPECT_EQ(rig->referee->currentBall(), 1);
    EXPECT_EQ(rig->remainingBalls(), (std::vector<int>{26, 27}));
    EXPECT_FLOAT_EQ(rig->bar->clock().remaining(), before - 3.0f);

    // Daubing it on one card is not enough: the other card still holds it.
    rig->referee->onTapCell(0, 0, nullptr);
    rig->referee->onTapNextBall();
    EXPECT_EQ(rig->bar->refusals, 2);
    // Two refusals at 3 seconds each make 6; the valid tap in between costs no time.
    EXPECT_FLOAT_EQ(rig->bar->clock().remaining(), before - 6.0f);
}

// Both cards hold 1 in cell 0. The first tap leaves it open on card 1, so 1 stays current; the
// second closes the last one and 26 is drawn by the daub itself.
TEST_F(PlayTest, DaubingTheLastCellOfTheBallDrawsTheNextWithoutARequest) {
    build(2, {1, 26, 27});
    rig->start();
    rig->referee->onTapCell(0, 0, nullptr);
    EXPECT_EQ(rig->referee->currentBall(), 1);
    rig->referee->onTapCell(1, 0, nullptr);
    EXPECT_EQ(rig->referee->currentBall(), 26);
    EXPECT_EQ(rig->bar->shownBalls, (std::vector<int>{1, 26}));
    EXPECT_EQ(rig->bar->refusals, 0);
}

// No daub can ever finish ball 26, so the button is the only way on. As no card waits for it, the
// request is granted without a penalty.
TEST_F(PlayTest, BallOnNoCardNeedsARequest) {
    build(1, {26, 2});
    rig->start();
    EXPECT_EQ(rig->referee->currentBall(), 26);
    rig->referee->onTapNextBall();
    EXPECT_EQ(rig->referee->currentBall(), 2);
    EXPECT_EQ(rig->bar->refusals, 0);
}

TEST_F(PlayTest, TapOnAnEarlierBallMarksTheCellInvalidAndDoesNotDaubIt) {
    build(1, {26, 1, 27});
    rig->start();
    rig->referee->onTapNextBall();           // 1 is current
    rig->referee->onTapCell(0, 1, nullptr);  // holds 2, never called
    EXPECT_EQ(rig->card(0).m_cells[1].m_status, CELL_INVALID);
    EXPECT_EQ(rig->bar->tables[0].invalid, std::vector<int>{1});
    rig->referee->onTapCell(0, 0, nullptr);  // 1: daubed, and 27 follows
    EXPECT_EQ(rig->referee->currentBall(), 27);
    // Cell 0 is already daubed and 1 is no longer the current ball. The tap must not report a
    // second daub, so `matched` still holds cell 0 just once.
    rig->referee->onTapCell(0, 0, nullptr);
    EXPECT_EQ(rig->bar->tables[0].matched, std::vector<int>{0});
}

TEST_F(PlayTest, TapsWhileTheNewBallIsOnItsWayAreIgnored) {
    build(1, {1, 2});
    // The bar now keeps the new ball back, so the test has to call `onShowNewBall()` itself. Until
    // then the referee already has its current ball but takes no input.
    rig->bar->holdNewBall = true;
    rig->start();
    EXPECT_FALSE(rig->referee->inputEnabled());
    rig->referee->onTapCell(0, 0, nullptr);
    EXPECT_FALSE(rig->card(0).m_cells[0].isMatched());
    rig->referee->onShowNewBall();
    rig->referee->onTapCell(0, 0, nullptr);
    EXPECT_TRUE(rig->card(0).m_cells[0].isMatched());
    // Cell 0 was the only one holding 1, so the accepted tap also draws 2.
    EXPECT_EQ(rig->referee->currentBall(), 2);
}

// Out-of-range taps and calls from outside never reach the cards.
TEST_F(PlayTest, OutOfRangeCardsAndCellsAreIgnored) {
    build(1, {1, 26});
    rig->start();
    // The round has one card, so card 1 is the first index past the end, as cell 25 is for the 25
    // cells. The last pair is out of range in both. The first element names `std::pair`, which
    // lets the compiler work out the type of the others.
    for (auto [card, cell] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 25}, {7, 99}})
        rig->referee->onTapCell(card, cell, nullptr);
    rig->referee->onTapBingoBtn(-1, nullptr);
    rig->referee->onTapBingoBtn(3, nullptr);
    EXPECT_EQ(rig->referee->currentBall(), 1);
    EXPECT_EQ(rig->bar->tables[0].falseBingos, 0);
}

// Only the centre is daubed, so no pattern is complete. The call is counted on the table and costs
// time, but raises no host event and leaves the bingo total at 0.
TEST_F(PlayTest, FalseBingoCostsThreeSecondsAndChangesNothingElse) {
    build(1, {1, 26});
    rig->start();
    float before = rig->bar->clock().remaining();
    rig->referee->onTapBingoBtn(0, nullptr);
    EXPECT_EQ(rig->bar->tables[0].falseBingos, 1);
    EXPECT_FLOAT_EQ(rig->bar->clock().remaining(), before - 3.0f);
    EXPECT_EQ(rig->card(0).m_bingos, 0);
    EXPECT_TRUE(rig->host.events.empty());
}

struct CallCase {
    const char* name;
    // Pattern ids, not cells: the test daubs each pattern's cells and sets its claimed flag.
    std::vector<int> claimedBefore;
    std::vector<int> daubed;            // cells daubed before the call (centre is always daubed)
    std::vector<int> expectedPatterns;  // recorded by the call, in id order
    // The card's total after the call, which stops at 4 however many patterns were recorded.
    int expectedBingos;
    const char* expectedEvent;
};

// gtest finds this through argument-dependent lookup, so it has to stay in the namespace of
// `CallCase`. Without it a failure would print the struct as raw bytes.
void PrintTo(const CallCase& c, std::ostream* os) {
    *os << c.name;
}

class BingoCallTest : public ::testing::TestWithParam<CallCase> {};

// One call has to gather all newly completed patterns into a single table entry and a single host
// event, which is named after the new total. Two cards are used because a card reaching four
// bingos would otherwise end the round.
TEST_P(BingoCallTest, RecordsEveryCompletedPatternInOneCall) {
    const CallCase& c = GetParam();
    RoundRig rig({.seed = 4, .cards = 2});
    rig.setNumbers(0, orderedCard());
    rig.setBalls({26, 27});
    CardMetaEx& card = rig.referee->cardForSetup(0);
    for (int id : c.claimedBefore) {
        for (int cell : bingo_patterns::byId(id).cells)
            card.m_cells[static_cast<std::size_t>(cell)].m_status = CELL_MATCHED;
        card.m_patterns[id] = true;
    }
    // Capped like the real total, so the card never starts with a count above the one that marks
    // it as blacked out.
    card.m_bingos = std::min(static_cast<int>(c.claimedBefore.size()), 4);
    for (int cell : c.daubed)
        card.m_cells[static_cast<std::size_t>(cell)].m_status = CELL_MATCHED;
    rig.start();

    rig.referee->onTapBingoBtn(0, nullptr);
    // An assertion rather than an expectation, because the next lines index element 0.
    ASSERT_EQ(rig.bar->tables[0].bingos.size(), 1u) << c.name;
    EXPECT_EQ(rig.bar->tables[0].bingos[0].patternIds, c.expectedPatterns) << c.name;
    EXPECT_EQ(rig.bar->tables[0].bingos[0].bingos, c.expectedBingos) << c.name;
    EXPECT_EQ(rig.card(0).m_bingos, c.expectedBingos) << c.name;
    EXPECT_EQ(rig.host.events, std::vector<std::string>{c.expectedEvent}) << c.name;
    EXPECT_FALSE(rig.referee->isOver()) << c.name;  // card 1 is still playing
}

// In the fifth-and-sixth case, patterns 9, 10 and 11 cover cells 0..14. Adding 15..20 completes 12
// (15..19), 3 (4, 8, 12, 16, 20) and 4 (0, 5, 10, 15, 20). All three are recorded, but 3 + 3 is
// held at 4. Test names are built from the index because gtest does not accept the spaces in the
// case names.
INSTANTIATE_TEST_SUITE_P(
    Cases, BingoCallTest,
    ::testing::Values(
        CallCase{"one row", {}, {2, 7, 17, 22}, {6}, 1, "BINGO_1_COUNT"},
        CallCase{"row and column through the centre",
                 {},
                 {2, 7, 17, 22, 10, 11, 13, 14},
                 {6, 11},
                 2,
                 "BINGO_2_COUNT"},
        CallCase{"three at once after one", {9}, {6, 18, 24, 20, 8, 16}, {1, 2, 3}, 4, "BINGO_4_COUNT"},
        CallCase{"a fifth and sixth pattern keep four",
                 {9, 10, 11},
                 {15, 16, 17, 18, 19, 20},
                 {3, 4, 12},
                 4,
                 "BINGO_4_COUNT"},
        CallCase{"all thirteen keep four",
                 {},
                 {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24},
                 {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13},
                 4,
                 "BINGO_4_COUNT"},
        CallCase{"claimed patterns are not recorded again", {11}, {0, 6, 18, 24}, {1}, 2, "BINGO_2_COUNT"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(BlackedOut, CardTakesNoTapsCallsOrWithholdChecks) {
    RoundRig rig({.seed = 4, .cards = 2});
    rig.setNumbers(0, orderedCard());
    rig.setNumbers(1, orderedCard());
    rig.setBalls({1, 26});
    // A total of 4 is enough to black the card out; its cells are left undaubed on purpose, so
    // that ball 1 is still open on it.
    rig.referee->cardForSetup(0).m_bingos = 4;
    rig.start();
    rig.referee->onTapCell(0, 0, nullptr);
    EXPECT_FALSE(rig.card(0).m_cells[0].isMatched());
    // Only the blacked-out card holds 1 undaubed, so the next ball is not refused.
    rig.referee->onTapCell(1, 0, nullptr);
    EXPECT_EQ(rig.referee->currentBall(), 26);
    rig.referee->onTapBingoBtn(0, nullptr);
    EXPECT_EQ(rig.bar->tables[0].falseBingos, 0);
}

// With all cells daubed, one call takes a card straight to 4. The first call leaves card 1 in play
// and the second leaves no card, so the round ends with over 60 seconds still on the clock. The
// result adds up both cards: 4 + 4 = 8.
TEST(RoundEnd, LastCardBlackedOutEndsTheRoundAtOnceWithTheBanner) {
    RoundRig rig({.seed = 4, .cards = 2});
    rig.setNumbers(0, orderedCard());
    rig.setNumbers(1, orderedCard());
    rig.setBalls({26, 27});
    for (int card = 0; card < 2; ++card)
        for (int cell = 0; cell < 25; ++cell)
            rig.referee->cardForSetup(card).m_cells[static_cast<std::size_t>(cell)].m_status = CELL_MATCHED;
    rig.start();
    rig.referee->onTapBingoBtn(0, nullptr);
    EXPECT_EQ(rig.card(0).m_bingos, 4);
    EXPECT_EQ(rig.host.gameOverPosts, 0);
    rig.referee->onTapBingoBtn(1, nullptr);
    EXPECT_EQ(rig.host.gameOverPosts, 1);
    EXPECT_EQ(rig.host.roundOvers, 1);
    EXPECT_TRUE(rig.host.banner);
    EXPECT_GT(rig.bar->clock().remaining(), 60.0f);
    EXPECT_FALSE(rig.bar->clock().running());
    EXPECT_EQ(rig.host.shownResult.m_bingo_count, 8);
    // Nothing more happens once it is over.
    rig.referee->onTapNextBall();
    rig.referee->onNoTimeLeft();
    EXPECT_EQ(rig.host.gameOverPosts, 1);
    EXPECT_EQ(rig.bar->shownBalls.size(), 1u);
}

TEST(RoundEnd, FirstTimeOutOffersTimeAndTheSecondEndsTheRound) {
    RoundRig rig({.seed = 4, .cards = 1});
    rig.setNumbers(0, orderedCard());
    rig.setBalls({1, 26});
    rig.start();
    // A round lasts 70 seconds, so half a second is left here and the offer must not have come
    // yet.
    rig.runFor(69.5);
    EXPECT_EQ(rig.host.offers, 0);
    rig.runFor(0.5);
    EXPECT_EQ(rig.host.offers, 1);
    EXPECT_TRUE(rig.referee->timeOffered());
    EXPECT_FALSE(rig.bar->clock().running());
    EXPECT_EQ(rig.host.multiTouch.back(), false);
    EXPECT_EQ(rig.host.effectStops, 1);

    rig.referee->onBuyTimeSuccess();
    EXPECT_EQ(rig.host.readyGos, 1);
    EXPECT_FLOAT_EQ(rig.bar->clock().remaining(), 5.0f);
    rig.runFor(3);  // the restart countdown: the clock stands still
    EXPECT_FLOAT_EQ(rig.bar->clock().remaining(), 5.0f);
    // Ends the restart countdown. Only now does the clock run again, and the current ball is shown
    // once more.
    rig.referee->prepareEnd();
    EXPECT_TRUE(rig.bar->clock().running());
    EXPECT_EQ(rig.bar->replayedBalls, std::vector<int>{1});

    // Uses up the 5 bought seconds. The offer is made once per round, so this time-out ends it
    // directly.
    rig.runFor(5);
    EXPECT_EQ(rig.host.offers, 1);
    EXPECT_EQ(rig.host.gameOverPosts, 1);
    EXPECT_TRUE(rig.host.banner);
}

TEST(RoundEnd, DecliningTheOfferEndsTheRoundWithoutASecondBanner) {
    RoundRig rig({.seed = 4, .cards = 1});
    rig.start();
    rig.runFor(70);
    ASSERT_EQ(rig.host.offers, 1);
    rig.referee->onBuyTimeFail();
    EXPECT_EQ(rig.host.gameOverPosts, 1);
    EXPECT_EQ(rig.host.roundOvers, 1);
    EXPECT_FALSE(rig.host.banner);
    // A repeated answer after the end must not finish the round a second time.
    rig.referee->onBuyTimeFail();
    EXPECT_EQ(rig.host.roundOvers, 1);
}

TEST(RoundEnd, PenaltyBelowZeroEndsTheTimeAtTheNextTick) {
    RoundRig rig({.seed = 4, .cards = 1});
    rig.setNumbers(0, orderedCard());
    rig.setBalls({1, 26});
    rig.start();
    rig.runFor(68);
    // With 2 seconds left, the false call takes 3 and leaves -1. The penalty itself does not end
    // the time; the clock's next tick does.
    rig.referee->onTapBingoBtn(0, nullptr);
    EXPECT_LT(rig.bar->clock().remaining(), 0.0f);
    EXPECT_EQ(rig.host.offers, 0);
    rig.runFor(0.5);
    EXPECT_EQ(rig.host.offers, 1);
}

}  // namespace
