// The fixed balance tables, built once by the constructor.
#include "data/DataCenterEx.h"

namespace {

// The rows below are filled by position, so reordering these fields would silently change the
// meaning of each number.
struct StageRow {
    int32_t xpEachCell;
    int32_t coinsEachBingo;
    int32_t creditsEachCard;
    int32_t coinEachCoinPowerup;
    int32_t xpEachXpPowerup;
    int32_t minXpLevel;
    int32_t creditEachCreditPowerup;
};

// Row i belongs to stage i + 1. The fifth row, for example, gives stage 5 4 XP per cell, 3 credits
// per card and a minimum level of 14.
constexpr StageRow kStageRows[12] = {
    {1, 5, 1, 5, 2, 1, 2},    {1, 5, 1, 5, 2, 4, 2},    {2, 10, 2, 5, 4, 7, 3},    {2, 10, 2, 5, 4, 10, 4},
    {4, 15, 3, 5, 8, 14, 4},  {5, 20, 4, 5, 10, 18, 4}, {5, 20, 5, 5, 10, 22, 5},  {6, 20, 6, 5, 12, 27, 5},
    {7, 25, 7, 5, 14, 32, 6}, {8, 30, 8, 5, 16, 37, 6}, {10, 35, 9, 5, 20, 42, 6}, {12, 40, 10, 5, 24, 47, 6},
};

// Indexed by card count minus one and shared by all stages: 1 card gives 70, 6 cards give 140.
constexpr float kInnerLevelDurations[6] = {70.0f, 85.0f, 95.0f, 110.0f, 135.0f, 140.0f};

// XP thresholds in ascending order, which getLevel relies on. The last one exceeds the 32-bit
// range, hence int64_t and the LL suffix.
constexpr int64_t kXpLevels[66] = {
    0,      69,     199,    399,    699,    1099,   1599,   2199,   2899,   3699,   4599,
    5799,   7099,   8499,   9999,   11999,  14199,  16499,  18899,  21399,  23999,  26999,
    30199,  33599,  37199,  40999,  44999,  49499,  54499,  59699,  65099,  69699,  74499,
    79499,  84699,  90099,  95699,  101699, 107999, 114999, 122999, 131499, 140499, 149999,
    159999, 170499, 181499, 192999, 204999, 217999, 244999, 285999, 307999, 330999, 354999,
    379999, 405999, 432999, 460999, 489999, 519999, 549999, 579999, 610999, 641999, 9999999999LL,
};

// REWARDS value -> reward key, values 1..56.
const char* const kRewardKeys[56] = {
    "POWERUP_1",  "POWERUP_2",  "POWERUP_4",  "POWERUP_4",  "POWERUP_5",  "POWERUP_6",  "POWERUP_7",
    "COINS_10",   "COINS_20",   "COINS_25",   "COINS_30",   "COINS_40",   "COINS_50",   "COINS_60",
    "COINS_70",   "COINS_80",   "COINS_90",   "COINS_100",  "COINS_110",  "COINS_120",  "COINS_130",
    "COINS_140",  "COINS_150",  "COINS_160",  "COINS_170",  "COINS_180",  "COINS_190",  "COINS_200",
    "COINS_250",  "COINS_275",  "CREDIT_1",   "CREDIT_2",   "CREDIT_3",   "CREDIT_4",   "CREDIT_5",
    "CREDIT_10",  "CREDIT_20",  "CREDIT_25",  "CREDIT_30",  "CREDIT_35",  "CREDIT_40",  "CREDIT_50",
    "CREDIT_60",  "CREDIT_70",  "CREDIT_75",  "CREDIT_80",  "CREDIT_100", "CREDIT_125", "CREDIT_150",
    "CREDIT_175", "CREDIT_200", "CREDIT_225", "CREDIT_250", "CREDIT_275", "CREDIT_300", "CREDIT_325",
};

// Reward slot -> REWARDS value, slots 1..57.
constexpr int kRewardSlots[57] = {
    1,  2,  3,  4,  5,  6,                                                               // 1-6
    8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28,  // 7-27
    31, 32, 33, 34, 35,                                                                  // 28-32
    36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52,                  // 33-49
    36,                                                                                  // 50
    53, 54, 55,                                                                          // 51-53
    29, 30,                                                                              // 54-55
    7,                                                                                   // 56
    56,                                                                                  // 57
};

// Row i is stage i + 1 and column j is item j + 1. An entry of -1 takes the place of a price, the
// same value getCollection gives for a stage without a row.
constexpr int32_t kCollectionPrices[12][10] = {
    {500, 600, 700, 800, 900, 1000, -1, 1200, 1400, -1},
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
    {15000, 25000, 35000, 40000, 45000, 55000, 65000, -1, 75000, -1},
};

}  // namespace

