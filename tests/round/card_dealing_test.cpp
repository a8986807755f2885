/*
 * Checks the ball order and the card numbers in two ways: as properties that must hold for several
 * seeds, and as an exact replay of the draws on a separate Rand48. The shared generator is global
 * state, so every test that draws seeds it first, and the parameterised fixture seeds it with 0
 * again afterwards. The pattern table is checked without any draws.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app/Util.h"
#include "engine/core/Random.h"
#include "round/BingoPatterns.h"
#include "round/CardDealing.h"

namespace {

class CardDealingTest : public ::testing::TestWithParam<long> {
protected:
    void SetUp() override { engine::Rand48::shared().seed(GetParam()); }
    void TearDown() override { engine::Rand48::shared().seed(0); }
};

TEST_P(CardDealingTest, BallOrderIsAPermutationOfTheSeventyFiveBalls) {
    std::vector<int> balls = Util::randBalls();
    ASSERT_EQ(balls.size(), 75u);
    std::vector<int> sorted = balls;
    std::sort(sorted.begin(), sorted.end());
    // Once sorted, place i must hold i + 1, which rules out gaps and duplicates in one pass.
    for (int i = 0; i < 75; ++i)
        EXPECT_EQ(sorted[static_cast<std::size_t>(i)], i + 1);
}

TEST_P(CardDealingTest, CardHoldsFiveDistinctNumbersOfEachColumnInCellOrder) {
    std::vector<int> card = Util::randACard();
    ASSERT_EQ(card.size(), 25u);
    EXPECT_EQ(std::set<int>(card.begin(), card.end()).size(), 25u);
    for (int cell = 0; cell < 25; ++cell) {
        // Cells run column by column, five to a column: cell 7 lies in column 1 and must hold 16
        // to 30.
        int column = cell / 5;
        EXPECT_GE(card[static_cast<std::size_t>(cell)], 15 * column + 1) << cell;
        EXPECT_LE(card[static_cast<std::size_t>(cell)], 15 * column + 15) << cell;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, CardDealingTest, ::testing::Values(0L, 1L, 42L, 1800000000L, -7L));

// The draws follow the lrand48 rule exactly: ball = next mod 75 + 1, redrawn while used.
TEST(CardDealing, BallOrderFollowsTheGeneratorsValuesInDrawOrder) {
    engine::Rand48 replay(99);
    std::vector<int> expected;
    std::set<int> used;
    while (expected.size() < 75) {
        int ball = static_cast<int>(replay.next() % 75) + 1;
        if (used.insert(ball).second)
            expected.push_back(ball);
    }
    engine::Rand48::shared().seed(99);
    EXPECT_EQ(Util::randBalls(), expected);
    // Equal states show that randBalls() took exactly as many values as the replay, redraws
    // included.
    EXPECT_EQ(engine::Rand48::shared().state(), replay.state());
}

TEST(CardDealing, CardNumbersKeepDrawOrderWithinAColumn) {
    engine::Rand48 replay(5);
    std::vector<int> expected;
    for (int column = 0; column < 5; ++column) {
        std::set<int> used;
        while (used.size() < 5) {
            // In column 2 a drawn value of 20 gives 20 mod 15 + 1 + 30 = 36. A repeat is dropped
            // but still uses up a value.
            int number = static_cast<int>(replay.next() % 15) + 1 + 15 * column;
            if (used.insert(number).second)
                expected.push_back(number);
        }
    }
    engine::Rand48::shared().seed(5);
    EXPECT_EQ(Util::randACard(), expected);
}

TEST(BingoPatterns, TableHasThirteenPatternsWithTheCentreInFour) {
    ASSERT_EQ(bingo_patterns::kAll.size(), 13u);
    std::vector<int> withCentre;
    for (const BingoPattern& pattern : bingo_patterns::kAll) {
        EXPECT_EQ(pattern.cells.size(), pattern.id == 2 ? 4u : 5u) << pattern.id;
        // Cell 12 is the centre, the third cell of the third column.
        if (bingo_patterns::containsCell(pattern.cells, 12))
            withCentre.push_back(pattern.id);
    }
    EXPECT_EQ(withCentre, (std::vector<int>{1, 3, 6, 11}));
}

}  // namespace
