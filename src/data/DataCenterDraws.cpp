// The chest draws and the daily bonus deal.
#include <algorithm>
#include <iterator>

#include "app/Util.h"
#include "data/DataCenterEx.h"
#include "engine/services/Log.h"

namespace {

// One stage's chest table: inclusive upper bounds of r (0..99) and the reward slot of each range.
struct ChestTable {
    // Number of entries in use. Shorter tables leave the rest of both arrays zero, so a loop must
    // stop here and not at 13.
    int ranges;
    // Must ascend and end at 99, because drawChest takes the first bound that r does not exceed.
    int upper[13];
    // Parallel to upper. A slot may appear twice to add up its chances: in the fifth table slot 1
    // covers 0..16 and 97..99, 20 rolls in 100.
    int slot[13];
};

constexpr ChestTable kChestTables[12] = {
    {7, {22, 32, 42, 59, 77, 89, 99}, {1, 2, 28, 7, 8, 10, 11}},
    {7, {22, 33, 44, 59, 76, 90, 99}, {1, 2, 28, 7, 8, 10, 11}},
    {9, {18, 29, 37, 45, 57, 68, 78, 88, 99}, {1, 2, 28, 29, 8, 10, 11, 12, 7}},
    {9, {18, 24, 30, 35, 39, 52, 65, 78, 99}, {1, 2, 3, 28, 29, 8, 10, 11, 12}},
    {11, {16, 26, 34, 39, 40, 51, 63, 76, 87, 96, 99}, {1, 2, 3, 28, 29, 8, 10, 11, 12, 13, 1}},
    {10, {20, 32, 41, 46, 50, 53, 66, 78, 89, 99}, {2, 3, 4, 28, 29, 30, 11, 12, 14, 16}},
    {12, {10, 22, 27, 30, 33, 36, 38, 40, 58, 72, 82, 99}, {2, 3, 4, 5, 28, 29, 30, 31, 13, 15, 17, 19}},
    {13,
     {13, 25, 31, 37, 40, 43, 45, 47, 59, 70, 82, 93, 99},
     {2, 3, 4, 5, 28, 29, 30, 31, 13, 15, 17, 19, 2}},
    {13,
     {13, 24, 34, 44, 48, 51, 53, 54, 65, 74, 83, 92, 99},
     {2, 3, 4, 5, 29, 30, 31, 32, 16, 17, 20, 22, 2}},
    {13,
     {13, 26, 34, 37, 41, 44, 46, 47, 59, 70, 81, 92, 99},
     {3, 4, 5, 6, 29, 30, 31, 32, 16, 17, 20, 21, 3}},
    {13,
     {9, 20, 32, 36, 40, 43, 45, 46, 58, 70, 81, 92, 99},
     {3, 4, 5, 6, 29, 30, 31, 32, 17, 19, 22, 25, 3}},
    {13,
     {7, 18, 30, 37, 43, 46, 49, 50, 61, 73, 84, 95, 99},
     {3, 4, 5, 6, 29, 30, 31, 32, 23, 25, 27, 54, 3}},
};

}  // namespace

// Rolls once and returns the reward of the first range that contains r. In the first table, r = 23
// fails the bound 22 and passes 32, so it lands on slot 2. The chance of a range is its bound
// minus the previous one: here 32 - 22 = 10 in 100.
int DataCenterEx::drawChest(const int* upperBounds, const int* slots, int ranges) {
    const int r = Util::percentRoll();
    for (int i = 0; i < ranges; ++i) {
        if (r <= upperBounds[i]) {
            // Slots are keys of m_reward_slots, not REWARDS values. at() throws for a slot that
            // buildRewards did not fill, so table entries must stay within 1..57.
            return m_reward_slots.at(slots[i]);
        }
    }
    return REWARDS_NONE;  // unreachable: every table ends at 99
}

// Generates one draw method per stage. Stage n reads row n - 1, so the order of the rows in
// kChestTables decides which stage gets which odds.
#define BINGO_CHEST_DRAW(n)                                      \
    int DataCenterEx::getRewardWhenOpenChest##n() {              \
        const ChestTable& table = kChestTables[(n)-1];           \
        return drawChest(table.upper, table.slot, table.ranges); \
    }
BINGO_CHEST_DRAW(1)
BINGO_CHEST_DRAW(2)
BINGO_CHEST_DRAW(3)
BINGO_CHEST_DRAW(4)
BINGO_CHEST_DRAW(5)
BINGO_CHEST_DRAW(6)
BINGO_CHEST_DRAW(7)
BINGO_CHEST_DRAW(8)
BINGO_CHEST_DRAW(9)
BINGO_CHEST_DRAW(10)
BINGO_CHEST_DRAW(11)
BINGO_CHEST_DRAW(12)
#undef BINGO_CHEST_DRAW

int DataCenterEx::getRewardWhenOpenChest(int stageId) {
    // Logged before the range check, so rejected ids show up in the log too.
    engine::log("stage id:%d", stageId);
    using Draw = int (DataCenterEx::*)();
    // Entry i must point to the method of stage i + 1, matching the index used in the call below.
    static constexpr Draw kDraws[12] = {
        &DataCenterEx::getRewardWhenOpenChest1,  &DataCenterEx::getRewardWhenOpenChest2,
        &DataCenterEx::getRewardWhenOpenChest3,  &DataCenterEx::getRewardWhenOpenChest4,
        &DataCenterEx::getRewardWhenOpenChest5,  &DataCenterEx::getRewardWhenOpenChest6,
        &DataCenterEx::getRewardWhenOpenChest7,  &DataCenterEx::getRewardWhenOpenChest8,
        &DataCenterEx::getRewardWhenOpenChest9,  &DataCenterEx::getRewardWhenOpenChest10,
        &DataCenterEx::getRewardWhenOpenChest11, &DataCenterEx::getRewardWhenOpenChest12,
    };
    // Guards the array index; an id outside 1..12 returns without using up a random number.
    if (stageId < 1 || stageId > 12) {
        return REWARDS_NONE;
    }
    return (this->*kDraws[stageId - 1])();
}

// Deals up to three different prizes, each twice, in random order. With A, B and C chosen, the
// result is some shuffle of A A B B C C. The pool built by buildDailyBonusPool has 15 distinct
// keys, so a deal takes 3 draws to choose and 6 to shuffle.
std::vector<std::string> DataCenterEx::randDaliyBonus() {
    // Works on a copy, because the picks below erase entries and the member pool must stay whole
    // for the next deal.
    std::vector<std::string> remaining = m_daily_bonus_pool;
    std::vector<std::string> chosen;
    while (chosen.size() < 3 && !remaining.empty()) {
        const std::size_t i = Util::randomIndex(remaining.size());
        std::string key = remaining[i];
        // Erased even when the key turns out to be a duplicate, so the loop ends when the pool has
        // fewer than three distinct keys. The result is then shorter than six.
        remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(i));
        if (std::find(chosen.begin(), chosen.end(), key) == chosen.end()) {
            chosen.push_back(std::move(key));
        }
    }
    std::vector<std::string> pairs;
    for (const std::string& key : chosen) {
        pairs.push_back(key);
        pairs.push_back(key);
    }
    std::vector<std::string> result;
    // Shuffles by moving randomly picked entries out until none is left, which keeps exactly two
    // of each key.
    while (!pairs.empty()) {
        const std::size_t i = Util::randomIndex(pairs.size());
        result.push_back(pairs[i]);
        pairs.erase(pairs.begin() + static_cast<std::ptrdiff_t>(i));
    }
    for (const std::string& key : result) {
        engine::log("daliy bonus%s", key.c_str());
    }
    return result;
}
