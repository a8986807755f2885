/*
 * Puts the process-wide data center into a known state before each test, writing the same profile,
 * powerups and collections to memory and to a fresh save store so that the two agree. Tests change
 * the wallet through center(), follow the writes through sync(), and read back what was saved
 * through the stored helpers, which build a new DataSync on each call instead of trusting memory.
 */
#pragma once

#include <gtest/gtest.h>

#include "app/PlatformAPI.h"
#include "data/DataCenterEx.h"
#include "engine/backend/headless/HeadlessHarness.h"
#include "persist/DataSync.h"
#include "persist/support/TempSaveStore.h"

// The process's data center (the one the screens use) over a fresh save store, with a known wallet,
// and a headless stage to show screens on.
class SharedWalletFixture : public TempSaveStore {
protected:
    void SetUp() override {
        TempSaveStore::SetUp();
        DataCenterEx::currentNetworkTime = 0;
        DataCenterEx::currentOpenTime = 0;
        PlatformAPI::setPaymentObserver(nullptr);
        DataCenterEx& c = center();
        c.m_current_stage = 1;
        // The scope lives until the method returns, so it spans all three saves below.
        SaveStore::SaveScope scope(c.m_sync);
        c.m_profile = ProfileInfo{0, 800, 20};
        c.m_powerups = PowerupsInfo{};
        c.m_powerups.powerup_timer = 5;
        c.m_collections = CollectionInfo{};
        // Stages 1 to 12 get an explicit zero, so a test can look up a stage with at() even if
        // nothing was collected there.
        for (int stage = 1; stage <= 12; ++stage) {
            c.m_collections.m_collection_flags[stage] = 0;
        }
        c.m_sync->saveCommBase(c.m_profile);
        c.m_sync->saveCommPowerups(c.m_powerups);
        c.m_sync->saveCommCollections(c.m_collections);
    }

    void TearDown() override {
        PlatformAPI::setPaymentObserver(nullptr);
        TempSaveStore::TearDown();
    }

    static DataCenterEx& center() { return *DataCenterEx::sharedCenter(); }
    static SaveStore& sync() { return *center().m_sync; }
    // What the next launch would read.
    static ProfileInfo storedProfile() { return DataSync(PlatformAPI::getKey()).getCommBase(); }
    static PowerupsInfo storedPowerups() { return DataSync(PlatformAPI::getKey()).getCommPowerupsInfo(); }
    static CollectionInfo storedCollections() {
        return DataSync(PlatformAPI::getKey()).getCommCollectionInfo();
    }

    engine::HeadlessHarness m_harness;
};
