/*
 * Turns a round's result into changes of the data centre and works out the credits for a new
 * level. The two functions depend on order: levelUpCredits reads the stored XP as it was before
 * the round, so it has to be asked before book adds the XP.
 */
#include "results/ResultBooking.h"

#include "data/DataCenterEx.h"
#include "data/RewardKey.h"
#include "persist/SaveStore.h"

namespace ResultBooking {

void book(DataCenterEx& center, const ResultMetaEx& result) {
    // Declared first so that it spans every change below, up to the end of the function.
    SaveStore::SaveScope scope(center.m_sync);
    center.addCoins(result.m_coins);
    center.addCredit(result.m_credits);
    center.addXP(result.m_xp);
    if (!result.m_collection_items.empty()) {
        const CollectionItemEx& item = result.m_collection_items.front();
        center.setCollectionClaimedStatus(item.m_stage_id, item.m_item_id, true);
    }
    for (const std::string& key : result.m_chest_rewards) {
        const RewardKey reward = RewardKey::parse(key);
        // A chest reward adds to the same balances as the round's own amounts; a key of another
        // kind changes nothing.
        if (reward.kind == "POWERUP") {
            center.addNormalPowerup(reward.amount);
        } else if (reward.kind == "COINS") {
            center.addCoins(reward.amount);
        } else if (reward.kind == "CREDIT") {
            center.addCredit(reward.amount);
        }
    }
}

std::optional<int> levelUpCredits(const DataCenterEx& center, int64_t xpWon) {
    const int oldLevel = center.getLevel(center.getXpCount());
    const int newLevel = center.getLevel(center.getXpCount() + xpWon);
    if (newLevel <= oldLevel) {
        return std::nullopt;
    }
    // getLevel counts from 0; the credits table from the displayed level 1.
    return center.getCreditWhileLevelUp(newLevel + 1);
}

}  // namespace ResultBooking
