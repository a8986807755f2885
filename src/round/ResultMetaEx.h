#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/Records.h"

// What one round won; travels by value from the round to the round-over overlay and the result scene.
struct ResultMetaEx {
    int64_t m_xp = 0;
    int64_t m_coins = 0;
    int64_t m_credits = 0;
    std::vector<CollectionItemEx> m_collection_items;  // at most one per card, in card order
    std::vector<std::string> m_chest_rewards;          // reward keys, card order then claim order
    int64_t m_bingo_count = 0;
};