// The builders read only constants and not each other's tables, so their order is free. They must
// run once per object: the daily pool and the row and column patterns are appended to, and a
// second run would double them.
void DataCenterEx::buildTables() {
    buildDailyBonusPool();
    buildProductIds();
    buildBingoPayouts();
    buildBingoPatterns();
    buildXpLevels();
    buildRewards();
    buildCollections();
    buildStages();
}

// Joins kind and amount into keys such as "COIN_250". All 15 are distinct, which lets
// randDaliyBonus find its three different prizes without a rejected pick.
void DataCenterEx::buildDailyBonusPool() {
    const struct {
        const char* kind;
        int amount;
    } prizes[15] = {
        {"COIN", 250},       {"COIN", 150},       {"COIN", 125},       {"COIN", 100},       {"COIN", 75},
        {"POWERUPELITE", 5}, {"POWERUPELITE", 4}, {"POWERUPELITE", 3}, {"POWERUPELITE", 2}, {"POWERUP", 5},
        {"POWERUP", 4},      {"POWERUP", 3},      {"POWERUP", 2},      {"CREDIT", 2},       {"CREDIT", 1},
    };
    for (const auto& prize : prizes) {
        m_daily_bonus_pool.push_back(std::string(prize.kind) + "_" + std::to_string(prize.amount));
    }
}

// Maps purchase indexes to store ids. For n = 3, index 3 gets the id ending in "credit.003" and
// index 33 the one ending in "coin.003". The "00" prefix gives three digits only while n is below
// 10.
void DataCenterEx::buildProductIds() {
    for (int n = 1; n <= 6; ++n) {
        m_product_ids[n] = "com.vantorek.pelmaroquint.credit.00" + std::to_string(n);
        m_product_ids[11 * n] = "com.vantorek.pelmaroquint.coin.00" + std::to_string(n);
    }
    m_product_ids[111] = "com.vantorek.pelmaroquint.powerup.001";
    m_product_ids[222] = "com.vantorek.pelmaroquint.powerup.002";
    // These two ids are stored bare, without the package-style prefix of the others.
    m_product_ids[1111] = "ad_credit_1600";
    m_product_ids[1112] = "ad_credit_420";
}

// Both maps have keys 1..4 only. One bingo gives multiplier 0 and 20 coins; four give 9 and 90.
void DataCenterEx::buildBingoPayouts() {
    const int32_t multipliers[4] = {0, 3, 5, 9};
    const int32_t coins[4] = {20, 30, 50, 90};
    for (int bingos = 1; bingos <= 4; ++bingos) {
        m_bingo_credit_multipliers[bingos] = multipliers[bingos - 1];
    }
    for (int bingos = 1; bingos <= 4; ++bingos) {
        m_bingo_coins[bingos] = coins[bingos - 1];
    }
}

// Lists the winning cells of a 5 by 5 card, numbered down each column from 0 to 24. Patterns 1 and
// 3 are the diagonals, 2 is the four corners, 4 to 8 are the rows and 9 to 13 the columns. Pattern
// 2 has four cells, so code using these lists must not assume five.
void DataCenterEx::buildBingoPatterns() {
    m_bingo_patterns[1] = {0, 6, 12, 18, 24};
    m_bingo_patterns[2] = {0, 4, 20, 24};
    m_bingo_patterns[3] = {4, 8, 12, 16, 20};
    // Rows: one cell from each column (index = column * 5 + row).
    for (int row = 0; row < 5; ++row) {
        // Indexing the map creates an empty list, which the loop then fills: row 0 becomes 0, 5,
        // 10, 15, 20.
        std::vector<int>& cells = m_bingo_patterns[4 + row];
        for (int column = 0; column < 5; ++column) {
            cells.push_back(column * 5 + row);
        }
    }
    // Columns B to O.
    for (int column = 0; column < 5; ++column) {
        // The cells of a column are consecutive: column 1 becomes 5, 6, 7, 8, 9 under pattern 10.
        std::vector<int>& cells = m_bingo_patterns[9 + column];
        for (int row = 0; row < 5; ++row) {
            cells.push_back(column * 5 + row);
        }
    }
}

