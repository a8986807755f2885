#pragma once

#include <array>
#include <cstdint>

// Every amount a simulated player was granted or charged, by where it came from. The report checks
// that the wallet moved by exactly these amounts.
namespace economy {

enum class Currency { Coins, Credits, Xp, Powerups };
constexpr int kCurrencies = 4;

enum class Flow {
    // grants
    RoundWin,          // the round result's own amounts (bingos and the coin, credit and XP powerups)
    LevelUp,           // the level-up credits of the result sequence
    Chest,             // chest rewards
    CollectBonus,      // the lobby's 3-hourly bonus
    DailyBonus,        // the daily pairs game
    BonusPool,         // a won bonus pool pot
    CollectionReward,  // a completed collection
    // costs
    Cards,           // the credits of a round's cards
    BuyTime,         // bought seconds at a time-out
    CollectionItem,  // items bought in the collections book
    PowerupPlaced,   // owned powerups the round placed on cards
};
constexpr int kFlows = 11;
constexpr bool isCost(Flow flow) {
    return flow >= Flow::Cards;
}
const char* flowName(Flow flow);
const char* currencyName(Currency currency);

struct Ledger {
    std::array<int64_t, kCurrencies> start{};
    std::array<int64_t, kCurrencies> end{};
    std::array<std::array<int64_t, kFlows>, kCurrencies> flows{};

    void add(Currency currency, Flow flow, int64_t amount) {
        flows[static_cast<int>(currency)][static_cast<int>(flow)] += amount;
    }
    int64_t flow(Currency currency, Flow flow) const {
        return flows[static_cast<int>(currency)][static_cast<int>(flow)];
    }
    // start + every grant - every cost.
    int64_t expectedEnd(Currency currency) const;
};

}  // namespace economy
