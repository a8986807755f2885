/*
 * Prepares a player's starting state and plays the lobby part of the simulation, changing the data
 * centre through the game's own actions and recording the returned amounts in the trace. A visit
 * clears expired pools, takes the due bonuses and then shops, so fresh winnings can already be
 * spent. BonusPoolKeeper works during a round instead: it gathers pot winnings as diamonds arrive
 * and hands them to the trace when settle is called.
 */
#include "Lobby.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "data/DataCenterEx.h"
#include "data/PlayerActions.h"
#include "data/RewardKey.h"
#include "engine/core/Random.h"
#include "engine/services/Clock.h"
#include "engine/services/Settings.h"
#include "lobby/BonusTime.h"
#include "lobby/DialyBonusLayer.h"
#include "lobby/SelectLevelSceneLayer.h"
#include "persist/MemorySaveStore.h"

namespace economy {
namespace {

constexpr int kPoolDiamonds = 5;

}  // namespace

// The order matters: the store and the static times are reset before readUserData, so that nothing
// of the previous player is loaded. The network time comes from the engine clock, which the caller
// must have set beforehand. Seeding comes last, so the draws that follow start from the seed
// whatever loading did to the generator.
void freshInstall(DataCenterEx& center, MemorySaveStore* save, long seed) {
    if (save != nullptr) {
        save->clear();
    } else {
        engine::Settings::shared().close();
    }
    DataCenterEx::currentNetworkTime = 0;
    DataCenterEx::currentOpenTime = 0;
    center.m_bonus_pool = BonusPoolInfo{};
    center.m_current_stage = 0;
    center.m_current_inner_level = 0;
    center.readUserData();
    DataCenterEx::setNetworkTime(static_cast<int32_t>(engine::clock().seconds()));
    engine::Rand48::shared().seed(seed);
}

void Lobby::visit(const Policy& policy) {
    expirePools();
    takeCollectBonus();
    takeDailyBonus();
    shopCollections(policy);
}

void Lobby::expirePools() {
    const int32_t now = DataCenterEx::currentServerTime();
    for (int s = 1; s <= kStages; ++s) {
        const BonusTime::PoolBadge badge = BonusTime::poolBadge(m_center.getBonusPoolClaimedCount(s),
                                                                m_center.getBonusPoolLastTime(s), now, false);
        // Pools in any other badge state keep their diamonds.
        if (badge.show == BonusTime::PoolBadge::Show::Expired) {
            m_center.resetBonusPool(s);
            ++m_trace.poolsExpired;
        }
    }
}

void Lobby::takeCollectBonus() {
    // One reading of the time serves both the readiness check and the booking, so the two can't
    // disagree.
    const int32_t now = DataCenterEx::currentServerTime();
    if (!BonusTime::collectBonus(m_center.getLastBonusCollectTime(), now).ready) {
        return;
    }
    const int credits = PlayerActions::collectBonus(m_center, SelectLevelSceneLayer::displayedLevel(), now);
    m_trace.ledger.add(Currency::Credits, Flow::CollectBonus, credits);
}

void Lobby::takeDailyBonus() {
    const int32_t now = DataCenterEx::currentServerTime();
    if (!DialyBonusLayer::isBonusDue(m_center, now)) {
        return;
    }
    const std::vector<std::string> chests = m_center.randDaliyBonus();
    // A set, because the matching prize is among the chests more than once but must count as one
    // dealt key per game, as the odds for dealt keys assume.
    std::set<std::string> dealt(chests.begin(), chests.end());
    for (const std::string& key : dealt) {
        ++m_trace.dailyDealt[key];
    }
    ++m_trace.dailyGames;
    // The player opens the chests left to right; the first prize seen twice is won.
    std::set<std::string> seen;
    std::string won;
    for (const std::string& key : chests) {
        // insert reports false for a key already present, so chests A, B, B, A give B: its pair is
        // complete first.
        if (!seen.insert(key).second) {
            won = key;
            break;
        }
    }
    ++m_trace.dailyWon[won];

    const RewardKey prize = PlayerActions::bookDailyPrize(m_center, won, now);
    if (prize.kind == "CREDIT") {
        m_trace.ledger.add(Currency::Credits, Flow::DailyBonus, prize.amount);
    } else if (prize.kind == "COIN") {
        m_trace.ledger.add(Currency::Coins, Flow::DailyBonus, prize.amount);
    } else if (prize.kind == "POWERUP" || prize.kind == "POWERUPELITE") {
        m_trace.ledger.add(Currency::Powerups, Flow::DailyBonus, prize.amount);
    }
}

void Lobby::shopCollections(const Policy& policy) {
    for (int s = 1; s <= kStages; ++s) {
        if (!SelectLevelSceneLayer::isStageUnlocked(s, m_center.getXpCount())) {
            // Stops at the first locked stage, which relies on stages unlocking in ascending
            // order.
            break;
        }
        if (m_center.getCollectionRewardStatus(s) == 1) {
            continue;  // its reward is paid, so all ten are owned: nothing left to buy or claim
        }
        int owned = 0;
        for (const auto& [id, item] : m_center.getCollection(s)) {
            // The player keeps a reserve of coins; the book sells what is for sale.
            if (item.m_claimed ||
                (m_center.getCoinsCount() - item.m_price >= policy.collectionReserve &&
                 PlayerActions::buyCollectionItem(m_center, s, id) == PlayerActions::ItemPurchase::Bought)) {
                owned += 1;
                // Separates items just bought from those already owned, so only purchases are
                // charged. It needs the m_claimed value from before the purchase.
                if (!item.m_claimed) {
                    m_trace.ledger.add(Currency::Coins, Flow::CollectionItem, item.m_price);
                    ++m_trace.itemsBought;
                }
            }
        }
        // The book pays a stage's reward once all ten are owned (bought or found in rounds).
        if (owned == 10) {
            // An empty result means nothing was paid, so nothing is recorded.
            if (const std::optional<int64_t> reward = PlayerActions::claimCollectionReward(m_center, s)) {
                m_trace.ledger.add(Currency::Credits, Flow::CollectionReward, *reward);
            }
        }
    }
}

void BonusPoolKeeper::onClaimedDiamoind(engine::Vec2, int n) {
    // The diamond is stored before any payout, so the pot is paid on a pool that already includes
    // it. m_now is fixed at construction, giving all diamonds of a round the same time.
    PlayerActions::claimPoolDiamond(m_center, m_stage, n, m_now);
    if (n >= kPoolDiamonds) {
        m_won += PlayerActions::payOutFullPool(m_center, m_stage);
        ++m_pools;
    }
}

void BonusPoolKeeper::settle(PlayerTrace& trace) {
    trace.ledger.add(Currency::Coins, Flow::BonusPool, m_won);
    trace.poolsWon += m_pools;
    // Zeroing the totals keeps a second call from recording the same winnings again.
    m_won = 0;
    m_pools = 0;
}

}  // namespace economy
