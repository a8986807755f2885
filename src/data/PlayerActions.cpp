/*
 * Books rewards and purchases on the player's data. The functions work out what is due and turn
 * down what is not allowed, then open a SaveScope and call the center's setters inside it. The
 * scope lasts until the return, so the saves those setters make are grouped. A refused purchase or
 * claim returns before any scope is opened.
 */
#include "data/PlayerActions.h"

#include "data/DataCenterEx.h"
#include "persist/SaveStore.h"

namespace PlayerActions {

int collectBonus(DataCenterEx& center, int displayedLevel, int32_t now) {
    const int credits = center.getCreditForBounes(displayedLevel);
    SaveStore::SaveScope scope(center.m_sync);
    center.setLastBonusCollectTime(now);
    center.addCredit(credits);
    return credits;
}

RewardKey bookDailyPrize(DataCenterEx& center, const std::string& prizeKey, int32_t now) {
    const RewardKey prize = RewardKey::parse(prizeKey);
    SaveStore::SaveScope scope(center.m_sync);
    // Kinds are compared as whole words: "COIN_100" adds 100 coins, but a kind of "COINS" matches
    // no branch.
    if (prize.kind == "CREDIT") {
        center.addCredit(prize.amount);
    } else if (prize.kind == "COIN") {
        center.addCoins(prize.amount);
    } else if (prize.kind == "POWERUP") {
        center.addNormalPowerup(prize.amount);
    } else if (prize.kind == "POWERUPELITE") {
        center.addElitePowerup(prize.amount);
    }
    center.setLastDailyBonusTime(now);
    return prize;
}

ItemPurchase buyCollectionItem(DataCenterEx& center, int stageId, int itemId) {
    const auto items = center.getCollection(stageId);
    const auto found = items.find(itemId);
    // The end() test must come first, as the other two read the found item. A price of 0 passes.
    if (found == items.end() || found->second.m_claimed || found->second.m_price < 0) {
        return ItemPurchase::NotForSale;
    }
    const int64_t price = found->second.m_price;
    // subCoins would refuse too, but its result is not read below; without this check the item
    // would be marked as owned unpaid.
    if (center.getCoinsCount() < price) {
        return ItemPurchase::TooFewCoins;
    }
    SaveStore::SaveScope scope(center.m_sync);
    center.subCoins(price);
    center.setCollectionClaimedStatus(stageId, itemId, true);
    return ItemPurchase::Bought;
}

std::optional<int64_t> claimCollectionReward(DataCenterEx& center, int stageId) {
    if (center.getCollectionRewardStatus(stageId) == 1) {
        return std::nullopt;
    }
    for (const auto& [id, item] : center.getCollection(stageId)) {
        if (!item.m_claimed) {
            return std::nullopt;
        }
    }
    // A stage without an entry is still marked as claimed and returns 0, which differs from the
    // empty result of a refusal.
    const auto found = center.m_collection_rewards.find(stageId);
    const int64_t reward = found == center.m_collection_rewards.end() ? 0 : found->second;
    SaveStore::SaveScope scope(center.m_sync);
    center.setCollectionRewardClaimed(stageId);
    center.addCredit(reward);
    return reward;
}

void claimPoolDiamond(DataCenterEx& center, int stageId, int claimedCount, int32_t now) {
    SaveStore::SaveScope scope(center.m_sync);
    // Later diamonds leave the start time alone, so the pool's time runs from the first one.
    if (claimedCount == 1) {
        center.setBonusPoolLastTime(stageId, now);
    }
    center.setBonusPoolClaimedCount(stageId, claimedCount);
}

int32_t payOutFullPool(DataCenterEx& center, int stageId) {
    // Read before the reset, so that the amount paid and returned is that of the full pool.
    const int32_t pot = center.getBonusPoolBonus(stageId);
    SaveStore::SaveScope scope(center.m_sync);
    center.addCoins(pot);
    center.resetBonusPool(stageId);
    return pot;
}

}  // namespace PlayerActions