void DataCenterEx::buildXpLevels() {
    for (int level = 1; level <= 66; ++level) {
        m_xp_levels[level] = kXpLevels[level - 1];
    }
    // Has to match the number of thresholds, since getLevel uses it as its loop bound and as the
    // top level.
    m_max_level = 66;
}

// A chest draw goes from slot to REWARDS value, and the key is looked up by that value. Slot 28
// holds value 31, whose key is "CREDIT_1". Several slots may share a value: 33 and 50 both hold
// 36, "CREDIT_10".
void DataCenterEx::buildRewards() {
    for (int slot = 1; slot <= 57; ++slot) {
        m_reward_slots[slot] = static_cast<REWARDS>(kRewardSlots[slot - 1]);
    }
    // kRewardKeys has exactly 56 entries, so REWARDS_FIRST and REWARDS_LAST must stay within 1..56
    // or the index leaves the array.
    for (int value = REWARDS_FIRST; value <= REWARDS_LAST; ++value) {
        m_reward_keys[static_cast<REWARDS>(value)] = kRewardKeys[value - 1];
    }
}

void DataCenterEx::buildCollections() {
    for (int stage = 1; stage <= 12; ++stage) {
        std::map<int, int32_t>& prices = m_collection_prices[stage];
        for (int item = 1; item <= 10; ++item) {
            prices[item] = kCollectionPrices[stage - 1][item - 1];
        }
    }
    for (int stage = 1; stage <= 12; ++stage) {
        // Grows by 25 per stage: stage 4 gets 100, stage 12 gets 300.
        m_collection_rewards[stage] = 25 * stage;
    }
}

// Copies each row into its StageEx and adds six inner levels, keyed by card count.
void DataCenterEx::buildStages() {
    for (int stage = 1; stage <= 12; ++stage) {
        const StageRow& row = kStageRows[stage - 1];
        StageEx& s = m_stages[stage];
        s.m_xp_each_cell = row.xpEachCell;
        s.m_coins_each_bingo = row.coinsEachBingo;
        s.m_credits_each_card = row.creditsEachCard;
        s.m_coin_each_coin_powerup = row.coinEachCoinPowerup;
        s.m_xp_each_xp_powerup = row.xpEachXpPowerup;
        s.m_stage_id = stage;
        s.m_min_xp_level = row.minXpLevel;
        s.m_credit_each_credit_powerup = row.creditEachCreditPowerup;
        for (int cards = 1; cards <= 6; ++cards) {
            // The first argument is the credit total for all cards: on stage 5, 4 cards at 3
            // credits make 12, with duration 110.
            s.m_inner_levels.emplace(
                cards, InnerLevelEx(cards * row.creditsEachCard, kInnerLevelDurations[cards - 1], cards));
        }
    }
}

// Finds the first threshold above xp and returns the key before it, less one, so a player starts
// at level 0. With xp = 69, key 3 (199) is the first one above, found at k = 2, and the result is
// 1. With xp = 0, k is 1 and the result is 0; negative xp also gives 0.
int DataCenterEx::getLevel(int64_t xp) const {
    for (int k = 0; k != m_max_level; ++k) {
        const auto next = m_xp_levels.find(k + 1);
        if (next != m_xp_levels.end() && xp < next->second) {
            return k - 1 > 0 ? k - 1 : 0;
        }
    }
    // Reached only when xp is at or above the last threshold.
    return m_max_level;
}

// Steps by level: 0 for level 0 and below, 3 up to level 4, 4 up to level 9, then one more for
// every ten levels until the cap of 10 at level 60.
int DataCenterEx::getCreditForBounes(int level) const {
    if (level <= 0) {
        return 0;
    }
    if (level <= 4) {
        return 3;
    }
    if (level <= 9) {
        return 4;
    }
    if (level >= 60) {
        return 10;
    }
    // Integer division drops the units: level 25 gives 5 + 15 / 10 = 6.
    return 5 + (level - 10) / 10;  // 10-19 -> 5, ..., 50-59 -> 9
}

// Takes the first band whose last level is not below the given one, so the bands must stay in
// ascending order. Level 10 gives 1 credit, level 11 gives 2, and 0 or less gives none.
int DataCenterEx::getCreditWhileLevelUp(int level) const {
    const struct {
        int lastLevel;
        int credits;
    } bands[] = {{0, 0}, {10, 1}, {18, 2}, {27, 3}, {33, 4}, {43, 5}, {54, 6}, {63, 7}};
    for (const auto& band : bands) {
        if (level <= band.lastLevel) {
            return band.credits;
        }
    }
    // Levels from 64 up lie past the last band.
    return 8;
}
