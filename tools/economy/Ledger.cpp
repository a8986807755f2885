/*
 * Names the ledger's flows and currencies as text and works out the balance that a player's
 * recorded grants and costs should lead to.
 */
#include "Ledger.h"

namespace economy {

const char* flowName(Flow flow) {
    switch (flow) {
        case Flow::RoundWin:
            return "round_win";
        case Flow::LevelUp:
            return "level_up";
        case Flow::Chest:
            return "chest";
        case Flow::CollectBonus:
            return "collect_bonus";
        case Flow::DailyBonus:
            return "daily_bonus";
        case Flow::BonusPool:
            return "bonus_pool";
        case Flow::CollectionReward:
            return "collection_reward";
        case Flow::Cards:
            return "cards";
        case Flow::BuyTime:
            return "buy_time";
        case Flow::CollectionItem:
            return "collection_item";
        case Flow::PowerupPlaced:
            return "powerup_placed";
    }
    // Reached only by a value outside the enumeration; the switch has no default, so compilers can
    // warn about an unhandled flow.
    return "?";
}

const char* currencyName(Currency currency) {
    switch (currency) {
        case Currency::Coins:
            return "coins";
        case Currency::Credits:
            return "credits";
        case Currency::Xp:
            return "xp";
        case Currency::Powerups:
            return "powerups";
    }
    return "?";
}

int64_t Ledger::expectedEnd(Currency currency) const {
    int64_t total = start[static_cast<int>(currency)];
    for (int f = 0; f < kFlows; ++f) {
        const int64_t amount = flows[static_cast<int>(currency)][static_cast<std::size_t>(f)];
        // Costs are recorded as positive amounts and get their sign here: a start of 500, a grant
        // of 120 and a cost of 80 give 540. isCost goes by enum position, so a new grant must be
        // declared before Cards.
        total += isCost(static_cast<Flow>(f)) ? -amount : amount;
    }
    return total;
}

}  // namespace economy
