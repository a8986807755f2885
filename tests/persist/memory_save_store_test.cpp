/*
 * Plays one fixed series of player actions through DataSync and through MemorySaveStore, then
 * compares the records that a second DataCenterEx loads from each, along with the number of
 * commits. The memory store is also driven directly, to pin how nested scopes commit, how a stray
 * end is answered and what clear() resets.
 */
#include <gtest/gtest.h>

#include <memory>

#include "data/DataCenterEx.h"
#include "engine/core/Random.h"
#include "persist/DataSync.h"
#include "persist/MemorySaveStore.h"
#include "persist/support/TempSaveStore.h"

namespace {

// The same player actions through the encrypted store and through the memory one: the data centre
// must load the same records afterwards and each action must be one commit in both.
class MemorySaveStoreTest : public TempSaveStore {
protected:
    struct Outcome {
        ProfileInfo profile;
        PowerupsInfo powerups;
        CollectionInfo collections;
        BonusPoolInfo pool;
        int32_t collectTime = 0;
        int32_t dailyTime = 0;
        uint64_t commits = 0;
    };

    static Outcome play(SaveStore& store) {
        // Both runs start from the same seed, so whatever the actions draw from the shared
        // generator cannot make the two outcomes differ.
        engine::Rand48::shared().seed(11);
        Outcome outcome;
        {
            DataCenterEx center(&store);
            // Commits made while the data centre loads are left out: only those after this point
            // count as commits of the actions.
            const uint64_t loaded = store.flushCount();
            center.addCoins(250);
            center.subCredit(3);
            center.addXP(40);
            center.addNormalPowerup(4);
            center.setCollectionClaimed(2, 7);
            center.setBonusPoolClaimedCount(3, 1);
            center.addBonusPoolBonus(3, 5);
            center.setLastDailyBonusTime(123456);
            center.setLastBonusCollectTime(654321);
            outcome.commits = store.flushCount() - loaded;
        }
        // The first centre is already destroyed here, so its values can only arrive through the
        // store.
        DataCenterEx reloaded(&store);  // a new launch over the same save
        outcome.profile = reloaded.m_profile;
        outcome.powerups = reloaded.m_powerups;
        outcome.collections = reloaded.m_collections;
        outcome.pool = reloaded.m_bonus_pool;
        outcome.collectTime = reloaded.getLastBonusCollectTime();
        outcome.dailyTime = reloaded.getLastDailyBonusTime();
        return outcome;
    }
};

TEST_F(MemorySaveStoreTest, KeepsWhatTheEncryptedStoreKeepsWithTheSameCommits) {
    DataSync sealed("356938035643809");
    MemorySaveStore memory;
    const Outcome a = play(sealed);
    const Outcome b = play(memory);
    EXPECT_EQ(a.profile, b.profile);
    EXPECT_EQ(a.powerups, b.powerups);
    EXPECT_EQ(a.collections, b.collections);
    EXPECT_EQ(a.pool, b.pool);
    // The action added 5, so the stage's pool is expected to have stood at 1000 before it.
    EXPECT_EQ(b.pool.m_bonus.at(3), 1005);
    EXPECT_EQ(a.collectTime, b.collectTime);
    EXPECT_EQ(b.dailyTime, 123456);
    EXPECT_EQ(a.commits, b.commits);
    EXPECT_EQ(b.commits, 9u) << "one commit per action (four powerups in one)";
}

TEST_F(MemorySaveStoreTest, AScopeIsOneCommitAndClearIsAFreshInstall) {
    MemorySaveStore store;
    EXPECT_TRUE(store.isFirstRun());
    // Asking is what uses up the first run: the second call already answers false.
    EXPECT_FALSE(store.isFirstRun());
    {
        SaveStore::SaveScope outer(&store);
        store.saveCommLastDailyBonusTime(5);
        {
            SaveStore::SaveScope inner(&store);
            store.saveCommBase(ProfileInfo{10, 20, 30});
        }
        EXPECT_EQ(store.flushCount(), 0u) << "nothing commits before the outermost end";
        // A read inside the open scope already sees the uncommitted save; ProfileInfo{10, 20, 30}
        // is xp, coin, credit.
        EXPECT_EQ(store.getCommBase().m_coin, 20);
    }
    // Two different records were saved, one in each scope, yet the outermost end makes a single
    // commit.
    EXPECT_EQ(store.flushCount(), 1u);
    { SaveStore::SaveScope empty(&store); }
    EXPECT_EQ(store.flushCount(), 1u) << "a scope that saved nothing commits nothing";
    EXPECT_FALSE(store.endSaveScope()) << "an end without a begin is refused";

    store.clear();
    EXPECT_TRUE(store.isFirstRun());
    EXPECT_EQ(store.getCommBase(), ProfileInfo{});
    EXPECT_EQ(store.getCommLastDailyBonusTime(), 0);
    EXPECT_EQ(store.getBonusPoolInfo(), BonusPoolInfo{});
}

}  // namespace
