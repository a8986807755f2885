// Feeds arbitrary bytes to the save store's readers: as a stored value (Base64, block, decryption,
// and a launch of the data center over it), as a decrypted text (the JSON record readers), and
// straight to the text readers. Nothing may crash, and whatever a reader accepts must survive a
// write and a read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "data/DataCenterEx.h"
#include "engine/services/Log.h"
#include "engine/services/Settings.h"
#include "persist/DataSync.h"
#include "persist/SaveCipher.h"
#include "persist/SaveRecords.h"

namespace {

const char* const kKeys[] = {"k1", "k2", "k3", "k4", "k5", "k6", "k7", "k8", "k9"};
const std::string kIdentifier = "356938035643809";

DataSync& saveStore() {
    static DataSync* store = new DataSync(kIdentifier);
    return *store;
}

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void readEverything() {
    DataSync& s = saveStore();
    const ProfileInfo profile = s.getCommBase();
    const PowerupsInfo powerups = s.getCommPowerupsInfo();
    const CollectionInfo collections = s.getCommCollectionInfo();
    s.getCommLastCollectBonusTime();
    s.getCommLastDailyBonusTime();
    const BonusPoolInfo pool = s.getBonusPoolInfo();

    // What was read must round-trip exactly (when it fits one block).
    s.saveCommBase(profile);
    check(s.getCommBase() == profile);
    if (SaveRecords::powerupsText(powerups).size() <= SaveCipher::kMaxTextSize) {
        s.saveCommPowerups(powerups);
        check(s.getCommPowerupsInfo() == powerups);
    }
    s.saveCommCollections(collections);
    const CollectionInfo back = s.getCommCollectionInfo();
    for (const auto& [stage, flags] : collections.m_collection_flags) {
        check(back.m_collection_flags.at(stage) == flags);
    }
    s.saveBonusPoolInfo(pool);
    check(s.getBonusPoolInfo() == pool);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogSink([](const std::string&) {});
    // No folder: the store stays in memory, so each run is fast and leaves nothing behind.
    engine::Settings::shared().open("");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const uint8_t mode = data[0];
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    engine::Settings& settings = engine::Settings::shared();
    const char* key = kKeys[(mode >> 2) % 9];

    switch (mode & 3) {
        case 0:  // a stored value under one key
            for (const char* k : kKeys) {
                settings.setString(k, "");
            }
            settings.setString(key, input);
            check(saveStore()._getString(key).size() <= SaveCipher::kBlockSize);
            if (mode & 0x80) {
                // A later launch over the damaged value loads what the readers give.
                settings.setBool("fist_run", false);
                DataCenterEx center(&saveStore());
                check(center.m_profile == saveStore().getCommBase());
                check(center.m_powerups == saveStore().getCommPowerupsInfo());
                check(center.m_collections == saveStore().getCommCollectionInfo());
                check(center.m_bonus_pool == saveStore().getBonusPoolInfo());
            }
            readEverything();
            break;
        case 1:  // a decrypted text under one key
            for (const char* k : kKeys) {
                settings.setString(k, "");
            }
            // The store has no folder, so the flush reports failure; the value is set all the same.
            // A text too long for the block is refused and the key stays empty.
            saveStore()._saveString(input.substr(0, input.find('\0')), key);
            readEverything();
            break;
        case 2: {  // the text readers alone
            SaveRecords::profileFromText(input);
            SaveRecords::powerupsFromText(input);
            SaveRecords::collectionsFromText(input);
            SaveRecords::timeFromText("k4", "collect_bonus_time", input);
            std::map<int, int32_t> values;
            SaveRecords::stageMapFromText("k8", "bpb", input, values);
            check(values.size() <= 12);
            break;
        }
        default: {  // Base64 and the block alone
            const SaveCipher::Key cipherKey = SaveCipher::keyFromIdentifier(kIdentifier);
            const std::optional<std::string> text = SaveCipher::open(cipherKey, input);
            if (text) {
                const std::optional<std::string> sealed = SaveCipher::seal(cipherKey, *text);
                if (text->size() > SaveCipher::kMaxTextSize) {
                    // A block without a zero byte reads as all 256 bytes, which cannot be stored back.
                    check(text->size() == SaveCipher::kBlockSize && !sealed);
                } else {
                    check(sealed && sealed->size() == SaveCipher::kEncodedSize);
                    check(SaveCipher::open(cipherKey, *sealed) == text);
                }
            }
            break;
        }
    }
    return 0;
}
