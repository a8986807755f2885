#pragma once

#include <cstdint>

#include "data/Records.h"

// Where the data centre keeps the player's records: the game's encrypted store in the data folder
// (DataSync), or a MemorySaveStore for simulations that must write nothing. Game thread only.
//
// One player action is one durable write: inside a save scope (SaveScope, or beginSaveScope/endSaveScope,
// which nest) saves are staged, and the end of the outermost scope commits them together. Outside a
// scope every save is committed before it returns.
class SaveStore {
public:
    // Stages the saves of its lifetime and commits them once at its end.
    class SaveScope {
    public:
        explicit SaveScope(SaveStore* store) : m_store(store) { m_store->beginSaveScope(); }
        ~SaveScope() { m_store->endSaveScope(); }
        SaveScope(const SaveScope&) = delete;
        SaveScope& operator=(const SaveScope&) = delete;

    private:
        SaveStore* m_store;
    };

    virtual ~SaveStore() = default;

    virtual void beginSaveScope() = 0;
    // Ends the innermost scope; the outermost one's end commits what was staged. Returns false when
    // that commit failed.
    virtual bool endSaveScope() = 0;
    virtual bool inSaveScope() const = 0;
    // Commits made so far (tests and benchmarks count them).
    virtual uint64_t flushCount() const = 0;

    // True once in the life of an installation: the first call clears the flag.
    virtual bool isFirstRun() = 0;

    virtual void saveCommBase(const ProfileInfo& profile) = 0;
    virtual ProfileInfo getCommBase() = 0;
    virtual void saveCommPowerups(const PowerupsInfo& powerups) = 0;
    virtual PowerupsInfo getCommPowerupsInfo() = 0;
    virtual void saveCommCollections(const CollectionInfo& collections) = 0;
    virtual CollectionInfo getCommCollectionInfo() = 0;
    virtual void saveCommLastCollectBonusTime(int32_t t) = 0;
    virtual int32_t getCommLastCollectBonusTime() = 0;
    virtual void saveCommLastDailyBonusTime(int32_t t) = 0;
    virtual int32_t getCommLastDailyBonusTime() = 0;
    virtual void saveBonusPoolInfo(const BonusPoolInfo& pool) = 0;
    virtual BonusPoolInfo getBonusPoolInfo() = 0;
};
