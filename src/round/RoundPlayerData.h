#pragma once

#include <cstdint>
#include <string>

#include "data/Records.h"
#include "round/FixedList.h"
#include "round/PowerupEx.h"

// What a round reads and changes of the player's data: the powerup inventory, the stage's bonus
// pool and collection, and chest draws. The game passes the data centre (DataCenterRoundData);
// tests, the bot and the benchmark pass an in-memory stand-in.
class RoundPlayerData {
public:
    static constexpr std::size_t kItemsPerCollection = 10;
    using CollectionItems = FixedList<CollectionItemEx, kItemsPerCollection>;

    virtual ~RoundPlayerData() = default;

    virtual int64_t getPowerupCount() = 0;
    // A kind the player owns, chosen at random, or -1 when the player owns none.
    virtual int getAvailiablePowerupFromUser() = 0;
    virtual void subPowerup(const PowerupEx& powerup) = 0;

    virtual bool canPlaceBonusPool(int stageId) = 0;
    virtual int32_t getBonusPoolClaimedCount(int stageId) = 0;
    virtual void addBonusPoolBonus(int stageId, int32_t n) = 0;
    virtual int32_t getBonusPoolBonus(int stageId) = 0;

    // The stage's collection items the player does not own yet, in item order.
    virtual void unownedCollectionItems(int stageId, CollectionItems& out) = 0;

    // Opens one chest of the stage: the reward key of the drawn reward ("" for no reward).
    virtual std::string openChest(int stageId) = 0;
};
