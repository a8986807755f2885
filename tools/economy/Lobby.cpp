#include "Lobby.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "data/DataCenterEx.h"
#include "data/RewardKey.h"
#include "engine/core/Random.h"
#include "engine/services/Clock.h"
#include "engine/services/Settings.h"
#include "lobby/BonusTime.h"
#include "persist/MemorySaveStore.h"

namespace economy {
namespace {

constexpr int32_t kDailyBonusSeconds = 24 * 3600;
constexpr int kPoolDiamonds = 5;

int displayedLevel(const DataCenterEx& center) {
    return center.getLevel(center.getXpCount()) + 1;
}

bool unlocked(const DataCenterEx& center, int stageId) {
    return displayedLevel(center) >= center.m_stages.at(stageId).m_min_xp_level;
}

}  // namespace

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
        if (badge.show == BonusTime::PoolBadge::Show::Expired) {
            m_center.resetBonusPool(s);
            ++m_trace.poolsExpired;
        }
    }
}

void Lobby::takeCollectBonus() {
    const int32_t now = DataCenterEx::currentServerTime();
    if (!BonusTime::collectBonus(m_center.getLastBonusCollectTime(), now).ready) {
        return;
    }
    SaveStore::SaveScope scope(m_center.m_sync);
    m_center.setLastBonusCollectTime(now);
    const int credits = m_center.getCreditForBounes(displayedLevel(m_center));
    m_center.addCredit(credits);
    m_trace.ledger.add(Currency::Credits, Flow::CollectBonus, credits);
}

void Lobby::takeDailyBonus() {
    const int32_t now = DataCenterEx::currentServerTime();
    const int32_t last = m_center.getLastDailyBonusTime();
    if (last == 0) {
        m_center.setLastDailyBonusTime(now);
        return;
    }
    if (now - last < kDailyBonusSeconds) {
        return;
    }
    const std::vector<std::string> chests = m_center.randDaliyBonus();
    std::set<std::string> dealt(chests.begin(), chests.end());
    for (const std::string& key : dealt) {
        ++m_trace.dailyDealt[key];
    }
    ++m_trace.dailyGames;
    // The player opens the chests left to right; the first prize seen twice is won.
    std::set<std::string> seen;
    std::string won;
    for (const std::string& key : chests) {
        if (!seen.insert(key).second) {
            won = key;
            break;
        }
    }
    ++m_trace.dailyWon[won];

    SaveStore::SaveScope scope(m_center.m_sync);
    const RewardKey prize = RewardKey::parse(won);
    if (prize.kind == "CREDIT") {
        m_center.addCredit(prize.amount);
        m_trace.ledger.add(Currency::Credits, Flow::DailyBonus, prize.amount);
    } else if (prize.kind == "COIN") {
        m_center.addCoins(prize.amount);
        m_trace.ledger.add(Currency::Coins, Flow::DailyBonus, prize.amount);
    } else if (prize.kind == "POWERUP") {
        m_center.addNormalPowerup(prize.amount);
        m_trace.ledger.add(Currency::Powerups, Flow::DailyBonus, prize.amount);
    } else if (prize.kind == "POWERUPELITE") {
        m_center.addElitePowerup(prize.amount);
        m_trace.ledger.add(Currency::Powerups, Flow::DailyBonus, prize.amount);
    }
    m_center.setLastDailyBonusTime(now);
}

void Lobby::shopCollections(const Policy& policy) {
    for (int s = 1; s <= kStages; ++s) {
        if (!unlocked(m_center, s)) {
            break;
        }
        int owned = 0;
        for (const auto& [id, item] : m_center.getCollection(s)) {
            if (item.m_claimed) {
                ++owned;
                continue;
            }
            if (item.m_price >= 0 && m_center.getCoinsCount() - item.m_price >= policy.collectionReserve) {
                SaveStore::SaveScope scope(m_center.m_sync);
                m_center.subCoins(item.m_price);
                m_center.setCollectionClaimedStatus(s, id, true);
                m_trace.ledger.add(Currency::Coins, Flow::CollectionItem, item.m_price);
                ++m_trace.itemsBought;
                ++owned;
            }
        }
        if (owned == 10 && m_center.getCollectionRewardStatus(s) == 0) {
            SaveStore::SaveScope scope(m_center.m_sync);
            m_center.setCollectionRewardClaimed(s);
            const int32_t reward = m_center.m_collection_rewards.at(s);
            m_center.addCredit(reward);
            m_trace.ledger.add(Currency::Credits, Flow::CollectionReward, reward);
        }
    }
}

void BonusPoolKeeper::onClaimedDiamoind(engine::Vec2, int n) {
    SaveStore::SaveScope scope(m_center.m_sync);
    if (n == 1) {
        m_center.setBonusPoolLastTime(m_stage, m_now);
    }
    m_center.setBonusPoolClaimedCount(m_stage, n);
    if (n >= kPoolDiamonds) {
        const int64_t pot = m_center.getBonusPoolBonus(m_stage);
        m_center.addCoins(pot);
        m_center.resetBonusPool(m_stage);
        m_won += pot;
        ++m_pools;
    }
}

void BonusPoolKeeper::settle(PlayerTrace& trace) {
    trace.ledger.add(Currency::Coins, Flow::BonusPool, m_won);
    trace.poolsWon += m_pools;
    m_won = 0;
    m_pools = 0;
}

}  // namespace economy
