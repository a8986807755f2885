/*
 * Keeps the player's records as encrypted text in the settings store. A save turns a record into
 * text through SaveRecords and seals it with a key derived from the device identifier; the result
 * goes to the settings with a flush, or into m_staged while a save scope is open. Scopes nest, and
 * the outermost end writes everything staged and flushes once. Loads look in m_staged first, then
 * in the settings, and fall back to default values when a text is absent or unusable; the bonus
 * times and the bonus pool also write those defaults back.
 */
#include "persist/DataSync.h"

#include <cstring>

#include "app/PlatformAPI.h"
#include "engine/services/Log.h"
#include "engine/services/Settings.h"
#include "persist/SaveCipher.h"
#include "persist/SaveRecords.h"

namespace {

// These strings are the names under which existing installs hold their data, so the spelling must
// stay: under another name a stored value would not be found.
constexpr const char* kFirstRunKey = "fist_run";
constexpr const char* kProfileKey = "k1";
constexpr const char* kPowerupsKey = "k2";
constexpr const char* kCollectionsKey = "k3";
constexpr const char* kCollectBonusTimeKey = "k4";
constexpr const char* kDailyBonusTimeKey = "k5";
constexpr const char* kPoolLastTimeKey = "k6";
constexpr const char* kPoolClaimedKey = "k7";
constexpr const char* kPoolBonusKey = "k8";
constexpr const char* kPoolBonusCountKey = "k9";

constexpr const char* kCollectBonusMember = "collect_bonus_time";
constexpr const char* kDailyBonusMember = "collect_daily_bonus_time";

// "fist_run" is written before any record, so a stored record means the game has run before.
bool hasPlayerRecord(const engine::Settings& settings) {
    // Checks presence only and opens nothing. A new record key belongs in this list too, or a
    // player holding just that record would count as new once the flag is lost.
    for (const char* key :
         {kProfileKey, kPowerupsKey, kCollectionsKey, kCollectBonusTimeKey, kDailyBonusTimeKey,
          kPoolLastTimeKey, kPoolClaimedKey, kPoolBonusKey, kPoolBonusCountKey}) {
        if (settings.contains(key)) {
            return true;
        }
    }
    return false;
}

void logUnreadable(const char* key) {
    engine::log("save store: %s is not a JSON object; read as empty", key);
}

// An absent or unusable text gives the default record.
template <class Record>
Record readRecord(DataSync& sync, const char* key, std::optional<Record> (*parse)(const std::string&)) {
    const std::string text = sync._getString(key);
    if (text.empty()) {
        // No log line here: an absent record is normal, and _getString has already reported one
        // that would not open.
        return Record{};
    }
    std::optional<Record> record = parse(text);
    if (!record) {
        logUnreadable(key);
        // The stored text is left as it is, so it stays until the next save of this record.
        return Record{};
    }
    return *record;
}

}  // namespace

DataSync* DataSync::shareSync() {
    // Created once, keyed by this device; lives to the end of the process.
    static DataSync* sync = new DataSync(PlatformAPI::getKey());
    return sync;
}

DataSync::DataSync(const std::string& deviceIdentifier) {
    const SaveCipher::Key key = SaveCipher::keyFromIdentifier(deviceIdentifier);
    std::memcpy(m_key, key.data(), key.size());
}

// Answering uses up the first run: the flag is stored as false before the return, so a second call
// gives false and the caller must hold on to a true result.
bool DataSync::isFirstRun() {
    engine::Settings& settings = engine::Settings::shared();
    bool firstRun = settings.getBool(kFirstRunKey, true);
    if (!firstRun) {
        return false;
    }
    // getBool gives true both for a stored true and for a missing flag, so the raw text is read to
    // tell the two apart.
    if (settings.getString(kFirstRunKey, "") != "true" && hasPlayerRecord(settings)) {
        // The flag's record was lost (damage to the settings files) but the player's records are there:
        // this is no first run, and the first-run defaults must not be written over them. (A stored
        // "true" is a first run asked for on purpose.)
        engine::log("save store: %s is missing but saved records are there; keeping them", kFirstRunKey);
        firstRun = false;
    }
    settings.setBool(kFirstRunKey, false);
    settings.flush();
    return firstRun;
}

