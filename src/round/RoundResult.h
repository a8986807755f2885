#pragma once

#include <array>
#include <span>

#include "round/CardMetaEx.h"
#include "round/ResultMetaEx.h"
#include "round/RoundPlayerData.h"
#include "round/RoundStage.h"

// Scoring of a finished round.
namespace round_result {

// By bingos on a card (index 1..4; the data centre's m_bingo_credit_multipliers / m_bingo_coins).
inline constexpr std::array<int, 5> kCreditMultipliers{0, 0, 3, 5, 9};
inline constexpr std::array<int, 5> kBingoCoins{0, 20, 30, 50, 90};

// Turns the final cards into the round's result. The cards are not changed: each card's payout is
// tallied on the side. Chests are opened through `data`, in card order and claim order; a chest
// whose draw yields no reward key adds nothing. `diagnostics` writes the per-card log lines.
ResultMetaEx calcRoundResult(std::span<const CardMetaEx> cards, const RoundStage& stage,
                             RoundPlayerData& data, bool diagnostics = true);

}  // namespace round_result
