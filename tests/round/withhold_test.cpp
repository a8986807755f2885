#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <set>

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

// --- a straightforward model of the draw, to check whole seeded rounds ball by ball ---

// The 13 patterns, written out again here so that the check does not lean on the game's table.
const std::vector<std::vector<int>> kModelPatterns = {
    {0, 6, 12, 18, 24},   {0, 4, 20, 24},       {4, 8, 12, 16, 20},   {0, 5, 10, 15, 20}, {1, 6, 11, 16, 21},
    {2, 7, 12, 17, 22},   {3, 8, 13, 18, 23},   {4, 9, 14, 19, 24},   {0, 1, 2, 3, 4},    {5, 6, 7, 8, 9},
    {10, 11, 12, 13, 14}, {15, 16, 17, 18, 19}, {20, 21, 22, 23, 24},
};

struct ModelCard {
    std::vector<int> numbers;
    std::vector<bool> matched;
    std::vector<bool> claimed;  // by pattern id - 1
    int bingos = 0;
    int block2 = 0, block3 = 0, block4 = 0;

    explicit ModelCard(const CardMetaEx& card) : bingos(card.m_bingos) {
        for (const CellMetaEx& cell : card.m_cells) {
            numbers.push_back(cell.m_number);
            matched.push_back(cell.m_status == CELL_MATCHED);
        }
        for (int id = 1; id <= 13; ++id)
            claimed.push_back(card.m_patterns[id]);
        block2 = card.m_block_2nd;
        block3 = card.m_block_3rd;
        block4 = card.m_block_4th;
    }
};

// The look-ahead on a copy, walking each open pattern and daubing the number where the walk meets
// it; the counter is taken from the real card.
bool modelNeedBlock(ModelCard copy, ModelCard& real, int number) {
    int b = copy.bingos;
    for (std::size_t p = 0; p < kModelPatterns.size(); ++p) {
        if (copy.claimed[p])
            continue;
        bool complete = true;
        for (int cell : kModelPatterns[p]) {
            std::size_t c = static_cast<std::size_t>(cell);
            if (copy.numbers[c] == number)
                copy.matched[c] = true;
            if (!copy.matched[c]) {
                complete = false;
                break;
            }
        }
        if (complete)
            copy.claimed[p] = true;
    }
    int k = std::min(static_cast<int>(std::count(copy.claimed.begin(), copy.claimed.end(), true)), 4);
    if (k <= 1 || k == b)
        return false;
    int* counter = k == 2 ? &real.block2 : (k == 3 ? &real.block3 : &real.block4);
    if (*counter > 0) {
        --*counter;
        return true;
    }
    return false;
}

std::deque<int> modelBallOrder(engine::Rand48& rng) {
    std::deque<int> order;
    std::set<int> used;
    while (order.size() < 75) {
        int ball = static_cast<int>(rng.next() % 75) + 1;
        if (used.insert(ball).second)
            order.push_back(ball);
    }
    return order;
}

// One draw by the rules; counts the withholds it made.
int modelDraw(std::vector<ModelCard>& cards, std::deque<int>& balls, engine::Rand48& rng, bool enabled,
              int& withholds) {
    if (balls.empty())
        balls = modelBallOrder(rng);
    int current = balls.front();
    balls.pop_front();
    while (enabled) {
        bool withheld = false;
        for (ModelCard& card : cards) {
            if (card.bingos > 3 || (card.block2 == 0 && card.block3 == 0 && card.block4 == 0))
                continue;
            if (modelNeedBlock(card, card, current)) {
                withheld = true;
                break;
            }
        }
        if (!withheld)
            break;
        ++withholds;
        balls.push_back(current);
        for (int swaps = 0; swaps < 2; ++swaps) {
            std::size_t size = balls.size();
            std::size_t i = static_cast<std::size_t>(rng.next() % static_cast<long>(size));
            std::swap(balls[i], balls[size - 1]);
        }
        current = balls.front();
        balls.pop_front();
    }
    return current;
}

