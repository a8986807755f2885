#pragma once

#include "round/RoundPlayerData.h"

class DataCenterEx;

// The round's view of the real player data: every call goes to the data centre, which saves.
class DataCenterRoundData final : public RoundPlayerData {
public:
    explicit DataCenterRoundData(DataCenterEx& center) : m_center(center) {}

    int64_t getPowerupCount() override;
    int getAvailiablePowerupFromUser() override;
    void subPowerup(const PowerupEx& powerup) override;
    bool canPlaceBonusPool(int stageId) override;
    int32_t getBonusPoolClaimedCount(int stageId) override;
    void addBonusPoolBonus(int stageId, int32_t n) override;
    int32_t getBonusPoolBonus(int stageId) override;
    void unownedCollectionItems(int stageId, CollectionItems& out) override;
    std::string openChest(int stageId) override;

private:
    DataCenterEx& m_center;
};
