#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "data/RewardKey.h"

class DataCenterEx;

// What the lobby's and the round's screens book when the player takes a reward or buys something, each
// as one durable write of the save store (a kill lands all of it or none). The screens add their
// sounds and animations; simulations of many players call the same functions.
namespace PlayerActions {

// The lobby's collect bonus: the credits for the displayed level (1 = the first) and the time it was
// taken, which starts the next wait. Returns the credits.
int collectBonus(DataCenterEx& center, int displayedLevel, int32_t now);

// The daily bonus's prize ("CREDIT_2", "COIN_100", "POWERUP_1", "POWERUPELITE_1") and the time it was
// won. Returns the prize as parsed; a kind it does not know grants nothing, the time is still set.
RewardKey bookDailyPrize(DataCenterEx& center, const std::string& prizeKey, int32_t now);

enum class ItemPurchase { Bought, NotForSale, TooFewCoins };
// A collection item bought for coins: the price and the owned item together. An owned item, or one
// only found in rounds, is NotForSale.
ItemPurchase buyCollectionItem(DataCenterEx& center, int stageId, int itemId);

// A stage's collection reward, once all ten items are owned: the claimed mark and the credits
// together. Returns the credits granted; nothing while an item is missing or once it is claimed.
std::optional<int64_t> claimCollectionReward(DataCenterEx& center, int stageId);

// A diamond of the stage's bonus pool taken in a round: the claimed count (1 to 5), and with the
// first, the time the pool started.
void claimPoolDiamond(DataCenterEx& center, int stageId, int claimedCount, int32_t now);
// A full pool paid: its pot to the coins and the pool reset. Returns the pot.
int32_t payOutFullPool(DataCenterEx& center, int stageId);

}  // namespace PlayerActions