// Inside a save scope, true means only that the value was sealed and staged; whether it reached
// the disk is known when endSaveScope flushes. Outside a scope the result includes the flush.
bool DataSync::_saveString(const std::string& value, const std::string& key) {
    SaveCipher::Key cipherKey;
    std::memcpy(cipherKey.data(), m_key, cipherKey.size());
    const std::optional<std::string> sealed = SaveCipher::seal(cipherKey, value);
    if (!sealed) {
        // A cut text would be a corrupt record, and an unsealed one garbage; keeping the previous value
        // loses only this change.
        if (value.size() > SaveCipher::kMaxTextSize) {
            engine::log(
                "save store: %s not saved, its text is %zu bytes (at most %zu fit); the previous value is "
                "kept",
                key.c_str(), value.size(), SaveCipher::kMaxTextSize);
        } else {
            engine::log("save store: %s not saved, the cipher cannot run; the previous value is kept",
                        key.c_str());
        }
        return false;
    }
    if (m_scopeDepth > 0) {
        // Saving the same key again within the scope replaces the staged value, so only the last
        // one is written.
        m_staged[key] = *sealed;
        return true;
    }
    engine::Settings::shared().setString(key, *sealed);
    return flushSettings("after writing " + key);
}

void DataSync::beginSaveScope() {
    ++m_scopeDepth;
}

bool DataSync::endSaveScope() {
    if (m_scopeDepth == 0) {
        engine::log("save store: a save scope ended that was never begun");
        return false;
    }
    // The depth drops in this test. With two scopes open, the first end takes it from 2 to 1 and
    // leaves the values staged; the second reaches 0 and writes them. An empty stage costs no
    // flush.
    if (--m_scopeDepth > 0 || m_staged.empty()) {
        return true;
    }
    engine::Settings& settings = engine::Settings::shared();
    std::string keys;
    for (const auto& [key, value] : m_staged) {
        settings.setString(key, value);
        keys += keys.empty() ? key : " " + key;
    }
    // The values are in the settings by now, so the stage is emptied whether or not the flush
    // succeeds.
    m_staged.clear();
    return flushSettings("for " + keys);
}

bool DataSync::flushSettings(const std::string& what) {
    ++m_flushes;
    if (!engine::Settings::shared().flush()) {
        engine::log("save store: flush failed %s", what.c_str());
        return false;
    }
    return true;
}

// Returns the sealed text, not the readable one. Staged values win, so a read within an open scope
// sees what was just saved there.
std::string DataSync::storedValue(const std::string& key) const {
    const auto staged = m_staged.find(key);
    return staged != m_staged.end() ? staged->second : engine::Settings::shared().getString(key, "");
}

// An empty result can mean an absent record, one that did not open, or a stored empty text;
// callers can't tell which.
std::string DataSync::_getString(const std::string& key) {
    const std::string stored = storedValue(key);
    if (stored.empty()) {
        return "";
    }
    SaveCipher::Key cipherKey;
    std::memcpy(cipherKey.data(), m_key, cipherKey.size());
    const std::optional<std::string> text = SaveCipher::open(cipherKey, stored);
    if (!text) {
        engine::log("save store: %s is not one encrypted block, or the cipher cannot run; read as empty",
                    key.c_str());
        return "";
    }
    return *text;
}

void DataSync::saveCommBase(const ProfileInfo& profile) {
    const std::string text = SaveRecords::profileText(profile);
    engine::log("output;%s", text.c_str());
    _saveString(text, kProfileKey);
}

ProfileInfo DataSync::getCommBase() {
    return readRecord<ProfileInfo>(*this, kProfileKey, SaveRecords::profileFromText);
}

void DataSync::saveCommPowerups(const PowerupsInfo& powerups) {
    _saveString(SaveRecords::powerupsText(powerups), kPowerupsKey);
}

PowerupsInfo DataSync::getCommPowerupsInfo() {
    return readRecord<PowerupsInfo>(*this, kPowerupsKey, SaveRecords::powerupsFromText);
}

void DataSync::saveCommCollections(const CollectionInfo& collections) {
    _saveString(SaveRecords::collectionsText(collections), kCollectionsKey);
}

CollectionInfo DataSync::getCommCollectionInfo() {
    return readRecord<CollectionInfo>(*this, kCollectionsKey, SaveRecords::collectionsFromText);
}

void DataSync::saveCommLastCollectBonusTime(int32_t t) {
    _saveString(SaveRecords::timeText(kCollectBonusMember, t), kCollectBonusTimeKey);
}

