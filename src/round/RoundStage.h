#pragma once

#include <cstdint>

#include "data/Records.h"

// The stage constants one round reads, taken once from the stage table so the round's hot paths
// never touch the table's maps.
struct RoundStage {
    int32_t m_stage_id = 0;
    int32_t m_xp_each_cell = 0;
    int32_t m_credits_each_card = 0;
    int32_t m_coin_each_coin_powerup = 0;
    int32_t m_xp_each_xp_powerup = 0;
    // Read by the round as the most starting powerups a card can get.
    int32_t m_credit_each_credit_powerup = 0;
    // The price of one card (inner level 1): the base of the bingo credit payout.
    int32_t m_one_card_credits_need = 0;
    // The round's length for the chosen card count.
    float m_duration = 0.0f;

    // `cardCount` picks the inner level whose duration applies. A missing inner level falls back to
    // the card price for the payout base and 0 s for the duration.
    static RoundStage from(const StageEx& stage, int cardCount) {
        RoundStage rules;
        rules.m_stage_id = stage.m_stage_id;
        rules.m_xp_each_cell = stage.m_xp_each_cell;
        rules.m_credits_each_card = stage.m_credits_each_card;
        rules.m_coin_each_coin_powerup = stage.m_coin_each_coin_powerup;
        rules.m_xp_each_xp_powerup = stage.m_xp_each_xp_powerup;
        rules.m_credit_each_credit_powerup = stage.m_credit_each_credit_powerup;
        auto one = stage.m_inner_levels.find(1);
        rules.m_one_card_credits_need =
            one != stage.m_inner_levels.end() ? one->second.m_credits_need : stage.m_credits_each_card;
        auto level = stage.m_inner_levels.find(cardCount);
        rules.m_duration = level != stage.m_inner_levels.end() ? level->second.m_duration : 0.0f;
        return rules;
    }
};
