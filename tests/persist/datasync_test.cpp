/*
 * Exercises the save layer from both ends: values written through DataSync are checked as raw
 * stored strings and as decrypted text, and strings planted in the store are read back through the
 * getters. A stored record is JSON text, zero-filled to one 256-byte block, encrypted with a key
 * derived from the device identifier and written as Base64. The tests share the process-wide
 * settings store, which the fixture's helpers read, fill and reopen. Several getters also write
 * defaults back, so the order of reads and checks matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/DesktopPlatformHost.h"
#include "app/PlatformAPI.h"
#include "data/DataCenterEx.h"
#include "persist/Base64.h"
#include "persist/DataSync.h"
#include "persist/SaveCipher.h"
#include "persist/SaveRecords.h"
#include "persist/support/TempSaveStore.h"
#include "persist/support/TestDevice.h"

namespace {

// `plainTextOf` opens a record with a key derived here from `kIdentifier`, not through `m_sync`,
// so a fault in DataSync's own reading cannot hide what was really stored.
class DataSyncTest : public TempSaveStore {
protected:
    DataSync m_sync{kIdentifier};

    std::string plainTextOf(const std::string& key) {
        // A record that cannot be opened becomes a text that matches no expected JSON, so the
        // comparison fails with a readable message instead of an exception.
        return SaveCipher::open(SaveCipher::keyFromIdentifier(kIdentifier), stored(key))
            .value_or("<unusable>");
    }
    // Stores `text` as another device would have encrypted it.
    void storeForeign(const std::string& key, const std::string& text) {
        store(key, *SaveCipher::seal(SaveCipher::keyFromIdentifier("000000000000000"), text));
    }
};

// The text of a per-stage record in which stages 1 to 12 all hold `value`; `word` is the name the
// record's text is built with.
std::string stageMap(const char* word, int value) {
    std::map<int, int32_t> values;
    for (int s = 1; s <= 12; ++s) {
        values[s] = value;
    }
    return SaveRecords::stageMapText(word, values);
}

// Constructing the data centre is enough to store the new player's records. "k5" is the exception:
// it stays absent until something saves or reads the daily bonus time.
TEST_F(DataSyncTest, FreshInstallStoresTheFirstRunTexts) {
    DataCenterEx center(&m_sync);
    EXPECT_FALSE(m_sync.isFirstRun());  // the center's load consumed the first run

    const std::pair<const char*, std::string> expected[] = {
        {"k1", R"({"xp":0,"coin":800,"credit":20})"},
        {"k2", R"({"powerup_xp":1,"powerup_coin":1,"powerup_credit":1,"powerup_timer":1,"powerup_payout2":1,)"
               R"("powerup_chest":1,"powerup_free1":1,"powerup_free2":2,"powerup_free3":4,"powerup_free4":4,)"
               R"("powerup_instantwin":4})"},
        {"k3", stageMap("collection", 0)},
        {"k4", R"({"collect_bonus_time":0})"},
        {"k6", stageMap("bpt", 0)},
        {"k7", stageMap("bpc", 0)},
        {"k8", stageMap("bpb", 1000)},
        {"k9", stageMap("bpbc", 0)},
    };
    for (const auto& [key, text] : expected) {
        // A 256-byte block is 85 groups of three bytes and one byte over, so Base64 gives 86
        // groups of four characters, 344 in all, and the last group ends in two padding signs.
        EXPECT_EQ(stored(key).size(), 344u) << key;
        EXPECT_EQ(stored(key).substr(342), "==") << key;
        EXPECT_EQ(plainTextOf(key), text) << key;
    }
    EXPECT_FALSE(engine::Settings::shared().contains("k5"));
    ASSERT_TRUE(engine::Settings::shared().contains("fist_run"));
    EXPECT_FALSE(engine::Settings::shared().getBool("fist_run", true));
    EXPECT_EQ(logLinesContaining(R"(output;{"xp":0,"coin":800,"credit":20})"), 1);
}

// Asking is not a pure query: the first call also stores the flag as false, which is why the
// second call and the one after the relaunch answer differently.
TEST_F(DataSyncTest, FirstRunIsReportedOnceAndSurvivesARelaunch) {
    EXPECT_TRUE(m_sync.isFirstRun());
    EXPECT_FALSE(m_sync.isFirstRun());
    relaunch();
    EXPECT_FALSE(m_sync.isFirstRun());
}

// "fist_run" is written before any record, so a lost flag next to a stored record is damage, not a new
// player: the flag is written back as false and the records are kept.
TEST_F(DataSyncTest, ALostFirstRunFlagNextToAnyRecordIsNoFirstRun) {
    engine::Settings& settings = engine::Settings::shared();
    // Closes the store before deleting its folder, then opens it on the empty one, so each round
    // starts with neither the flag nor a record left by the round before.
    auto startEmpty = [&] {
        settings.close();
        std::filesystem::remove_all(m_folder);
        ASSERT_TRUE(settings.open(m_folder));
    };
    // One profile text serves under all nine keys, because only the presence of a record decides
    // here, not whether its content suits the key.
    const std::string sealed =
        *SaveCipher::seal(SaveCipher::keyFromIdentifier(kIdentifier), R"({"xp":913,"coin":4,"credit":5})");
    for (int k = 1; k <= 9; ++k) {
        const std::string key = "k" + std::to_string(k);
        SCOPED_TRACE(key);
        startEmpty();
        store(key, sealed);
        ASSERT_FALSE(settings.contains("fist_run"));
        EXPECT_FALSE(m_sync.isFirstRun());
        EXPECT_FALSE(settings.getBool("fist_run", true));
        relaunch();
        EXPECT_FALSE(m_sync.isFirstRun());
        EXPECT_EQ(stored(key), sealed);
    }
    // A flag that reads as no bool at all counts as absent: the record decides.
    startEmpty();
    store("fist_run", "garbage");
    store("k2", sealed);
    EXPECT_FALSE(m_sync.isFirstRun());

    // The data centre keeps the stored profile instead of writing the new player's over it.
    startEmpty();
    store("k1", sealed);
    DataCenterEx center(&m_sync);
    EXPECT_EQ(center.getXpCount(), 913);
    EXPECT_EQ(center.getCoinsCount(), 4);
    EXPECT_EQ(center.getCreditCount(), 5);
    relaunch();
    EXPECT_EQ(stored("k1"), sealed);
}

// Decrypts with an independent tool, so a mistake made alike in sealing and opening would still
// show. It needs the openssl program on the path. The credit of 5000000000 does not fit in 32 bits
// and would come out changed if it were narrowed on the way.
TEST_F(DataSyncTest, TheOpensslCommandLineDecryptsAStoredProfile) {
    ProfileInfo profile{12, 34, 5000000000LL};
    m_sync.saveCommBase(profile);

    const std::vector<unsigned char> cipher = Base64::quelParseData(stored("k1"));
    ASSERT_EQ(cipher.size(), 256u);
    const std::filesystem::path in = std::filesystem::path(m_folder) / "k1.bin";
    const std::filesystem::path out = std::filesystem::path(m_folder) / "k1.txt";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the command reads it.
    std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(cipher.data()), 256);

    std::string hexKey;
    const SaveCipher::Key key = SaveCipher::keyFromIdentifier(kIdentifier);
    for (unsigned char byte : key) {
        // Room for two hex digits and the terminating zero; the fixed width keeps a leading zero,
        // so byte 10 gives "0a" and the key keeps its full length.
        char two[3];
        std::snprintf(two, sizeof two, "%02x", byte);
        hexKey += two;
    }
    // Padding is switched off because the block is filled with zeros, not with the padding openssl
    // would otherwise expect and strip; 256 is a multiple of the 16-byte AES block, so no bytes
    // are left over.
    const std::string command = "openssl enc -d -aes-128-ecb -nopad -K " + hexKey + " -in '" + in.string() +
                                "' -out '" + out.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    std::stringstream plain;
    plain << std::ifstream(out, std::ios::binary).rdbuf();
    const std::string block = plain.str();
    ASSERT_EQ(block.size(), 256u);
    EXPECT_EQ(block.substr(0, block.find('\0')), R"({"xp":12,"coin":34,"credit":5000000000})");
    EXPECT_EQ(block.find_first_not_of('\0', block.find('\0')), std::string::npos);  // zero fill to the end
}

TEST_F(DataSyncTest, EveryRecordRoundTrips) {
    // The values catch narrowing and lost signs: 4294967296 is 2 to the power 32 and would turn
    // into 0 in 32 bits.
    const ProfileInfo profile{9'000'000'000LL, 4'294'967'296LL, -7};
    PowerupsInfo powerups;
    powerups.powerup_xp = 5'000'000'000LL;
    powerups.powerup_coin = 2;
    powerups.powerup_credit = 3;
    powerups.powerup_chest = 4;
    powerups.powerup_payout2 = 5;
    powerups.powerup_free1 = 6;
    powerups.powerup_free2 = 7;
    powerups.powerup_free3 = 8;
    powerups.powerup_free4 = 9;
    powerups.powerup_instantwin = -1;
    powerups.powerup_timer = 11;
    CollectionInfo collections;
    BonusPoolInfo pool;
    for (int s = 1; s <= 12; ++s) {
        // Odd stages get 4094, which is bits 1 to 11 set, and even stages get 6, bits 1 and 2, so
        // neighbouring stages cannot be swapped unnoticed.
        collections.m_collection_flags[s] = s % 2 ? 4094 : 2 + 4;
        pool.m_last_time[s] = -1'000'000 * s;
        pool.m_claimed_count[s] = s % 5;
        pool.m_bonus[s] = 1000 + 37 * s;
        pool.m_bonus_count[s] = s;
    }
    // Replaces the loop's -12000000 for stage 12 with the lowest 32-bit value.
    pool.m_last_time[12] = INT32_MIN;

    m_sync.saveCommBase(profile);
    m_sync.saveCommPowerups(powerups);
    m_sync.saveCommCollections(collections);
    m_sync.saveCommLastCollectBonusTime(-123);
    m_sync.saveCommLastDailyBonusTime(INT32_MAX);
    m_sync.saveBonusPoolInfo(pool);
    relaunch();

    // A second DataSync with the same identifier does the reading, so nothing held in `m_sync` can
    // supply the answers.
    DataSync reader(kIdentifier);
    EXPECT_EQ(reader.getCommBase(), profile);
    EXPECT_EQ(reader.getCommPowerupsInfo(), powerups);
    EXPECT_EQ(reader.getCommCollectionInfo(), collections);
    EXPECT_EQ(reader.getCommLastCollectBonusTime(), -123);
    EXPECT_EQ(reader.getCommLastDailyBonusTime(), INT32_MAX);
    EXPECT_EQ(reader.getBonusPoolInfo(), pool);
}

// The profile, powerups and collections getters come first and must leave the log empty. The two
// time getters follow because they have a side effect: reading an absent time stores a zero record
// under its key.
TEST_F(DataSyncTest, AbsentKeysReadAsEmpty) {
    EXPECT_EQ(m_sync.getCommBase(), ProfileInfo{});
    EXPECT_EQ(m_sync.getCommPowerupsInfo(), PowerupsInfo{});
    EXPECT_TRUE(m_sync.getCommCollectionInfo().m_collection_flags.empty());
    EXPECT_EQ(logLines().size(), 0u);  // absence is normal, not worth a line

    EXPECT_EQ(m_sync.getCommLastCollectBonusTime(), 0);
    EXPECT_EQ(plainTextOf("k4"), R"({"collect_bonus_time":0})");
    EXPECT_EQ(m_sync.getCommLastDailyBonusTime(), 0);
    EXPECT_EQ(plainTextOf("k5"), R"({"collect_daily_bonus_time":0})");
}

TEST_F(DataSyncTest, APoolReadStopsAtTheFirstMissingKeyAndWritesAllFourBack) {
    BonusPoolInfo saved;
    for (int s = 1; s <= 12; ++s) {
        saved.m_claimed_count[s] = s;
        saved.m_last_time[s] = 99;
        saved.m_bonus[s] = 5;
    }
    m_sync.saveBonusPoolInfo(saved);
    engine::Settings::shared().setString("k6", "");  // k6 lost; k8 still holds 5 coins a stage
    engine::Settings::shared().flush();

    // The claimed counts in k7 survive although k6 is lost, so k7 is read before k6; the bonuses
    // in k8 come after it and are not reached. Writing the partial result back then replaces the
    // stored 5 of each stage with the default 1000.
    const BonusPoolInfo read = m_sync.getBonusPoolInfo();
    BonusPoolInfo expected;
    expected.m_claimed_count = saved.m_claimed_count;
    EXPECT_EQ(read, expected);
    EXPECT_EQ(plainTextOf("k6"), stageMap("bpt", 0));
    EXPECT_EQ(plainTextOf("k7"), SaveRecords::stageMapText("bpc", saved.m_claimed_count));
    EXPECT_EQ(plainTextOf("k8"), stageMap("bpb", 1000));
    EXPECT_EQ(plainTextOf("k9"), stageMap("bpbc", 0));
}

// The limit is the 256-byte block less one byte for the terminating zero. A refused save returns
// false, logs one line and leaves the earlier value untouched.
TEST_F(DataSyncTest, TextsUpTo255BytesAreStoredWholeLongerOnesAreRefused) {
    const std::string longest(255, 'a');
    EXPECT_TRUE(m_sync._saveString(longest, "k1"));
    EXPECT_EQ(m_sync._getString("k1"), longest);
    const std::string before = stored("k1");

    clearLog();
    EXPECT_FALSE(m_sync._saveString(std::string(256, 'b'), "k1"));
    EXPECT_EQ(stored("k1"), before);
    EXPECT_EQ(logLinesContaining("k1 not saved"), 1);

    // The only record that can grow that long: powerup counts with many digits. The previous
    // counts stay stored rather than a cut text.
    PowerupsInfo modest;
    modest.powerup_timer = 3;
    m_sync.saveCommPowerups(modest);
    PowerupsInfo huge;
    huge.powerup_xp = huge.powerup_coin = huge.powerup_credit = huge.powerup_timer = INT64_MAX;
    // With one digit in each count the text takes 203 bytes; four counts of 19 digits add 18 bytes
    // each, which makes 275.
    ASSERT_GT(SaveRecords::powerupsText(huge).size(), 255u);
    m_sync.saveCommPowerups(huge);
    EXPECT_EQ(m_sync.getCommPowerupsInfo(), modest);
}

struct BadValue {
    const char* name;
    std::string value;
};

// The first three values fail before any text is recovered: 300 characters decode to only 225
// bytes, and 346 are two more than a sealed record has. The last two decrypt properly and fail as
// JSON, the array because a record must be an object.
TEST_F(DataSyncTest, UnusableStoredValuesReadAsEmptyWithOneLogLine) {
    const std::string good = *SaveCipher::seal(SaveCipher::keyFromIdentifier(kIdentifier), R"({"xp":1})");
    const BadValue cases[] = {
        {"not base64", "%%%%"},
        {"short", good.substr(0, 300)},
        {"too long", good.substr(0, 342) + "AAAA"},
        {"not JSON", *SaveCipher::seal(SaveCipher::keyFromIdentifier(kIdentifier), "xp=1")},
        {"a JSON array", *SaveCipher::seal(SaveCipher::keyFromIdentifier(kIdentifier), "[1]")},
    };
    for (const BadValue& c : cases) {
        for (const char* key : {"k1", "k2", "k3", "k4", "k5", "k7"}) {
            store(key, c.value);
        }
        // Cleared after the planting, so that the count below covers the reads alone.
        clearLog();
        EXPECT_EQ(m_sync.getCommBase(), ProfileInfo{}) << c.name;
        EXPECT_EQ(m_sync.getCommPowerupsInfo(), PowerupsInfo{}) << c.name;
        EXPECT_TRUE(m_sync.getCommCollectionInfo().m_collection_flags.empty()) << c.name;
        EXPECT_EQ(m_sync.getCommLastCollectBonusTime(), 0) << c.name;
        EXPECT_EQ(m_sync.getCommLastDailyBonusTime(), 0) << c.name;
        EXPECT_EQ(m_sync.getBonusPoolInfo(), BonusPoolInfo{}) << c.name;
        // One line for each planted key. The pool adds just one, for k7, because its read stops
        // there and does not look at the other three pool keys.
        EXPECT_EQ(logLines().size(), 6u) << c.name;
        // The time and pool readers rewrote usable defaults.
        EXPECT_EQ(plainTextOf("k4"), R"({"collect_bonus_time":0})") << c.name;
        EXPECT_EQ(plainTextOf("k7"), stageMap("bpc", 0)) << c.name;
    }
}

TEST_F(DataSyncTest, AFullBlockWithoutAZeroIsReadWhole) {
    // 256 bytes with no terminating zero: the whole block is the text. Trailing spaces are still JSON.
    std::string text = R"({"xp":5,"coin":6,"credit":7})";
    text.resize(SaveCipher::kBlockSize, ' ');
    SaveCipher::Block plain;
    std::copy(text.begin(), text.end(), plain.begin());
    SaveCipher::Block cipher{};
    ASSERT_TRUE(SaveCipher::encryptBlock(SaveCipher::keyFromIdentifier(kIdentifier), plain, cipher));
    // Encrypted and stored by hand, since `_saveString` refuses a text of 256 bytes.
    store("k1", Base64::quelSaveData(cipher.data(), cipher.size()));

    EXPECT_EQ(m_sync._getString("k1"), text);
    EXPECT_EQ(m_sync.getCommBase(), (ProfileInfo{5, 6, 7}));
    // Saved back, the same record fits with its zero byte.
    m_sync.saveCommBase(m_sync.getCommBase());
    EXPECT_EQ(plainTextOf("k1"), R"({"xp":5,"coin":6,"credit":7})");
}

// The record is well formed and differs from a readable one only in its key, so the getter must
// fall back to an empty profile.
TEST_F(DataSyncTest, AnotherDevicesValuesAreUnreadable) {
    storeForeign("k1", R"({"xp":1,"coin":2,"credit":3})");
    EXPECT_EQ(m_sync.getCommBase(), ProfileInfo{});
}

// The host has to be set before `shareSync` is called, as that is where the identifier comes from.
// The same instance is returned after the host is gone.
TEST_F(DataSyncTest, TheSharedStoreIsKeyedByThePlatformIdentifierWhichIsNeverLogged) {
    DesktopPlatformHost host;
    host.setDeviceIdentifier("A1B2C3D4E5F6G7H8-extra");
    PlatformAPI::setHost(&host);
    DataSync* shared = DataSync::shareSync();
    PlatformAPI::setHost(nullptr);
    ASSERT_EQ(shared, DataSync::shareSync());

    shared->saveCommBase(ProfileInfo{1, 2, 3});
    // The key made from the first 16 characters opens the record, so the "-extra" ending of the
    // identifier plays no part in it.
    EXPECT_EQ(SaveCipher::open(SaveCipher::keyFromIdentifier("A1B2C3D4E5F6G7H8"), stored("k1")),
              R"({"xp":1,"coin":2,"credit":3})");
    for (const std::string& line : logLines()) {
        EXPECT_EQ(line.find("A1B2C3D4"), std::string::npos) << line;
    }
}

}  // namespace
