/*
 * Passes the round's player-data calls straight to the data centre, so every count and bonus is
 * read and changed there and nothing is cached here. Two calls do more: one filters a stage's
 * collection and one turns a reward number into its key.
 */
#include "round/DataCenterRoundData.h"

#include "data/DataCenterEx.h"

int64_t DataCenterRoundData::getPowerupCount() {
    return m_center.getPowerupCount();
}

int DataCenterRoundData::getAvailiablePowerupFromUser() {
    return m_center.getAvailiablePowerupFromUser();
}

void DataCenterRoundData::subPowerup(const PowerupEx& powerup) {
    m_center.subPowerup(powerup);
}

bool DataCenterRoundData::canPlaceBonusPool(int stageId) {
    return m_center.canPlaceBonusPool(stageId);
}

int32_t DataCenterRoundData::getBonusPoolClaimedCount(int stageId) {
    return m_center.getBonusPoolClaimedCount(stageId);
}

void DataCenterRoundData::addBonusPoolBonus(int stageId, int32_t n) {
    m_center.addBonusPoolBonus(stageId, n);
}

int32_t DataCenterRoundData::getBonusPoolBonus(int stageId) {
    return m_center.getBonusPoolBonus(stageId);
}

void DataCenterRoundData::unownedCollectionItems(int stageId, CollectionItems& out) {
    // Cleared first, so a list reused by the caller carries nothing over from another stage.
    out.clear();
    for (const auto& [itemId, item] : m_center.getCollection(stageId))
        if (!item.m_claimed)
            out.push_back(item);
}

std::string DataCenterRoundData::openChest(int stageId) {
    int reward = m_center.getRewardWhenOpenChest(stageId);
    // A reward number with no entry in m_reward_keys gives an empty string, so callers must accept
    // one.
    auto key = m_center.m_reward_keys.find(static_cast<REWARDS>(reward));
    return key != m_center.m_reward_keys.end() ? key->second : std::string();
}
