/*
 * Scores the cards in two passes: the first counts chests and qualifying collection items to size
 * the result lists, the second tallies each card and adds it to the totals. Within a card the
 * order matters: the bingo payout joins the won amounts first, the claimed powerups then build
 * separate bonuses from those sums, and the bonuses go in last.
 */
#include "round/RoundResult.h"

#include "engine/services/Log.h"

namespace round_result {

ResultMetaEx calcRoundResult(std::span<const CardMetaEx> cards, const RoundStage& stage,
                             RoundPlayerData& data, bool diagnostics) {
    ResultMetaEx result;
    // One block for each list, sized before the draws.
    std::size_t chests = 0;
    std::size_t items = 0;
    // The chest count is an upper bound, since a chest that yields no reward key is counted here
    // but adds no entry later.
    for (const CardMetaEx& card : cards) {
        for (const PowerupEx& powerup : card.m_claimed_powerups)
            chests += powerup.type == POWERUP_CHEST ? 1 : 0;
        // Same condition as the item push in the second pass; keep the two in step so the reserved
        // size fits.
        items += card.m_bingos >= 2 && !card.m_card_items.empty() ? 1 : 0;
    }
    result.m_chest_rewards.reserve(chests);
    result.m_collection_items.reserve(items);
    int64_t bingoTotal = 0;
    for (const CardMetaEx& card : cards) {
        int xpWon = card.m_xp_won;
        int coinsWon = card.m_coins_won;
        int creditsWon = card.m_credits_won;

        int bingos = card.m_bingos;
        // A count outside this range gets no bingo payout, though the card's powerups still pay.
        // With 3 bingos and a base of 100, the card gains 5 * 100 = 500 credits and 50 coins.
        if (bingos >= 1 && bingos <= CardMetaEx::kMaxBingos) {
            int base = stage.m_one_card_credits_need;
            int creditPayout = kCreditMultipliers[static_cast<std::size_t>(bingos)] * base;
            int coinPayout = kBingoCoins[static_cast<std::size_t>(bingos)];
            creditsWon += creditPayout;
            coinsWon += coinPayout;
            if (diagnostics) {
                engine::log("bingo count:%d", bingos);
                engine::log(" base credit payout:%d", base);
                engine::log("credit payout:%d", creditPayout);
                engine::log("coin payout:%d", coinPayout);
            }
        }

        // Double payouts read the tallies as the bingo payout left them, so each one adds the same
        // amount again and never doubles another powerup's bonus.
        int xpBonus = 0;
        int coinBonus = 0;
        int creditBonus = 0;
        for (const PowerupEx& powerup : card.m_claimed_powerups) {
            switch (powerup.type) {
                case POWERUP_XP:
                    xpBonus += stage.m_xp_each_xp_powerup;
                    break;
                // With 60 coins after the bingo payout, two of these add 60 each, so the card ends
                // at 180 coins.
                case POWERUP_PAYOUT2:
                    xpBonus += xpWon;
                    coinBonus += coinsWon;
                    creditBonus += creditsWon;
                    break;
                case POWERUP_CHEST: {
                    std::string key = data.openChest(stage.m_stage_id);
                    if (!key.empty())
                        result.m_chest_rewards.push_back(std::move(key));
                    else if (diagnostics)
                        engine::log("chest without reward at stage:%d", stage.m_stage_id);
                    break;
                }
                case POWERUP_CREDIT:
                    creditBonus += stage.m_credits_each_card;
                    break;
                case POWERUP_COIN:
                    coinBonus += stage.m_coin_each_coin_powerup;
                    break;
                default:
                    break;
            }
        }
        xpWon += xpBonus;
        coinsWon += coinBonus;
        creditsWon += creditBonus;

        bingoTotal += bingos;
        if (bingos >= 2 && !card.m_card_items.empty())
            result.m_collection_items.push_back(card.m_card_items.front());

        if (diagnostics) {
            engine::log(">> show card result at index:%d", card.m_index);
            engine::log(">> xp:%d", xpWon);
            engine::log(">> coin:%d", coinsWon);
            engine::log(">> credit:%d", creditsWon);
        }
        // Cards are tallied in int and widened here, so the sum over the cards runs in 64 bits.
        result.m_xp += static_cast<int64_t>(xpWon);
        result.m_coins += static_cast<int64_t>(coinsWon);
        result.m_credits += static_cast<int64_t>(creditsWon);
    }
    result.m_bingo_count = bingoTotal;
    return result;
}

}  // namespace round_result
