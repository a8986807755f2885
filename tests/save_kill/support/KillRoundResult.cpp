/*
 * Builds the k-th result to book and, from the number of bookings alone, the totals and items a
 * store must then hold.
 */
#include "support/KillRoundResult.h"

namespace KillRoundResult {

namespace {

CollectionItemEx item(int index) {
    CollectionItemEx item;
    // 12 stages times 10 items give 120 distinct pairs: index 13 is stage 2, item 2.
    item.m_stage_id = index % 12 + 1;
    item.m_item_id = (index / 12) % 10 + 1;
    return item;
}

}  // namespace

ResultMetaEx result(int64_t k) {
    ResultMetaEx result;
    result.m_xp = 1;
    result.m_coins = 2;
    result.m_credits = 3;
    // Item 0 comes with every booking, so from the second one on a duplicate is always booked too.
    result.m_collection_items = {item(static_cast<int>(k % kDistinctItems)), item(0)};
    result.m_chest_rewards = {"COINS_5", "POWERUP_2", "CREDIT_7"};
    return result;
}

Expected afterBookings(int64_t bookings) {
    Expected expected;
    // Per booking: 2 + 5 coins and 3 + 7 credits, the second parts from the chest.
    expected.profile = ProfileInfo{bookings, 800 + 7 * bookings, 20 + 10 * bookings};
    expected.powerups = 21 + 2 * bookings;
    return expected;
}

bool owns(const CollectionInfo& collections, int index) {
    const CollectionItemEx wanted = item(index);
    const auto flags = collections.m_collection_flags.find(wanted.m_stage_id);
    return flags != collections.m_collection_flags.end() && (flags->second & (1 << wanted.m_item_id)) != 0;
}

}  // namespace KillRoundResult
