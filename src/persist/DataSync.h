#pragma once

#include <cstdint>
#include <string>

#include "data/Records.h"

// The encrypted save store: each record is a short JSON text, zero-filled to one 256-byte block,
// AES-128-ECB encrypted under a key taken from the device identifier, Base64-encoded and kept in the
// engine's settings store, which is flushed after every write. Game thread only.
class DataSync {
public:
    // The process's store, keyed by PlatformAPI::getKey() when first used.
    static DataSync* shareSync();

    // A store keyed by `deviceIdentifier` (for tests and tools; the game uses shareSync()).
    explicit DataSync(const std::string& deviceIdentifier);

    // True once in the life of an installation: the first call clears the flag. A store that holds any
    // of the player's records ("k1" to "k9") but no "fist_run" (lost to damage) is no first run; a
    // stored "true" is one.
    bool isFirstRun();

    // Encrypts and stores `value` under `key` and flushes. A text over 255 bytes cannot be stored
    // whole: it is refused (one log line) and the stored value is left as it was. Returns false when
    // the text was refused or the flush failed.
    bool _saveString(const std::string& value, const std::string& key);
    // The stored text, or "" when it is absent or unusable.
    std::string _getString(const std::string& key);

    void saveCommBase(ProfileInfo profile);
    ProfileInfo getCommBase();
    void saveCommPowerups(PowerupsInfo powerups);
    PowerupsInfo getCommPowerupsInfo();
    void saveCommCollections(CollectionInfo collections);
    CollectionInfo getCommCollectionInfo();
    void saveCommLastCollectBonusTime(int32_t t);
    int32_t getCommLastCollectBonusTime();
    void saveCommLastDailyBonusTime(int32_t t);
    int32_t getCommLastDailyBonusTime();
    void saveBonusPoolInfo(BonusPoolInfo pool);
    BonusPoolInfo getBonusPoolInfo();

private:
    unsigned char m_key[16] = {};
};
