/*
 * Holds each record in an optional that is empty until something is saved. Every save assigns its
 * record at once and then calls committed(), so a scope delays only the commit count, not the
 * values a read sees. Reading an absent bonus time or bonus pool stores the default and counts as
 * a save; the other records give a default without storing it.
 */
#include "persist/MemorySaveStore.h"

#include "engine/services/Log.h"

// Replacing the whole object also resets the commit count and the scope depth. A scope still open
// at this point would find depth 0 at its end and get false.
void MemorySaveStore::clear() {
    *this = MemorySaveStore{};
}

bool MemorySaveStore::endSaveScope() {
    if (m_scopeDepth == 0) {
        engine::log("save store: a save scope ended that was never begun");
        return false;
    }
    // Three saves inside two nested scopes make one commit, counted when the outer one ends; a
    // scope without saves makes none.
    if (--m_scopeDepth == 0 && m_staged) {
        m_staged = false;
        ++m_commits;
    }
    return true;
}

void MemorySaveStore::committed() {
    if (m_scopeDepth > 0) {
        m_staged = true;
    } else {
        ++m_commits;
    }
}

bool MemorySaveStore::isFirstRun() {
    const bool firstRun = m_firstRun;
    m_firstRun = false;
    return firstRun;
}

void MemorySaveStore::saveCommBase(const ProfileInfo& profile) {
    m_profile = profile;
    committed();
}

ProfileInfo MemorySaveStore::getCommBase() {
    return m_profile.value_or(ProfileInfo{});
}

void MemorySaveStore::saveCommPowerups(const PowerupsInfo& powerups) {
    m_powerups = powerups;
    committed();
}

PowerupsInfo MemorySaveStore::getCommPowerupsInfo() {
    return m_powerups.value_or(PowerupsInfo{});
}

void MemorySaveStore::saveCommCollections(const CollectionInfo& collections) {
    m_collections = collections;
    committed();
}

CollectionInfo MemorySaveStore::getCommCollectionInfo() {
    return m_collections.value_or(CollectionInfo{});
}

void MemorySaveStore::saveCommLastCollectBonusTime(int32_t t) {
    m_collectBonusTime = t;
    committed();
}

int32_t MemorySaveStore::storedTime(std::optional<int32_t>& time) {
    // An absent time reads as 0 and is saved so, as the encrypted store does.
    if (!time) {
        time = 0;
        committed();
    }
    return *time;
}

int32_t MemorySaveStore::getCommLastCollectBonusTime() {
    return storedTime(m_collectBonusTime);
}

void MemorySaveStore::saveCommLastDailyBonusTime(int32_t t) {
    m_dailyBonusTime = t;
    committed();
}

int32_t MemorySaveStore::getCommLastDailyBonusTime() {
    return storedTime(m_dailyBonusTime);
}

void MemorySaveStore::saveBonusPoolInfo(const BonusPoolInfo& pool) {
    // Assigning over the stored maps reuses their nodes: a daub's save allocates nothing.
    m_pool = pool;
    committed();
}

BonusPoolInfo MemorySaveStore::getBonusPoolInfo() {
    if (!m_pool) {
        // This fills m_pool, which makes the dereference below valid.
        saveBonusPoolInfo(BonusPoolInfo{});
    }
    return *m_pool;
}
