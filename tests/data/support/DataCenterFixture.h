#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "data/DataCenterEx.h"
#include "engine/core/Random.h"
#include "persist/DataSync.h"
#include "persist/support/TempSaveStore.h"

// Replaces the shared generator's values for its lifetime (cycling through `values`).
class ScriptedRandom {
public:
    explicit ScriptedRandom(std::vector<long> values) : m_values(std::move(values)) {
        engine::Rand48::shared().setOverride([this] { return m_values[m_next++ % m_values.size()]; });
    }
    ~ScriptedRandom() { engine::Rand48::shared().setOverride(nullptr); }
    ScriptedRandom(const ScriptedRandom&) = delete;
    ScriptedRandom& operator=(const ScriptedRandom&) = delete;

    std::size_t drawn() const { return m_next; }

private:
    std::vector<long> m_values;
    std::size_t m_next = 0;
};

// A data center over a fresh save store, as on a new installation.
class DataCenterFixture : public TempSaveStore {
protected:
    static constexpr const char* kIdentifier = "356938035643809";

    void SetUp() override {
        TempSaveStore::SetUp();
        DataCenterEx::currentNetworkTime = 0;
        DataCenterEx::currentOpenTime = 0;
        m_center = std::make_unique<DataCenterEx>(&m_sync);
        clearLog();
    }

    // A new launch over the same files: a new store and a new center that loads them.
    void relaunchCenter() {
        m_center.reset();
        relaunch();
        m_sync2 = std::make_unique<DataSync>(kIdentifier);
        m_center = std::make_unique<DataCenterEx>(m_sync2.get());
    }

    // What a fresh reader gets from the store right now.
    static ProfileInfo storedProfile() { return DataSync(kIdentifier).getCommBase(); }
    static PowerupsInfo storedPowerups() { return DataSync(kIdentifier).getCommPowerupsInfo(); }

    static void forget(const char* key) {
        engine::Settings::shared().setString(key, "");
        engine::Settings::shared().flush();
    }

    // The flushes `action` makes of the first launch's store.
    uint64_t flushesOf(const std::function<void()>& action) {
        const uint64_t before = m_sync.flushCount();
        action();
        return m_sync.flushCount() - before;
    }

    DataSync m_sync{kIdentifier};
    std::unique_ptr<DataSync> m_sync2;
    std::unique_ptr<DataCenterEx> m_center;
};

// Values 0..n-1, so a percentage roll visits every r once.
inline std::vector<long> everyValueBelow(long n) {
    std::vector<long> values;
    for (long r = 0; r < n; ++r) {
        values.push_back(r);
    }
    return values;
}
