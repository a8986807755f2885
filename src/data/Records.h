#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/core/Ref.h"

// The player's three balances.
struct ProfileInfo {
    int64_t m_xp = 0;  // only grows
    int64_t m_coin = 0;
    int64_t m_credit = 0;

    bool operator==(const ProfileInfo&) const = default;
};

// Owned powerup counts; the field names are also their save keys.
struct PowerupsInfo {
    int64_t powerup_xp = 0;          // POWERUP_XP
    int64_t powerup_coin = 0;        // POWERUP_COIN
    int64_t powerup_credit = 0;      // POWERUP_CREDIT
    int64_t powerup_chest = 0;       // POWERUP_CHEST
    int64_t powerup_payout2 = 0;     // POWERUP_PAYOUT2
    int64_t powerup_free1 = 0;       // POWERUP_FREE1
    int64_t powerup_free2 = 0;       // POWERUP_FREE2
    int64_t powerup_free3 = 0;       // POWERUP_FREE3
    int64_t powerup_free4 = 0;       // POWERUP_FREE4
    int64_t powerup_instantwin = 0;  // POWERUP_INSTANT_WIN
    int64_t powerup_timer = 0;       // POWERUP_TIMER

    bool operator==(const PowerupsInfo&) const = default;
};

// Owned collection items: stage id -> flag word. Bit n (1..10) = item n owned; bit 11 = reward claimed.
struct CollectionInfo {
    static constexpr int32_t kRewardClaimedBit = 0x800;

    std::map<int, int32_t> m_collection_flags;

    bool operator==(const CollectionInfo&) const = default;
};

// One collection item as the collections book, the round and the result scene see it.
struct CollectionItemEx {
    bool m_claimed = false;
    int64_t m_price = 0;  // coins; -1 = cannot be bought, only found in a round
    int32_t m_item_id = 0;
    int32_t m_stage_id = 0;

    bool operator==(const CollectionItemEx&) const = default;
};

// The bonus pool of every stage, keyed by stage id. Reading an absent key yields 0 (and adds it).
struct BonusPoolInfo {
    std::map<int, int32_t> m_last_time;      // server-clock time the current pool's first prize was taken
    std::map<int, int32_t> m_claimed_count;  // prizes claimed since the last reset
    std::map<int, int32_t> m_bonus;          // coins in the pool
    std::map<int, int32_t> m_bonus_count;    // kept and saved; no rule reads it

    static constexpr int32_t kStartingBonus = 1000;

    BonusPoolInfo();

    // Equal when every stage 1..12 reads the same, an absent key counting as 0.
    bool operator==(const BonusPoolInfo& other) const;
};

// One of the six ways to play a stage, by number of cards.
class InnerLevelEx : public engine::Ref {
public:
    InnerLevelEx() = default;
    InnerLevelEx(int32_t creditsNeed, float duration, int32_t innerId);
    // A copy is a new object: it starts unowned and copies the three fields.
    InnerLevelEx(const InnerLevelEx& other);
    InnerLevelEx& operator=(const InnerLevelEx& other);
    ~InnerLevelEx() override = default;

    int32_t m_credits_need = 0;
    float m_duration = 0.0f;
    int32_t m_inner_id = 0;
};

// The fixed description of one stage.
struct StageEx {
    int32_t m_xp_each_cell = 0;
    int32_t m_coins_each_bingo = 0;
    int32_t m_credits_each_card = 0;
    int32_t m_coin_each_coin_powerup = 0;
    int32_t m_xp_each_xp_powerup = 0;
    int32_t m_stage_id = 0;
    int32_t m_min_xp_level = 0;
    int32_t m_credit_each_credit_powerup = 0;
    std::map<int, InnerLevelEx> m_inner_levels;  // inner id (cards, 1..6) -> level
};

// Reward kinds drawn by chests and paid by the round result; each maps to a reward key
// ("POWERUP_4", "COINS_190", ...) through DataCenterEx::m_reward_keys.
enum REWARDS : int {
    REWARDS_NONE = 0,  // what an unknown stage's chest draw returns; no reward
    REWARDS_FIRST = 1,
    REWARDS_LAST = 56,
};