void DataSync::saveCommLastDailyBonusTime(int32_t t) {
    _saveString(SaveRecords::timeText(kDailyBonusMember, t), kDailyBonusTimeKey);
}

int32_t DataSync::getCommLastCollectBonusTime() {
    const std::string text = _getString(kCollectBonusTimeKey);
    const std::optional<int32_t> t =
        SaveRecords::timeFromText(kCollectBonusTimeKey, kCollectBonusMember, text);
    if (!t) {
        if (!text.empty()) {
            logUnreadable(kCollectBonusTimeKey);
        }
        // Storing 0 gives the next call a readable record. It also means that this getter can
        // write and, outside a save scope, flush.
        saveCommLastCollectBonusTime(0);
        return 0;
    }
    return *t;
}

int32_t DataSync::getCommLastDailyBonusTime() {
    const std::string text = _getString(kDailyBonusTimeKey);
    const std::optional<int32_t> t = SaveRecords::timeFromText(kDailyBonusTimeKey, kDailyBonusMember, text);
    if (!t) {
        if (!text.empty()) {
            logUnreadable(kDailyBonusTimeKey);
        }
        saveCommLastDailyBonusTime(0);
        return 0;
    }
    return *t;
}

void DataSync::saveBonusPoolInfo(const BonusPoolInfo& pool) {
    SaveScope scope(this);  // the pool's four keys land together
    struct Part {
        const char* key;
        const char* word;
        const std::map<int, int32_t>& values;
    };
    // The position in this list picks the slot in m_savedPool, which needs room for each entry.
    // The list in getBonusPoolInfo has its own order and doesn't use the slots.
    const Part parts[] = {
        {kPoolLastTimeKey, "bpt", pool.m_last_time},
        {kPoolClaimedKey, "bpc", pool.m_claimed_count},
        {kPoolBonusKey, "bpb", pool.m_bonus},
        {kPoolBonusCountKey, "bpbc", pool.m_bonus_count},
    };
    for (std::size_t i = 0; i < std::size(parts); ++i) {
        const Part& part = parts[i];
        SavedPoolPart& saved = m_savedPool[i];
        // The cipher has no salt: an unchanged part, still stored as it was sealed, would only be
        // written again as the same bytes.
        if (saved.known && saved.values == part.values && storedValue(part.key) == saved.sealed) {
            continue;
        }
        std::string text = SaveRecords::stageMapText(part.word, part.values);
        if (saved.known && saved.text == text && storedValue(part.key) == saved.sealed) {
            saved.values = part.values;  // the same text from differently built maps
            continue;
        }
        // After a failed seal the part counts as unknown, so the next call tries it again even
        // with equal values.
        saved.known = _saveString(text, part.key);
        if (saved.known) {
            saved.values = part.values;
            saved.text = std::move(text);
            saved.sealed = storedValue(part.key);
        }
    }
}

// Stops at the first part that is absent or unreadable and saves the pool as it stands. If "bpt"
// fails, the claimed counts already read are kept, while the last times, bonuses and bonus counts
// are stored with the values of a new BonusPoolInfo. The order of the list therefore decides what
// is kept.
BonusPoolInfo DataSync::getBonusPoolInfo() {
    BonusPoolInfo pool;
    struct Part {
        const char* key;
        const char* word;
        std::map<int, int32_t> BonusPoolInfo::*values;
    };
    const Part parts[] = {
        {kPoolClaimedKey, "bpc", &BonusPoolInfo::m_claimed_count},
        {kPoolLastTimeKey, "bpt", &BonusPoolInfo::m_last_time},
        {kPoolBonusKey, "bpb", &BonusPoolInfo::m_bonus},
        {kPoolBonusCountKey, "bpbc", &BonusPoolInfo::m_bonus_count},
    };
    for (const Part& part : parts) {
        const std::string text = _getString(part.key);
        bool usable = !text.empty();
        if (usable) {
            // Parse into a scratch map so that an unreadable text leaves this part as it was.
            std::map<int, int32_t> values = pool.*part.values;
            usable = SaveRecords::stageMapFromText(part.key, part.word, text, values);
            if (usable) {
                pool.*part.values = std::move(values);
            } else {
                logUnreadable(part.key);
            }
        }
        if (!usable) {
            saveBonusPoolInfo(pool);
            return pool;
        }
    }
    return pool;
}