bool hasNewPattern(const CardMetaEx& card) {
    for (const BingoPattern& pattern : bingo_patterns::kAll)
        if (!card.m_patterns[pattern.id] && card.isComplete(pattern))
            return true;
    return false;
}

struct SeededCase {
    long seed;
    int blockPercent;
    int cards;
};

void PrintTo(const SeededCase& c, std::ostream* os) {
    *os << "seed " << c.seed << ", block_percent " << c.blockPercent << ", " << c.cards << " cards";
}

class SeededWithholdTest : public ::testing::TestWithParam<SeededCase> {};

// Dealt rounds from fixed seeds: before each draw the model is given the round's state, and the
// referee must draw the same ball, leave the same order behind, charge the same counters of the
// real cards and use the generator the same way. Bingo is called every other ball, so some cards
// carry complete patterns that are not called yet.
TEST_P(SeededWithholdTest, EveryDrawMatchesTheModel) {
    const SeededCase c = GetParam();
    RoundRig rig({.seed = c.seed, .cards = c.cards, .blockPercent = c.blockPercent});
    rig.bar->addTableLayers0();
    int withholds = 0;
    int draws = 0;
    for (; draws < 160 && !rig.referee->isOver(); ++draws) {
        int ball = rig.referee->currentBall();
        for (int card = 0; card < c.cards; ++card) {
            int cell = rig.cellOf(card, ball);
            if (cell >= 0 && rig.card(card).m_bingos < 4)
                rig.setMatched(card, {cell});
        }
        if (draws % 2 == 0)
            for (int card = 0; card < c.cards; ++card)
                if (rig.card(card).m_bingos < 4 && hasNewPattern(rig.card(card)))
                    rig.referee->onTapBingoBtn(card, nullptr);
        if (rig.referee->isOver())
            break;

        std::vector<ModelCard> model;
        for (const CardMetaEx& card : rig.referee->cards())
            model.emplace_back(card);
        std::vector<int> remaining = rig.remainingBalls();
        std::deque<int> balls(remaining.begin(), remaining.end());
        engine::Rand48 rng;
        rng.setState(engine::Rand48::shared().state());
        int expected = modelDraw(model, balls, rng, c.blockPercent != 0, withholds);

        rig.referee->onTapNextBall();
        ASSERT_EQ(rig.referee->currentBall(), expected) << "draw " << draws;
        ASSERT_EQ(rig.remainingBalls(), std::vector<int>(balls.begin(), balls.end())) << "draw " << draws;
        for (int card = 0; card < c.cards; ++card) {
            const ModelCard& m = model[static_cast<std::size_t>(card)];
            ASSERT_EQ(rig.card(card).m_block_2nd, m.block2) << "draw " << draws << " card " << card;
            ASSERT_EQ(rig.card(card).m_block_3rd, m.block3) << "draw " << draws << " card " << card;
            ASSERT_EQ(rig.card(card).m_block_4th, m.block4) << "draw " << draws << " card " << card;
        }
        ASSERT_EQ(engine::Rand48::shared().state(), rng.state()) << "draw " << draws;
    }
    if (c.blockPercent == 0)
        EXPECT_EQ(withholds, 0);
    else
        EXPECT_GT(withholds, 0);
    // Each withhold spends one counter; a card never spends more than its seeds.
    int seeds = c.blockPercent / 100 + (c.blockPercent / 10) % 10 + c.blockPercent % 10;
    EXPECT_LE(withholds, seeds * c.cards);
    EXPECT_GT(draws, 20);
}

INSTANTIATE_TEST_SUITE_P(Seeds, SeededWithholdTest,
                         ::testing::Values(SeededCase{101, 0, 3}, SeededCase{102, 100, 3},
                                           SeededCase{103, 321, 3}, SeededCase{104, 321, 6},
                                           SeededCase{105, 100, 1}, SeededCase{106, 321, 1},
                                           SeededCase{107, 999, 2}),
                         [](const auto& info) {
                             return "seed" + std::to_string(info.param.seed) + "_block" +
                                    std::to_string(info.param.blockPercent);
                         });

}  // namespace
