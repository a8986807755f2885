/*
 * Checks the fixed game tables that a data center holds once constructed: stages, XP levels,
 * bonuses, rewards, prices, patterns and products. The fixture builds one center over a temporary
 * save store for each test, and the tests mostly read its public tables or lookup functions.
 * Expected values are written out or derived from a simple rule, with cases placed on both sides
 * of a threshold where a lookup uses ranges. A deliberate change to a table needs the matching
 * change here.
 */
#include <gtest/gtest.h>

#include "data/DataCenterEx.h"
#include "persist/DataSync.h"
#include "persist/support/TempSaveStore.h"

namespace {

class TablesTest : public TempSaveStore {
protected:
    void SetUp() override {
        TempSaveStore::SetUp();
        m_center = std::make_unique<DataCenterEx>(&m_sync);
    }
    DataSync m_sync{"356938035643809"};
    // Declared after m_sync so that it is destroyed first: the center is built on a pointer to
    // that store.
    std::unique_ptr<DataCenterEx> m_center;
};

TEST_F(TablesTest, StagesFollowTheirColumnRules) {
    // These arrays start at 0 while stage ids start at 1, hence the id - 1 in the lookups below.
    const int minXpLevels[12] = {1, 4, 7, 10, 14, 18, 22, 27, 32, 37, 42, 47};
    const int xpEachCell[12] = {1, 1, 2, 2, 4, 5, 5, 6, 7, 8, 10, 12};
    const int coinsEachBingo[12] = {5, 5, 10, 10, 15, 20, 20, 20, 25, 30, 35, 40};
    const int powerupsPerCard[12] = {2, 2, 3, 4, 4, 4, 5, 5, 6, 6, 6, 6};
    // Indexed by the number of cards alone: a round lasts equally long in every stage for the same
    // card count.
    const float durations[6] = {70, 85, 95, 110, 135, 140};
    ASSERT_EQ(m_center->m_stages.size(), 12u);
    for (int id = 1; id <= 12; ++id) {
        const StageEx& s = m_center->m_stages.at(id);
        EXPECT_EQ(s.m_stage_id, id);
        EXPECT_EQ(s.m_xp_each_cell, xpEachCell[id - 1]);
        EXPECT_EQ(s.m_xp_each_xp_powerup, 2 * s.m_xp_each_cell);
        EXPECT_EQ(s.m_coin_each_coin_powerup, 5);
        EXPECT_EQ(s.m_coins_each_bingo, coinsEachBingo[id - 1]);
        // Stages 1 and 2 cost 1 credit a card, 3 and 4 cost 2, and from stage 5 the cost is id -
        // 2, so 3 at stage 5 and 10 at stage 12.
        EXPECT_EQ(s.m_credits_each_card, id <= 2 ? 1 : id <= 4 ? 2 : id - 2);
        EXPECT_EQ(s.m_min_xp_level, minXpLevels[id - 1]);
        EXPECT_EQ(s.m_credit_each_credit_powerup, powerupsPerCard[id - 1]);
        ASSERT_EQ(s.m_inner_levels.size(), 6u);
        for (int cards = 1; cards <= 6; ++cards) {
            const InnerLevelEx& level = s.m_inner_levels.at(cards);
            EXPECT_EQ(level.m_inner_id, cards);
            // The cost grows with the cards played: six cards at stage 12 need 6 * 10 = 60
            // credits, the figure checked again after the loop.
            EXPECT_EQ(level.m_credits_need, cards * s.m_credits_each_card);
            EXPECT_EQ(level.m_duration, durations[cards - 1]);
        }
    }
    EXPECT_EQ(m_center->m_stages.at(12).m_inner_levels.at(6).m_credits_need, 60);
}

TEST_F(TablesTest, CopyingAStageCopiesItsLevels) {
    StageEx copy = m_center->m_stages.at(3);
    copy.m_inner_levels.at(2).m_credits_need = 999;
    EXPECT_EQ(copy.m_inner_levels.size(), 6u);
    // The table still holds 2 cards * 2 credits = 4, so the copied stage has its own levels and
    // the 999 stayed in it.
    EXPECT_EQ(m_center->m_stages.at(3).m_inner_levels.at(2).m_credits_need, 4);

    // The copied level starts with no owners and the RefPtr becomes its first, which gives the
    // count of 1.
    engine::RefPtr<InnerLevelEx> owned(new InnerLevelEx(m_center->m_stages.at(3).m_inner_levels.at(1)));
    EXPECT_EQ(owned->referenceCount(), 1);
    EXPECT_EQ(owned->m_credits_need, 2);
}

TEST_F(TablesTest, LevelsFromXp) {
    // A level is reached exactly at its threshold: 68 XP is still level 0, 69 is level 1. At the
    // top a single XP point leads from 64 to 66, with no case landing on 65. Negative XP counts as
    // level 0, and the largest 64-bit value stays at the maximum. The last thresholds don't fit in
    // 32 bits, so XP has to stay 64-bit.
    const std::pair<int64_t, int> cases[] = {
        {0, 0},     {68, 0},         {69, 1},      {198, 1},           {199, 2},
        {5799, 11}, {641998, 63},    {641999, 64}, {9999999998LL, 64}, {9999999999LL, 66},
        {-5, 0},    {INT64_MAX, 66},
    };
    for (const auto& [xp, level] : cases) {
        EXPECT_EQ(m_center->getLevel(xp), level) << xp;
    }
    EXPECT_EQ(m_center->m_max_level, 66);
    EXPECT_EQ(m_center->m_xp_levels.size(), 66u);
    EXPECT_EQ(m_center->m_xp_levels.at(40), 114999);
}

TEST_F(TablesTest, LevelBonusBands) {
    // {level, lobby bonus, level-up credits}
    const int cases[][3] = {{-1, 0, 0}, {0, 0, 0},  {1, 3, 1},   {4, 3, 1},   {5, 4, 1},   {9, 4, 1},
                            {10, 5, 1}, {11, 5, 2}, {18, 5, 2},  {19, 5, 3},  {20, 6, 3},  {27, 6, 3},
                            {28, 6, 4}, {29, 6, 4}, {30, 7, 4},  {33, 7, 4},  {34, 7, 5},  {39, 7, 5},
                            {40, 8, 5}, {43, 8, 5}, {44, 8, 6},  {49, 8, 6},  {50, 9, 6},  {54, 9, 6},
                            {55, 9, 7}, {59, 9, 7}, {60, 10, 7}, {63, 10, 7}, {64, 10, 8}, {66, 10, 8}};
    for (const auto& c : cases) {
        EXPECT_EQ(m_center->getCreditForBounes(c[0]), c[1]) << c[0];
        EXPECT_EQ(m_center->getCreditWhileLevelUp(c[0]), c[2]) << c[0];
    }
}

TEST_F(TablesTest, RewardSlotsAndKeys) {
    const std::pair<int, const char*> slots[] = {
        {1, "POWERUP_1"},  {2, "POWERUP_2"},   {3, "POWERUP_4"},  {4, "POWERUP_4"},   {6, "POWERUP_6"},
        {7, "COINS_10"},   {9, "COINS_25"},    {27, "COINS_200"}, {28, "CREDIT_1"},   {32, "CREDIT_5"},
        {33, "CREDIT_10"}, {49, "CREDIT_225"}, {50, "CREDIT_10"}, {51, "CREDIT_250"}, {53, "CREDIT_300"},
        {54, "COINS_250"}, {55, "COINS_275"},  {56, "POWERUP_7"}, {57, "CREDIT_325"},
    };
    for (const auto& [slot, key] : slots) {
        // The lookup takes two steps: a slot gives a key number, and that number gives the text.
        // Slot 28 leads to key 31, which reads CREDIT_1.
        EXPECT_EQ(m_center->m_reward_keys.at(m_center->m_reward_slots.at(slot)), key) << slot;
    }
    // Slots 3 and 4 read POWERUP_4 through different key numbers, so the text alone doesn't tell
    // which slot or key it came from.
    EXPECT_EQ(m_center->m_reward_slots.at(3), 3);
    EXPECT_EQ(m_center->m_reward_slots.at(4), 4);
    EXPECT_EQ(m_center->m_reward_slots.at(28), 31);
    EXPECT_EQ(m_center->m_reward_slots.at(50), 36);
    EXPECT_EQ(m_center->m_reward_slots.size(), 57u);
    EXPECT_EQ(m_center->m_reward_keys.size(), 56u);
}

TEST_F(TablesTest, CollectionPricesAndRewards) {
    // Each case is stage, item and price. A price of -1 marks an item that can't be bought.
    const int cases[][3] = {{1, 1, 500},   {1, 7, -1},  {5, 10, 9500},
                            {8, 5, 95000}, {8, 10, -1}, {12, 9, 75000}};
    for (const auto& c : cases) {
        EXPECT_EQ(m_center->m_collection_prices.at(c[0]).at(c[1]), c[2]) << c[0] << "/" << c[1];
    }
    for (int s = 1; s <= 12; ++s) {
        EXPECT_EQ(m_center->m_collection_rewards.at(s), 25 * s);
        EXPECT_EQ(m_center->m_collection_prices.at(s).size(), 10u);
    }
}

TEST_F(TablesTest, PatternsPayoutsProductsAndDailyPool) {
    ASSERT_EQ(m_center->m_bingo_patterns.size(), 13u);
    // Cells are numbered 0 to 24 in fives, so a step of 6 or 4 runs along a diagonal, as in
    // patterns 1 and 3, and pattern 2 is the four corners. The lists are compared in order, so the
    // same cells in another sequence would fail.
    const std::pair<int, std::vector<int>> patterns[] = {
        {1, {0, 6, 12, 18, 24}}, {2, {0, 4, 20, 24}},  {3, {4, 8, 12, 16, 20}},    {4, {0, 5, 10, 15, 20}},
        {8, {4, 9, 14, 19, 24}}, {9, {0, 1, 2, 3, 4}}, {13, {20, 21, 22, 23, 24}},
    };
    for (const auto& [id, cells] : patterns) {
        EXPECT_EQ(m_center->m_bingo_patterns.at(id), cells) << id;
    }
    const std::map<int, int32_t> multipliers = {{1, 0}, {2, 3}, {3, 5}, {4, 9}};
    const std::map<int, int32_t> coins = {{1, 20}, {2, 30}, {3, 50}, {4, 90}};
    EXPECT_EQ(m_center->m_bingo_credit_multipliers, multipliers);
    EXPECT_EQ(m_center->m_bingo_coins, coins);

    // Product indexes have gaps and are looked up as keys, not positions: 66 is the sixth coin
    // product and 222 the second powerup product.
    const std::pair<int, const char*> products[] = {
        {1, "com.vantorek.pelmaroquint.credit.001"},
        {6, "com.vantorek.pelmaroquint.credit.006"},
        {11, "com.vantorek.pelmaroquint.coin.001"},
        {66, "com.vantorek.pelmaroquint.coin.006"},
        {111, "com.vantorek.pelmaroquint.powerup.001"},
        {222, "com.vantorek.pelmaroquint.powerup.002"},
        {1111, "ad_credit_1600"},
        {1112, "ad_credit_420"},
    };
    for (const auto& [index, id] : products) {
        EXPECT_EQ(m_center->m_product_ids.at(index), id);
    }
    EXPECT_EQ(m_center->m_product_ids.size(), 16u);

    // The order of the entries is part of the check. The kind is spelled COIN here but COINS in
    // the reward keys, so text from one table shouldn't be matched against the other.
    const std::vector<std::string> pool = {
        "COIN_250",       "COIN_150",       "COIN_125",       "COIN_100",       "COIN_75",
        "POWERUPELITE_5", "POWERUPELITE_4", "POWERUPELITE_3", "POWERUPELITE_2", "POWERUP_5",
        "POWERUP_4",      "POWERUP_3",      "POWERUP_2",      "CREDIT_2",       "CREDIT_1"};
    EXPECT_EQ(m_center->m_daily_bonus_pool, pool);
}

}  // namespace
