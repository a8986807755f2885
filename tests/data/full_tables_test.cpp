// Every entry of the fixed tables, not samples: a slip in one price or threshold would change the
// game's balance without any other test noticing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/DataCenterEx.h"
#include "persist/DataSync.h"
#include "persist/support/TempSaveStore.h"

namespace {

// One expected slot: the reward number it holds and the key of that reward. The key is looked up
// through the reward, not through the slot.
struct SlotRow {
    int slot;
    int reward;
    const char* key;
};

// Entry i is the XP threshold of level i + 1, in rising order, which the range test below depends
// on. The last value exceeds 32 bits, hence int64_t and the LL suffix.
const int64_t kXpLevels[66] = {
    0,      69,     199,    399,    699,    1099,   1599,   2199,   2899,   3699,   4599,
    5799,   7099,   8499,   9999,   11999,  14199,  16499,  18899,  21399,  23999,  26999,
    30199,  33599,  37199,  40999,  44999,  49499,  54499,  59699,  65099,  69699,  74499,
    79499,  84699,  90099,  95699,  101699, 107999, 114999, 122999, 131499, 140499, 149999,
    159999, 170499, 181499, 192999, 204999, 217999, 244999, 285999, 307999, 330999, 354999,
    379999, 405999, 432999, 460999, 489999, 519999, 549999, 579999, 610999, 641999, 9999999999LL};
// Rows are stages and columns are items, both counted from 1 in the game's map and from 0 here:
// stage 2, item 3 is kPrices[1][2], 1200. The -1 entries are compared like any other.
const int32_t kPrices[12][10] = {{500, 600, 700, 800, 900, 1000, -1, 1200, 1400, -1},
                                 {750, 1000, 1200, 1400, 1600, 1800, -1, 2000, 2500, -1},
                                 {1000, 1500, 2000, 2500, 3000, 3500, -1, 4000, 4500, -1},
                                 {1500, 2000, 2700, 3500, 4500, 5500, -1, 6500, 7500, -1},
                                 {2500, 3500, 4500, 5500, 6500, -1, -1, 7500, 8500, 9500},
                                 {3500, 4500, 5500, 6500, 7500, 9000, 11000, -1, -1, 13000},
                                 {4000, 5000, 6000, 7000, 8500, -1, -1, 10000, 12500, 15000},
                                 {4000, 5000, 6000, 7000, 95000, 11000, -1, 14000, 17500, -1},
                                 {5000, 6500, 8500, 10000, 13000, -1, 16000, 20000, 25000, -1},
                                 {8000, 10000, 15000, 20000, 25000, 30000, -1, 40000, 50000, -1},
                                 {10000, 15000, 20000, 25000, 30000, 40000, -1, 55000, -1, 65000},
                                 {15000, 25000, 35000, 40000, 45000, 55000, 65000, -1, 75000, -1}};
// Slot and reward numbers drift apart after slot 6: slot 7 holds reward 8, and reward 7 only
// appears at slot 56. Slots 33 and 50 both hold reward 36, which is why 57 slots cover 56 rewards.
const SlotRow kSlots[57] = {
    {1, 1, "POWERUP_1"},    {2, 2, "POWERUP_2"},    {3, 3, "POWERUP_4"},    {4, 4, "POWERUP_4"},
    {5, 5, "POWERUP_5"},    {6, 6, "POWERUP_6"},    {7, 8, "COINS_10"},     {8, 9, "COINS_20"},
    {9, 10, "COINS_25"},    {10, 11, "COINS_30"},   {11, 12, "COINS_40"},   {12, 13, "COINS_50"},
    {13, 14, "COINS_60"},   {14, 15, "COINS_70"},   {15, 16, "COINS_80"},   {16, 17, "COINS_90"},
    {17, 18, "COINS_100"},  {18, 19, "COINS_110"},  {19, 20, "COINS_120"},  {20, 21, "COINS_130"},
    {21, 22, "COINS_140"},  {22, 23, "COINS_150"},  {23, 24, "COINS_160"},  {24, 25, "COINS_170"},
    {25, 26, "COINS_180"},  {26, 27, "COINS_190"},  {27, 28, "COINS_200"},  {28, 31, "CREDIT_1"},
    {29, 32, "CREDIT_2"},   {30, 33, "CREDIT_3"},   {31, 34, "CREDIT_4"},   {32, 35, "CREDIT_5"},
    {33, 36, "CREDIT_10"},  {34, 37, "CREDIT_20"},  {35, 38, "CREDIT_25"},  {36, 39, "CREDIT_30"},
    {37, 40, "CREDIT_35"},  {38, 41, "CREDIT_40"},  {39, 42, "CREDIT_50"},  {40, 43, "CREDIT_60"},
    {41, 44, "CREDIT_70"},  {42, 45, "CREDIT_75"},  {43, 46, "CREDIT_80"},  {44, 47, "CREDIT_100"},
    {45, 48, "CREDIT_125"}, {46, 49, "CREDIT_150"}, {47, 50, "CREDIT_175"}, {48, 51, "CREDIT_200"},
    {49, 52, "CREDIT_225"}, {50, 36, "CREDIT_10"},  {51, 53, "CREDIT_250"}, {52, 54, "CREDIT_275"},
    {53, 55, "CREDIT_300"}, {54, 29, "COINS_250"},  {55, 30, "COINS_275"},  {56, 7, "POWERUP_7"},
    {57, 56, "CREDIT_325"}};

// Gives every test a freshly built DataCenterEx on top of the temporary store, so a table changed
// by one test cannot affect the next.
class FullTablesTest : public TempSaveStore {
protected:
    void SetUp() override {
        // The base must be set up first, so that the center is only built once the store's own
        // preparation is done.
        TempSaveStore::SetUp();
        m_center = std::make_unique<DataCenterEx>(&m_sync);
    }
    // Declared before m_center on purpose or not, the order matters: members are destroyed in
    // reverse, so the center goes first and the pointer it was given stays valid until then.
    DataSync m_sync{"356938035643809"};
    std::unique_ptr<DataCenterEx> m_center;
};

TEST_F(FullTablesTest, EveryXpLevelAndTheLevelAtEachThreshold) {
    // With exactly 66 entries and at() succeeding for 1 to 66 below, no level can be missing and
    // no extra one can hide.
    ASSERT_EQ(m_center->m_xp_levels.size(), 66u);
    for (int level = 1; level <= 66; ++level) {
        EXPECT_EQ(m_center->m_xp_levels.at(level), kXpLevels[level - 1]) << level;
    }
    // XP from the start of level L up to one below level L + 1 gives L - 1 (never below 0).
    for (int level = 1; level <= 65; ++level) {
        // Both ends of each span are tried, which catches a threshold compared with the wrong
        // operator. For level 3 the span is 199 to 398, and both 199 and 398 must give 2; 399
        // opens the next span and gives 3.
        const int64_t start = kXpLevels[level - 1];
        const int64_t next = kXpLevels[level];
        const int expected = level - 1 > 0 ? level - 1 : 0;
        EXPECT_EQ(m_center->getLevel(start), expected) << "xp " << start;
        EXPECT_EQ(m_center->getLevel(next - 1), expected) << "xp " << next - 1;
    }
    // The top breaks the pattern of the loop: reaching the last threshold gives 66, not 65.
    EXPECT_EQ(m_center->getLevel(kXpLevels[65]), 66);
}

TEST_F(FullTablesTest, EveryRewardSlotAndKey) {
    // The sizes are checked first because the loops only visit expected entries and would not
    // notice an additional slot or key.
    ASSERT_EQ(m_center->m_reward_slots.size(), 57u);
    ASSERT_EQ(m_center->m_reward_keys.size(), 56u);
    for (const SlotRow& row : kSlots) {
        const REWARDS reward = m_center->m_reward_slots.at(row.slot);
        EXPECT_EQ(static_cast<int>(reward), row.reward) << "slot " << row.slot;
        EXPECT_EQ(m_center->m_reward_keys.at(reward), row.key) << "slot " << row.slot;
    }
    // Together with the size of 56, finding 1 to 56 proves that the key table has no gaps and no
    // other numbers.
    for (int reward = 1; reward <= 56; ++reward) {
        EXPECT_EQ(m_center->m_reward_keys.count(static_cast<REWARDS>(reward)), 1u) << reward;
    }
}

TEST_F(FullTablesTest, EveryCollectionPrice) {
    ASSERT_EQ(m_center->m_collection_prices.size(), 12u);
    for (int stage = 1; stage <= 12; ++stage) {
        const std::map<int, int32_t>& prices = m_center->m_collection_prices.at(stage);
        // Stops the test on a wrong item count, since at() in the loop would throw on a missing
        // item and an extra one would go unseen.
        ASSERT_EQ(prices.size(), 10u) << stage;
        for (int item = 1; item <= 10; ++item) {
            // The message gives stage and item, so "3/7" points to kPrices[2][6].
            EXPECT_EQ(prices.at(item), kPrices[stage - 1][item - 1]) << stage << "/" << item;
        }
    }
}

TEST_F(FullTablesTest, EveryBingoPattern) {
    // Cells are numbered 0 to 24 on a five by five card. The first pattern is a diagonal in steps
    // of 6, the second the four corners, the third the other diagonal in steps of 4; then come
    // five lines in steps of 5 and five in steps of 1. Position decides the id, so the corners are
    // pattern 2, and the order of cells within a pattern is compared too.
    const std::vector<int> patterns[13] = {
        {0, 6, 12, 18, 24},   {0, 4, 20, 24},     {4, 8, 12, 16, 20},   {0, 5, 10, 15, 20},
        {1, 6, 11, 16, 21},   {2, 7, 12, 17, 22}, {3, 8, 13, 18, 23},   {4, 9, 14, 19, 24},
        {0, 1, 2, 3, 4},      {5, 6, 7, 8, 9},    {10, 11, 12, 13, 14}, {15, 16, 17, 18, 19},
        {20, 21, 22, 23, 24},
    };
    ASSERT_EQ(m_center->m_bingo_patterns.size(), 13u);
    for (int id = 1; id <= 13; ++id) {
        EXPECT_EQ(m_center->m_bingo_patterns.at(id), patterns[id - 1]) << id;
    }
}

TEST_F(FullTablesTest, EveryProductId) {
    std::map<int, std::string> expected;
    // Each n fills two entries: n = 2 gives id 2 the credit product ending in 002 and id 22 the
    // coin product ending in 002. The fixed "00" suits single digits only, so a tenth product
    // would need other padding.
    for (int n = 1; n <= 6; ++n) {
        expected[n] = "com.vantorek.pelmaroquint.credit.00" + std::to_string(n);
        expected[11 * n] = "com.vantorek.pelmaroquint.coin.00" + std::to_string(n);
    }
    expected[111] = "com.vantorek.pelmaroquint.powerup.001";
    expected[222] = "com.vantorek.pelmaroquint.powerup.002";
    expected[1111] = "ad_credit_1600";
    expected[1112] = "ad_credit_420";
    // Comparing the whole map covers all sixteen entries at once and also fails on an id that is
    // not expected.
    EXPECT_EQ(m_center->m_product_ids, expected);
}

}  // namespace
