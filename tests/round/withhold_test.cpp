#include <gtest/gtest.h>

#include <deque>

#include "engine/core/Random.h"
#include "support/RoundRig.h"

namespace {

// On the ordered card, column B (pattern 9) holds 1..5 and column I (pattern 10) holds 16..20.
// Ball 20 (cell 9) completes column I; balls 26..30 are on no card.
constexpr int kCompletingBall = 20;

struct Prepared {
    // Claimed patterns, as set up before the ball.
    std::vector<int> claimed;
    // Complete but not yet called.
    bool uncalledColumnG = false;
};

void prepareCard(RoundRig& rig, const Prepared& prepared) {
    rig.setNumbers(0, orderedCard());
    CardMetaEx& card = rig.referee->cardForSetup(0);
    rig.setMatched(0, {5, 6, 7, 8});  // column I but for ball 20
    for (int id : prepared.claimed) {
        for (int cell : bingo_patterns::byId(id).cells)
            card.m_cells[static_cast<std::size_t>(cell)].m_status = CELL_MATCHED;
        card.m_patterns[id] = true;
    }
    card.m_bingos = static_cast<int>(prepared.claimed.size());
    if (prepared.uncalledColumnG)
        rig.setMatched(0, {15, 16, 17, 18, 19});
}

TEST(WithholdSeeds, BlockPercentDigitsSeedEveryCardsCounters) {
    struct Case {
        int blockPercent;
        bool enabled;
        int second, third, fourth;
    };
    for (Case c : {Case{0, false, 0, 0, 0}, Case{100, true, 1, 0, 0}, Case{321, true, 3, 2, 1},
                   Case{7, true, 0, 0, 7}}) {
        RoundRig rig({.seed = 3, .cards = 3, .blockPercent = c.blockPercent});
        EXPECT_EQ(rig.referee->withholdEnabled(), c.enabled) << c.blockPercent;
        for (const CardMetaEx& card : rig.referee->cards()) {
            EXPECT_EQ(card.m_block_2nd, c.second) << c.blockPercent;
            EXPECT_EQ(card.m_block_3rd, c.third) << c.blockPercent;
            EXPECT_EQ(card.m_block_4th, c.fourth) << c.blockPercent;
        }
    }
}

// Which counter a ball is charged to depends on how many patterns the card would then hold,
// counting complete patterns the player has not called yet.
TEST(NeedBlockBingo, ChargesTheCounterOfThePatternTheBallWouldComplete) {
    struct Case {
        const char* name;
        int blockPercent;
        Prepared prepared;
        bool withheld;
        int second, third, fourth;  // the real card's counters afterwards
    };
    const Case cases[] = {
        {"second pattern, counter left", 100, {{9}, false}, true, 0, 0, 0},
        {"second pattern, no counter", 10, {{9}, false}, false, 0, 1, 0},
        {"first pattern is never withheld", 321, {{}, false}, false, 3, 2, 1},
        {"uncalled pattern makes it the third", 321, {{9}, true}, true, 3, 1, 1},
        {"uncalled pattern, no third counter", 100, {{9}, true}, false, 1, 0, 0},
        {"fourth pattern", 321, {{9, 1, 2}, false}, true, 3, 2, 0},
    };
    for (const Case& c : cases) {
        RoundRig rig({.seed = 11, .cards = 1, .blockPercent = c.blockPercent});
        prepareCard(rig, c.prepared);
        CardMetaEx copy = rig.card(0);
        EXPECT_EQ(rig.referee->needBlockBingo(copy, kCompletingBall), c.withheld) << c.name;
        const CardMetaEx& real = rig.card(0);
        EXPECT_EQ(real.m_block_2nd, c.second) << c.name;
        EXPECT_EQ(real.m_block_3rd, c.third) << c.name;
        EXPECT_EQ(real.m_block_4th, c.fourth) << c.name;
        // The look-ahead daubs nothing.
        EXPECT_FALSE(real.m_cells[9].isMatched()) << c.name;
        EXPECT_EQ(real.m_patterns.countClaimed(), static_cast<int>(c.prepared.claimed.size())) << c.name;
    }
}

TEST(NeedBlockBingo, BallThatAddsNoPatternBeyondTheCountIsNotWithheld) {
    RoundRig rig({.seed = 11, .cards = 1, .blockPercent = 321});
    prepareCard(rig, {{9, 10}, false});
    EXPECT_FALSE(rig.referee->needBlockBingo(rig.card(0), 27));
    EXPECT_EQ(rig.card(0).m_block_2nd, 3);
}

TEST(Withholding, WithheldBallGoesToTheBackAndTwoRandomSwapsFollow) {
    RoundRig rig({.seed = 21, .cards = 1, .blockPercent = 100});
    prepareCard(rig, {{9}, false});
    rig.setBalls({kCompletingBall, 30, 29, 28, 27});

    engine::Rand48 replay;
    replay.setState(engine::Rand48::shared().state());
    std::deque<int> expected{30, 29, 28, 27, kCompletingBall};
    for (int swaps = 0; swaps < 2; ++swaps) {
        std::size_t i = static_cast<std::size_t>(replay.next() % static_cast<long>(expected.size()));
        std::swap(expected[i], expected.back());
    }
    int expectedBall = expected.front();
    expected.pop_front();

    rig.start();
    EXPECT_EQ(rig.referee->currentBall(), expectedBall);
    EXPECT_EQ(rig.remainingBalls(), std::vector<int>(expected.begin(), expected.end()));
    EXPECT_EQ(rig.card(0).m_block_2nd, 0);
    EXPECT_EQ(engine::Rand48::shared().state(), replay.state());

    // Its one withhold spent, the card takes the ball when it comes again.
    rig.setBalls({kCompletingBall, 30});
    rig.referee->onTapNextBall();
    EXPECT_EQ(rig.referee->currentBall(), kCompletingBall);
}

TEST(Withholding, CounterOfThreeHoldsTheOnlyBallBackThreeTimes) {
    RoundRig rig({.seed = 5, .cards = 1, .blockPercent = 321});
    prepareCard(rig, {{9}, false});
    rig.setBalls({kCompletingBall});
    engine::Rand48 replay;
    replay.setState(engine::Rand48::shared().state());
    for (int draws = 0; draws < 6; ++draws)
        replay.next();

    rig.start();
    EXPECT_EQ(rig.referee->currentBall(), kCompletingBall);
    EXPECT_TRUE(rig.referee->balls().empty());
    EXPECT_EQ(rig.card(0).m_block_2nd, 0);
    EXPECT_EQ(rig.card(0).m_block_3rd, 2);
    EXPECT_EQ(engine::Rand48::shared().state(), replay.state());
}

TEST(Withholding, BlackedOutCardsAreNotAsked) {
    RoundRig rig({.seed = 5, .cards = 1, .blockPercent = 100});
    prepareCard(rig, {{9}, false});
    rig.referee->cardForSetup(0).m_bingos = 4;
    rig.setBalls({kCompletingBall, 30});
    rig.start();
    EXPECT_EQ(rig.referee->currentBall(), kCompletingBall);
    EXPECT_EQ(rig.card(0).m_block_2nd, 1);
}

// Without withholding, a whole round's balls come in the order dealt at the start, and the 76th
// ball starts a new order.
TEST(Withholding, OffKeepsTheDealtOrderThroughARound) {
    RoundRig rig({.seed = 77, .cards = 3, .blockPercent = 0});
    std::vector<int> dealt = rig.remainingBalls();
    ASSERT_EQ(dealt.size(), 75u);
    rig.start();
    while (rig.bar->shownBalls.size() < 76) {
        rig.daubCurrent();
        // Bingos are called (up to three per card, so the round goes on) to show they move nothing.
        for (int card = 0; card < 3; ++card)
            if (rig.card(card).m_bingos < 3)
                rig.referee->onTapBingoBtn(card, nullptr);
        if (!rig.referee->_isContainUnmatched(rig.referee->currentBall()))
            rig.referee->onTapNextBall();
        ASSERT_FALSE(rig.referee->isOver());
    }
    std::vector<int> first75(rig.bar->shownBalls.begin(), rig.bar->shownBalls.begin() + 75);
    EXPECT_EQ(first75, dealt);
    EXPECT_EQ(rig.remainingBalls().size(), 74u);
}

}  // namespace
