/*
 * Checks the random draws of the data center, chest rewards and daily bonus deals, by controlling
 * the numbers they receive. Most tests install a ScriptedRandom with chosen values and compare the
 * outcome with fixed expectations; one runs real seeds and checks properties that must hold for
 * each deal. The chest table counts outcomes by reward key, while the boundary points compare
 * reward numbers, so the two complement each other. The last test confirms that drawing leaves the
 * stored data alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "app/Util.h"
#include "support/DataCenterFixture.h"

namespace {

using Counts = std::map<std::string, int>;

class DrawsTest : public DataCenterFixture {};

// Percent of r = 0..99 per reward key, for each stage's chest.
const Counts kChestPercentages[12] = {
    {{"POWERUP_1", 23},
     {"COINS_20", 18},
     {"COINS_10", 17},
     {"COINS_30", 12},
     {"POWERUP_2", 10},
     {"CREDIT_1", 10},
     {"COINS_40", 10}},
    {{"POWERUP_1", 23},
     {"COINS_20", 17},
     {"COINS_10", 15},
     {"COINS_30", 14},
     {"POWERUP_2", 11},
     {"CREDIT_1", 11},
     {"COINS_40", 9}},
    {{"POWERUP_1", 19},
     {"COINS_20", 12},
     {"POWERUP_2", 11},
     {"COINS_30", 11},
     {"COINS_10", 11},
     {"COINS_40", 10},
     {"COINS_50", 10},
     {"CREDIT_1", 8},
     {"CREDIT_2", 8}},
    {{"COINS_50", 21},
     {"POWERUP_1", 19},
     {"COINS_20", 13},
     {"COINS_30", 13},
     {"COINS_40", 13},
     {"POWERUP_2", 6},
     {"POWERUP_4", 6},
     {"CREDIT_1", 5},
     {"CREDIT_2", 4}},
    {{"POWERUP_1", 20},
     {"COINS_40", 13},
     {"COINS_30", 12},
     {"COINS_20", 11},
     {"COINS_50", 11},
     {"POWERUP_2", 10},
     {"COINS_60", 9},
     {"POWERUP_4", 8},
     {"CREDIT_1", 5},
     {"CREDIT_2", 1}},
    {{"POWERUP_2", 21},
     {"POWERUP_4", 21},
     {"COINS_40", 13},
     {"COINS_50", 12},
     {"COINS_70", 11},
     {"COINS_90", 10},
     {"CREDIT_1", 5},
     {"CREDIT_2", 4},
     {"CREDIT_3", 3}},
    {{"COINS_60", 18},
     {"POWERUP_4", 17},
     {"COINS_120", 17},
     {"COINS_80", 14},
     {"POWERUP_2", 11},
     {"COINS_100", 10},
     {"POWERUP_5", 3},
     {"CREDIT_1", 3},
     {"CREDIT_2", 3},
     {"CREDIT_3", 2},
     {"CREDIT_4", 2}},
    {{"POWERUP_2", 20},
     {"POWERUP_4", 18},
     {"COINS_60", 12},
     {"COINS_100", 12},
     {"COINS_80", 11},
     {"COINS_120", 11},
     {"POWERUP_5", 6},
     {"CREDIT_1", 3},
     {"CREDIT_2", 3},
     {"CREDIT_3", 2},
     {"CREDIT_4", 2}},
    {{"POWERUP_2", 21},
     {"POWERUP_4", 21},
     {"COINS_90", 11},
     {"POWERUP_5", 10},
     {"COINS_100", 9},
     {"COINS_130", 9},
     {"COINS_150", 9},
     {"CREDIT_2", 4},
     {"CREDIT_3", 3},
     {"CREDIT_4", 2},
     {"CREDIT_5", 1}},
    {{"POWERUP_4", 34},
     {"COINS_90", 12},
     {"COINS_100", 11},
     {"COINS_130", 11},
     {"COINS_140", 11},
     {"POWERUP_5", 8},
     {"CREDIT_2", 4},
     {"POWERUP_6", 3},
     {"CREDIT_3", 3},
     {"CREDIT_4", 2},
     {"CREDIT_5", 1}},
    {{"POWERUP_4", 28},
     {"POWERUP_5", 12},
     {"COINS_100", 12},
     {"COINS_120", 12},
     {"COINS_150", 11},
     {"COINS_180", 11},
     {"POWERUP_6", 4},
     {"CREDIT_2", 4},
     {"CREDIT_3", 3},
     {"CREDIT_4", 2},
     {"CREDIT_5", 1}},
    {{"POWERUP_4", 23},
     {"POWERUP_5", 12},
     {"COINS_180", 12},
     {"COINS_160", 11},
     {"COINS_200", 11},
     {"COINS_250", 11},
     {"POWERUP_6", 7},
     {"CREDIT_2", 6},
     {"CREDIT_3", 3},
     {"CREDIT_4", 3},
     {"CREDIT_5", 1}},
};

TEST_F(DrawsTest, ChestRangesGiveEachStagesPercentages) {
    for (int stage = 1; stage <= 12; ++stage) {
        Counts counts;
        // Values above 99 too, so that the draw must take them modulo 100.
        std::vector<long> values;
        // Each r keeps its remainder but gains a varying number of hundreds: 1 becomes 101, 7
        // stays 7 and 8 becomes 108. All remainders from 0 to 99 thus occur exactly once, which
        // makes the counts below percentages.
        for (long r = 0; r < 100; ++r) {
            values.push_back(r + 100 * (r % 7));
        }
        ScriptedRandom random(values);
        for (int i = 0; i < 100; ++i) {
            const int reward = m_center->getRewardWhenOpenChest(stage);
            // at() throws for a reward without a key, so a draw that gives no known reward fails
            // here instead of being counted under a new entry.
            ++counts[m_center->m_reward_keys.at(static_cast<REWARDS>(reward))];
        }
        // Whole maps are compared, so an unexpected key or one that never came up fails as well as
        // a wrong count.
        EXPECT_EQ(counts, kChestPercentages[stage - 1]) << "stage " << stage;
    }
}

// One scripted draw: the value r for a stage and the reward number it must give, which is 0 for a
// stage outside 1..12.
struct ChestPoint {
    int stage;
    long r;
    int reward;
};

TEST_F(DrawsTest, ChestBoundariesAndUnknownStages) {
    // Neighbouring values pin the edges: for stage 1, 42 still gives 31 and 43 already gives 8.
    // Some ranges are a single value wide, such as 50 for stage 12, whose CREDIT_5 has 1 percent.
    // Rewards 3 and 4 share the key POWERUP_4, so the percentages cannot tell them apart; the two
    // stage 6 points can.
    const ChestPoint points[] = {
        {1, 42, 31}, {1, 43, 8},  {12, 50, 35}, {12, 99, 3},  {12, 49, 34}, {6, 21, 3},
        {6, 33, 4},  {5, 40, 32}, {5, 97, 1},   {12, 85, 29}, {0, 5, 0},    {13, 5, 0},
    };
    for (const ChestPoint& p : points) {
        ScriptedRandom random({p.r});
        // Cleared for each point, because stages repeat and the count of one line must belong to
        // this draw alone. The line is expected for the unknown stages 0 and 13 too.
        clearLog();
        EXPECT_EQ(m_center->getRewardWhenOpenChest(p.stage), p.reward) << p.stage << " r=" << p.r;
        EXPECT_EQ(logLinesContaining("stage id:" + std::to_string(p.stage)), 1);
    }
    // Ties two of the bare numbers above to their keys, so a renumbering of the rewards shows up
    // here.
    EXPECT_EQ(m_center->m_reward_keys.at(static_cast<REWARDS>(31)), "CREDIT_1");
    EXPECT_EQ(m_center->m_reward_keys.at(static_cast<REWARDS>(35)), "CREDIT_5");
}

TEST_F(DrawsTest, DailyBonusDealsThreeDistinctPrizesInPairs) {
    std::set<std::string> seen;
    // Fixed seeds make each deal repeatable, and a failure names its seed where the number of
    // distinct prizes is wrong. The ASSERT checks leave the test at the first deal of the wrong
    // shape.
    for (long seed = 1; seed <= 300; ++seed) {
        Util::seedRandom(seed);
        const std::vector<std::string> deal = m_center->randDaliyBonus();
        ASSERT_EQ(deal.size(), 6u);
        std::map<std::string, int> pairs;
        for (const std::string& key : deal) {
            ++pairs[key];
            seen.insert(key);
        }
        ASSERT_EQ(pairs.size(), 3u) << seed;
        for (const auto& [key, n] : pairs) {
            EXPECT_EQ(n, 2) << key;
        }
    }
    // seen has gathered the keys of all 300 deals. Equality works both ways: no prize came from
    // outside the pool and none of the pool was left out.
    const std::set<std::string> pool(m_center->m_daily_bonus_pool.begin(),
                                     m_center->m_daily_bonus_pool.end());
    EXPECT_EQ(seen, pool);  // every prize can come up
}

TEST_F(DrawsTest, DailyBonusWithAGeneratorStuckAtZero) {
    ScriptedRandom random({0});
    clearLog();
    // Index 0 is picked three times, yet three different prizes result, because each pick leaves
    // the pool and the next one moves to the front. The pairs are then dealt from the front in the
    // same way.
    const std::vector<std::string> expected = {"COIN_250", "COIN_250", "COIN_150",
                                               "COIN_150", "COIN_125", "COIN_125"};
    EXPECT_EQ(m_center->randDaliyBonus(), expected);
    EXPECT_EQ(random.drawn(), 9u);  // three picks from the pool, six from the pairs
    // Each prize is dealt twice and every dealt prize is logged, so one key has two lines and the
    // whole deal six.
    EXPECT_EQ(logLinesContaining("daliy bonusCOIN_250"), 2);
    EXPECT_EQ(logLines().size(), 6u);
}

TEST_F(DrawsTest, DailyBonusFollowsTheGeneratorsIndexes) {
    // Picks: 14 -> CREDIT_1 (pool now 14 long), 14 % 14 = 0 -> COIN_250, 3 -> COIN_75 (second pool removal).
    // Pairs [C1,C1,250,250,75,75]: take 5, 4, 3, 2, 1, 0 modulo what is left.
    ScriptedRandom random({14, 14, 3, 5, 4, 3, 2, 1, 0});
    // The prizes come out in reverse order of picking because the indexes 5 down to 0 take the
    // pairs from the back. The third pick is the telling one: with COIN_250 gone from the front,
    // index 3 reaches what had been index 4.
    const std::vector<std::string> expected = {"COIN_75",  "COIN_75",  "COIN_250",
                                               "COIN_250", "CREDIT_1", "CREDIT_1"};
    EXPECT_EQ(m_center->randDaliyBonus(), expected);
}

TEST_F(DrawsTest, DrawsChangeNothingAndSaveNothing) {
    const std::string k1 = stored("k1");
    // Removed beforehand so that any save of this key during the draws would show, whatever value
    // it wrote; k1 is compared with its earlier value instead.
    forget("k2");
    ScriptedRandom random(everyValueBelow(100));
    for (int i = 0; i < 20; ++i) {
        // Twenty rounds visit stages 1 to 12 once and then 1 to 8 again, so every chest is opened
        // at least once.
        m_center->getRewardWhenOpenChest(1 + i % 12);
        m_center->randDaliyBonus();
    }
    EXPECT_EQ(stored("k1"), k1);
    EXPECT_EQ(stored("k2"), "");
}

}  // namespace
