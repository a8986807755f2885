/*
 * Pins down when a save reaches the settings store and how many flushes it costs. Values are read
 * at three depths: through m_sync, which also sees what it has staged, through stored() for what
 * the settings store holds, and through a new DataSync after relaunch() for what survived on disk.
 * Scopes are opened either by the SaveScope guard or by a begin and end pair. Each test gets its
 * own fixture and expects the flush count to start at zero.
 */
#include <gtest/gtest.h>

#include <string>

#include "persist/DataSync.h"
#include "persist/SaveRecords.h"
#include "persist/support/TempSaveStore.h"
#include "persist/support/TestDevice.h"

namespace {

class SaveScopeTest : public TempSaveStore {
protected:
    DataSync m_sync{kIdentifier};
    // What a new launch reads from disk.
    std::string relaunchedText(const std::string& key) {
        // Relaunching first and reading through a new DataSync keeps values staged in m_sync from
        // answering. Later reads in the same test need no second relaunch.
        relaunch();
        return DataSync(kIdentifier)._getString(key);
    }
};

TEST_F(SaveScopeTest, OutsideAScopeEverySaveIsOneFlush) {
    ASSERT_TRUE(m_sync._saveString("{\"a\":1}", "k1"));
    ASSERT_TRUE(m_sync._saveString("{\"b\":2}", "k2"));
    EXPECT_EQ(m_sync.flushCount(), 2u);
    EXPECT_EQ(relaunchedText("k1"), "{\"a\":1}");
    EXPECT_EQ(DataSync(kIdentifier)._getString("k2"), "{\"b\":2}");
}

TEST_F(SaveScopeTest, InsideAScopeSavesAreStagedAndTheEndFlushesThemOnce) {
    m_sync._saveString("{\"old\":1}", "k1");
    // The save above ran outside a scope and has already flushed, so the scope's cost is measured
    // as a difference from here.
    const uint64_t before = m_sync.flushCount();
    const std::string storedBefore = stored("k1");
    {
        SaveStore::SaveScope scope(&m_sync);
        EXPECT_TRUE(m_sync.inSaveScope());
        EXPECT_TRUE(m_sync._saveString("{\"new\":1}", "k1"));
        EXPECT_TRUE(m_sync._saveString("{\"new\":2}", "k2"));
        EXPECT_TRUE(m_sync._saveString("{\"new\":3}", "k1"));  // the last value of a key wins
        // Nothing has reached the settings store yet; this store reads its own staged values.
        EXPECT_EQ(stored("k1"), storedBefore);
        EXPECT_EQ(stored("k2"), "");
        EXPECT_EQ(m_sync._getString("k1"), "{\"new\":3}");
        EXPECT_EQ(m_sync.flushCount(), before);
    }
    EXPECT_FALSE(m_sync.inSaveScope());
    // Three saves over two keys add one flush.
    EXPECT_EQ(m_sync.flushCount(), before + 1);
    EXPECT_EQ(relaunchedText("k1"), "{\"new\":3}");
    EXPECT_EQ(DataSync(kIdentifier)._getString("k2"), "{\"new\":2}");
}

TEST_F(SaveScopeTest, NestedScopesFlushOnceAtTheOutermostEnd) {
    // The outer scope is opened by hand so that the result of ending it can be checked. When the
    // inner guard closes, one scope is still open and k1 stays staged.
    m_sync.beginSaveScope();
    {
        SaveStore::SaveScope inner(&m_sync);
        m_sync._saveString("{\"a\":1}", "k1");
    }
    EXPECT_EQ(m_sync.flushCount(), 0u);
    EXPECT_EQ(stored("k1"), "");
    // Saved after the inner scope closed, yet still staged: it shares the single flush with k1.
    m_sync._saveString("{\"b\":1}", "k2");
    EXPECT_TRUE(m_sync.endSaveScope());
    EXPECT_EQ(m_sync.flushCount(), 1u);
    EXPECT_EQ(relaunchedText("k1"), "{\"a\":1}");
}

TEST_F(SaveScopeTest, AScopeWithNothingStagedDoesNotFlushAndAnUnbegunEndIsRefused) {
    { SaveStore::SaveScope scope(&m_sync); }
    EXPECT_EQ(m_sync.flushCount(), 0u);
    // With no scope open, the end returns false and logs one line.
    EXPECT_FALSE(m_sync.endSaveScope());
    EXPECT_EQ(logLinesContaining("a save scope ended that was never begun"), 1);
    // The refused end did not leave the store believing a scope is open.
    m_sync._saveString("{\"a\":1}", "k1");
    EXPECT_EQ(m_sync.flushCount(), 1u);
}

TEST_F(SaveScopeTest, ARefusedTextInAScopeKeepsItsOldValueAndTheRestLands) {
    m_sync._saveString("{\"kept\":1}", "k3");
    {
        SaveStore::SaveScope scope(&m_sync);
        // The refusal shows in the save's own return value while the scope is still open, and it
        // does not cancel the scope for other keys.
        EXPECT_FALSE(m_sync._saveString(std::string(300, 'x'), "k3"));
        EXPECT_TRUE(m_sync._saveString("{\"a\":1}", "k1"));
    }
    EXPECT_EQ(relaunchedText("k3"), "{\"kept\":1}");
    EXPECT_EQ(DataSync(kIdentifier)._getString("k1"), "{\"a\":1}");
}

TEST_F(SaveScopeTest, ABonusPoolSaveWritesItsFourKeysInOneFlush) {
    BonusPoolInfo pool;
    pool.m_bonus[3] = 4321;
    m_sync.saveBonusPoolInfo(pool);
    // The test opens no scope itself, so the grouping into one flush happens inside
    // saveBonusPoolInfo.
    EXPECT_EQ(m_sync.flushCount(), 1u);
    relaunch();
    // at() throws if the entry did not come back, so a missing value cannot pass as a default.
    EXPECT_EQ(DataSync(kIdentifier).getBonusPoolInfo().m_bonus.at(3), 4321);
}

}  // namespace
