#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "data/Records.h"
#include "persist/SaveStore.h"

// The encrypted save store: each record is a short JSON text, zero-filled to one 256-byte block,
// AES-128-ECB encrypted under a key taken from the device identifier, Base64-encoded and kept in the
// engine's settings store, which is flushed after every write. Game thread only.
//
// One player action is one flush: inside a save scope saves only stage their values; the end of the
// outermost scope hands every staged key to the settings store and flushes once, so the whole action
// lands or none of it does. Outside a scope every save is durable when it returns.
class DataSync final : public SaveStore {
public:
    // The process's store, keyed by PlatformAPI::getKey() when first used.
    static DataSync* shareSync();

    // A store keyed by `deviceIdentifier` (for tests and tools; the game uses shareSync()).
    explicit DataSync(const std::string& deviceIdentifier);

    void beginSaveScope() override;
    // Ends the innermost scope; the outermost one's end flushes what was staged. Returns false when that
    // flush failed (the staged values then stay pending in the settings store for its next flush).
    bool endSaveScope() override;
    bool inSaveScope() const override { return m_scopeDepth > 0; }
    // Flushes this store has made.
    uint64_t flushCount() const override { return m_flushes; }

    // A store that holds any of the player's records ("k1" to "k9") but no "fist_run" (lost to damage)
    // is no first run; a stored "true" is one.
    bool isFirstRun() override;

    // Encrypts and stores `value` under `key` and flushes (inside a save scope: stages it). A text over 255
    // bytes cannot be stored whole, nor any text while the cipher cannot run: it is refused (one log line)
    // and the stored value is left as it was.
    // Returns false when the text was refused or the flush failed (a staged value's flush is the scope's
    // end).
    bool _saveString(const std::string& value, const std::string& key);
    // The stored text, or "" when it is absent or unusable.
    std::string _getString(const std::string& key);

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
    bool flushSettings(const std::string& what);
    // The sealed value of `key` as a read would see it now: staged in the open scope, else stored.
    std::string storedValue(const std::string& key) const;

    unsigned char m_key[16] = {};
    int m_scopeDepth = 0;
    // Sealed values saved inside the open scope, by key; read back by _getString until the flush.
    std::map<std::string, std::string> m_staged;
    uint64_t m_flushes = 0;
    // The bonus pool's four parts as last saved: a pool change rewrites only the parts that changed
    // (a daub grows the pot alone; the other three would be sealed again to the very same bytes).
    struct SavedPoolPart {
        bool known = false;
        std::map<int, int32_t> values;
        std::string text;
        std::string sealed;
    };
    SavedPoolPart m_savedPool[4];
};
