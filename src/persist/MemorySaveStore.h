#pragma once

#include <optional>

#include "persist/SaveStore.h"

// The player's records kept as they are, in memory: nothing is encrypted or written. For simulations of
// many players (a fresh install each) that must not touch the data folder; the game uses DataSync.
// A read gives what the last save stored, or the record a fresh install starts from.
class MemorySaveStore final : public SaveStore {
public:
    // Back to a fresh install: no records, and the next isFirstRun() is true.
    void clear();

    void beginSaveScope() override { ++m_scopeDepth; }
    bool endSaveScope() override;
    bool inSaveScope() const override { return m_scopeDepth > 0; }
    uint64_t flushCount() const override { return m_commits; }

    bool isFirstRun() override;

    void saveCommBase(const ProfileInfo& profile) override;
    ProfileInfo getCommBase() override;
    void saveCommPowerups(const PowerupsInfo& powerups) override;
    PowerupsInfo getCommPowerupsInfo() override;
    void saveCommCollections(const CollectionInfo& collections) override;
    CollectionInfo getCommCollectionInfo() override;
    void saveCommLastCollectBonusTime(int32_t t) override;
    int32_t getCommLastCollectBonusTime() override;
    void saveCommLastDailyBonusTime(int32_t t) override;
    int32_t getCommLastDailyBonusTime() override;
    void saveBonusPoolInfo(const BonusPoolInfo& pool) override;
    BonusPoolInfo getBonusPoolInfo() override;

private:
    // A save outside a scope is a commit of its own; inside one, the scope's end is.
    void committed();
    // A bonus time as read: an absent one is 0, saved.
    int32_t storedTime(std::optional<int32_t>& time);

    bool m_firstRun = true;
    int m_scopeDepth = 0;
    bool m_staged = false;
    uint64_t m_commits = 0;
    std::optional<ProfileInfo> m_profile;
    std::optional<PowerupsInfo> m_powerups;
    std::optional<CollectionInfo> m_collections;
    std::optional<int32_t> m_collectBonusTime;
    std::optional<int32_t> m_dailyBonusTime;
    std::optional<BonusPoolInfo> m_pool;
};
