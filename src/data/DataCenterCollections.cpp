// Collections, the bonus pools and the two bonus time stamps.
#include "app/Util.h"
#include "data/DataCenterEx.h"
#include "engine/services/Log.h"
#include "persist/DataSync.h"

namespace {

bool isItemId(int itemId) {
    return itemId >= 1 && itemId <= 10;
}

}  // namespace

// Joins the stage's flag word with its price row into a fresh map of ten items. Bit itemId of the
// word marks that item as claimed: word 10 (binary 1010) has bits 1 and 3 set, so items 1 and 3
// come back claimed. A stage without a stored word reads as 0, nothing claimed. The lookups use
// find because this method is const and must not add entries.
std::map<int, CollectionItemEx> DataCenterEx::getCollection(int stageId) const {
    std::map<int, CollectionItemEx> items;
    const auto flags = m_collections.m_collection_flags.find(stageId);
    const int32_t word = flags == m_collections.m_collection_flags.end() ? 0 : flags->second;
    const auto prices = m_collection_prices.find(stageId);
    for (int itemId = 1; itemId <= 10; ++itemId) {
        CollectionItemEx item;
        item.m_claimed = (word & (1 << itemId)) != 0;
        // Stays -1 when the stage has no price row; the price table itself also holds -1 for some
        // items.
        item.m_price = -1;
        if (prices != m_collection_prices.end()) {
            item.m_price = prices->second.at(itemId);
        }
        item.m_item_id = itemId;
        item.m_stage_id = stageId;
        items[itemId] = item;
    }
    return items;
}

void DataCenterEx::setCollectionClaimed(int stageId, int itemId) {
    // Only bits 1..10 are items; anything else would set the reward bit or shift out of range.
    if (!isItemId(itemId)) {
        engine::log("collection item id out of range:%d", itemId);
        return;
    }
    // Or-ing keeps the stage's other claims: item 3 added to word 2 gives 2 | 8 = 10. Claiming an
    // item twice leaves the word unchanged but still saves.
    m_collections.m_collection_flags[stageId] |= (1 << itemId);
    saveCollections();
}

// The bool is not read, so either value marks the item as claimed.
void DataCenterEx::setCollectionClaimedStatus(int stageId, int itemId, bool /*claimed*/) {
    setCollectionClaimed(stageId, itemId);
}

void DataCenterEx::setCollectionRewardClaimed(int stageId) {
    // The reward flag shares its word with the item bits, so it is or-ed in; an assignment would
    // wipe the item claims.
    m_collections.m_collection_flags[stageId] |= CollectionInfo::kRewardClaimedBit;
    saveCollections();
}

int DataCenterEx::getCollectionRewardStatus(int stageId) const {
    const auto flags = m_collections.m_collection_flags.find(stageId);
    if (flags == m_collections.m_collection_flags.end()) {
        return 0;
    }
    return (flags->second & CollectionInfo::kRewardClaimedBit) != 0 ? 1 : 0;
}

int32_t DataCenterEx::getLastBonusCollectTime() {
    return m_sync->getCommLastCollectBonusTime();
}

void DataCenterEx::setLastBonusCollectTime(int32_t t) {
    m_sync->saveCommLastCollectBonusTime(t);
}

int32_t DataCenterEx::getLastDailyBonusTime() {
    return m_sync->getCommLastDailyBonusTime();
}

void DataCenterEx::setLastDailyBonusTime(int32_t t) {
    m_sync->saveCommLastDailyBonusTime(t);
}

void DataCenterEx::setBonusPoolLastTime(int stageId, int32_t t) {
    m_bonus_pool.m_last_time[stageId] = t;
    saveBonusPool();
}

int32_t DataCenterEx::getBonusPoolLastTime(int stageId) {
    return m_bonus_pool.m_last_time[stageId];
}

// n may be negative: a pool of 100 with n = -30 becomes 70. At the top end, 2147483000 + 1000 is
// stored as 2147483647.
void DataCenterEx::addBonusPoolBonus(int stageId, int32_t n) {
    // Saturate rather than overflow the 32-bit pool.
    const int64_t sum = int64_t{m_bonus_pool.m_bonus[stageId]} + n;
    m_bonus_pool.m_bonus[stageId] =
        sum > INT32_MAX ? INT32_MAX : (sum < INT32_MIN ? INT32_MIN : static_cast<int32_t>(sum));
    saveBonusPool();
}

int32_t DataCenterEx::getBonusPoolBonus(int stageId) {
    return m_bonus_pool.m_bonus[stageId];
}

void DataCenterEx::setBonusPoolClaimedCount(int stageId, int32_t n) {
    m_bonus_pool.m_claimed_count[stageId] = n;
    saveBonusPool();
}

int32_t DataCenterEx::getBonusPoolClaimedCount(int stageId) {
    return m_bonus_pool.m_claimed_count[stageId];
}

// Decides by a random draw whether a pool may be placed, with odds that fall as the claimed count
// rises: 1 in 2, 9, 27 and 81 for counts 0 to 3. A count of 4 refuses before drawing, so it does
// not advance the random sequence.
bool DataCenterEx::canPlaceBonusPool(int stageId) {
    const int32_t claimed = m_bonus_pool.m_claimed_count[stageId];
    if (claimed == 4) {
        return false;
    }
    // Kept for counts outside 0..4, which gives them a 1 in 3 chance.
    long n = 3;
    switch (claimed) {
        case 0:
            n = 2;
            break;
        case 1:
            n = 9;
            break;
        case 2:
            n = 27;
            break;
        case 3:
            n = 81;
            break;
        default:
            break;
    }
    // r lies in 1..n, and only one remainder, n - 1, gives r == n. With n = 9 that is remainder 8,
    // hence 1 in 9.
    const long r = Util::nextRandom() % n + 1;
    return r == n;
}

// Sets all three values before the single save, so the stored record never holds a half-reset
// pool.
void DataCenterEx::resetBonusPool(int stageId) {
    m_bonus_pool.m_bonus[stageId] = BonusPoolInfo::kStartingBonus;
    m_bonus_pool.m_claimed_count[stageId] = 0;
    m_bonus_pool.m_last_time[stageId] = 0;
    saveBonusPool();
}
