#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/services/Settings.h"
#include "engine/services/SettingsFormat.h"
#include "engine/services/SettingsStorage.h"
#include "support/LogCapture.h"
#include "support/SimulatedDisk.h"
#include "support/TempFolder.h"

namespace {

using engine::Settings;
using test_support::LogCapture;
using test_support::SimulatedDisk;
using test_support::TempFolder;

using State = std::map<std::string, std::string>;

engine::settings_format::ParsedFile parseJournal(const std::string& contents) {
    return engine::settings_format::parseFile(engine::settings_format::FileKind::Journal, contents);
}

const std::string kFolder = "/data";

// A value shaped like the game's saved records: 344 characters of Base64 text.
std::string base64Like(char seed) {
    std::string value;
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 342; ++i) {
        value += alphabet[static_cast<size_t>(seed + i * 7) % alphabet.size()];
    }
    return value + "==";
}

State gameLikeState(char seed) {
    State state;
    state["fist_run"] = base64Like(seed);
    for (int i = 1; i <= 9; ++i) {
        state["k" + std::to_string(i)] = base64Like(static_cast<char>(seed + i));
    }
    state["sound_on"] = "true";
    state["music_on"] = "false";
    return state;
}

void store(Settings& settings, const State& state) {
    for (const auto& [key, value] : state) {
        settings.setString(key, value);
    }
}

// Reads back every key either state names; a key neither state has must be absent.
State readKeys(const Settings& settings, const State& a, const State& b) {
    State read;
    auto collect = [&](const State& names) {
        for (const auto& [key, value] : names) {
            if (settings.contains(key)) {
                read[key] = settings.getString(key);
            }
        }
    };
    collect(a);
    collect(b);
    return read;
}

// One scenario of a flush that may be cut short: `before` flushed durably, then `change` flushed.
struct CrashRun {
    State before;
    State after;
    bool flushReturned = false;
    bool crashed = false;
    SimulatedDisk disk;
};

// Room for the first flush of every key and the flush under test, small enough to copy quickly in the
// thousands of simulated boots.
constexpr size_t kCrashTestJournal = 16 * 1024;

CrashRun runFlushWithCrash(int crashOffset, size_t journalLimit) {
    CrashRun run;
    run.before = gameLikeState('a');
    run.after = run.before;
    run.after["k3"] = base64Like('z');
    run.after["sound_on"] = "false";
    run.after["level_tips"] = "true";
    Settings settings(run.disk.storage());
    settings.setJournalLimit(kCrashTestJournal);
    EXPECT_TRUE(settings.open(kFolder));
    store(settings, run.before);
    // Into the journal: a compaction must then fold these records into its snapshot.
    EXPECT_TRUE(settings.flush());
    settings.setJournalLimit(journalLimit);
    run.disk.crashAtOperation(run.disk.operations() + crashOffset);
    settings.setString("k3", run.after["k3"]);
    settings.setBool("sound_on", false);
    settings.setBool("level_tips", true);
    run.flushReturned = settings.flush();
    run.crashed = run.disk.crashed();
    return run;
}

const SimulatedDisk::Survival kSurvivals[] = {
    {false, 0.0},
    {false, 0.5},
    {false, 1.0},
    {true, 0.0},
    {true, 0.5},
    {true, 1.0},
    // The end of a write landed without its start: garbage after zeros in the journal's free space.
    {false, 0.5, true},
    {true, 0.5, true},
};

// Crashes at every mutating call of one flush, reboots under every survival rule, and also crashes at
// every call of the recovery that follows: the store must come back as before or after, never between.
void checkEveryCrashPoint(size_t journalLimit, int calls) {
    int callsOfCleanFlush = -1;
    for (int offset = 0; callsOfCleanFlush < 0; ++offset) {
        CrashRun run = runFlushWithCrash(offset, journalLimit);
        if (!run.crashed) {
            callsOfCleanFlush = offset;
        }
        for (const auto& survival : kSurvivals) {
            SCOPED_TRACE("crash at call " + std::to_string(offset) + ", names survive " +
                         std::to_string(survival.unsyncedNames) + ", data share " +
                         std::to_string(survival.unsyncedDataShare));
            SimulatedDisk rebooted = run.disk.afterCrash(survival);
            for (int recoveryCrash = 0;; ++recoveryCrash) {
                SimulatedDisk disk = rebooted.afterCrash({});
                disk.crashAtOperation(recoveryCrash);
                std::optional<State> recovered;
                {
                    LogCapture quiet;
                    Settings settings(disk.storage());
                    settings.setJournalLimit(kCrashTestJournal);
                    settings.open(kFolder);
                    recovered = readKeys(settings, run.before, run.after);
                }
                ASSERT_TRUE(*recovered == run.before || *recovered == run.after);
                if (run.flushReturned) {
                    ASSERT_EQ(*recovered, run.after) << "a flush that returned true was lost";
                }
                for (const auto& secondSurvival : kSurvivals) {
                    SimulatedDisk secondBoot = disk.afterCrash(secondSurvival);
                    LogCapture quiet;
                    Settings again(secondBoot.storage());
                    again.setJournalLimit(kCrashTestJournal);
                    ASSERT_TRUE(again.open(kFolder));
                    ASSERT_EQ(readKeys(again, run.before, run.after), *recovered);
                    // The recovered store keeps working.
                    again.setString("after_recovery", "yes");
                    ASSERT_TRUE(again.flush());
                    Settings third(secondBoot.storage());
                    third.open(kFolder);
                    ASSERT_EQ(third.getString("after_recovery"), "yes");
                    ASSERT_EQ(readKeys(third, run.before, run.after), *recovered);
                }
                if (!disk.crashed()) {
                    break;
                }
            }
        }
    }
    EXPECT_EQ(callsOfCleanFlush, calls);
}

TEST(SettingsDurability, CrashAtEveryCallOfAJournalWrite) {
    // write + sync
    checkEveryCrashPoint(kCrashTestJournal, 2);
}

TEST(SettingsDurability, CrashAtEveryCallOfACompaction) {
    // A limit this small makes every flush rewrite the snapshot and start a new journal:
    // two times (open, write, sync, rename, folder sync) plus the reopening of the journal.
    checkEveryCrashPoint(1, 11);
}

TEST(SettingsDurability, FlushWritesOneRecordIntoFreeSpaceAndSyncsOnce) {
    SimulatedDisk disk;
    Settings settings(disk.storage());
    ASSERT_TRUE(settings.open(kFolder));
    store(settings, gameLikeState('a'));
    ASSERT_TRUE(settings.flush());
    int before = disk.operations();
    std::string journalBefore = disk.contents(kFolder + "/settings.journal");
    size_t endBefore = parseJournal(journalBefore).validSize;
    settings.setString("k5", base64Like('q'));
    ASSERT_TRUE(settings.flush());
    EXPECT_EQ(disk.operations() - before, 2);  // one write, one sync
    std::string journalAfter = disk.contents(kFolder + "/settings.journal");
    size_t endAfter = parseJournal(journalAfter).validSize;
    // Same size; the bytes before the new record untouched; only zeros after it.
    ASSERT_EQ(journalAfter.size(), journalBefore.size());
    EXPECT_EQ(journalAfter.compare(0, endBefore, journalBefore, 0, endBefore), 0);
    EXPECT_GT(endAfter, endBefore);
    EXPECT_LT(endAfter - endBefore, 400u);
    EXPECT_EQ(parseJournal(journalAfter).freeBytes, journalAfter.size() - endAfter);
    // Nothing changed: nothing written.
    settings.setString("k5", base64Like('q'));
    ASSERT_TRUE(settings.flush());
    EXPECT_EQ(disk.operations() - before, 2);
}

TEST(SettingsDurability, JournalGrowthTriggersCompaction) {
    SimulatedDisk disk;
    Settings settings(disk.storage());
    settings.setJournalLimit(4096);
    ASSERT_TRUE(settings.open(kFolder));
    for (int i = 0; i < 40; ++i) {
        settings.setString("k1", base64Like(static_cast<char>('a' + i)));
        ASSERT_TRUE(settings.flush());
        ASSERT_LE(disk.contents(kFolder + "/settings.journal").size(), 4096u);
    }
    Settings reopened(disk.storage());
    ASSERT_TRUE(reopened.open(kFolder));
    EXPECT_EQ(reopened.getString("k1"), base64Like(static_cast<char>('a' + 39)));
}

TEST(SettingsDurability, AFileThatCannotBeReadIsLeftUntouched) {
    struct Case {
        const char* file;
        const char* keyStillReadable;  // from the other file
    };
    for (const Case& c : {Case{"settings.snapshot", "journal_only"}, Case{"settings.journal", "k4"}}) {
        SCOPED_TRACE(c.file);
        SimulatedDisk disk;
        const State state = gameLikeState('r');
        {
            Settings settings(disk.storage());
            settings.setJournalLimit(1);  // everything into the snapshot
            ASSERT_TRUE(settings.open(kFolder));
            store(settings, state);
            ASSERT_TRUE(settings.flush());
            settings.setJournalLimit(0);
            // The header-only journal has no room: this flush compacts and makes a roomy journal.
            settings.setString("moved", "into the snapshot");
            ASSERT_TRUE(settings.flush());
            settings.setString("journal_only", "yes");
            ASSERT_TRUE(settings.flush());
        }
        const std::string snapshot = disk.contents(kFolder + "/settings.snapshot");
        const std::string journal = disk.contents(kFolder + "/settings.journal");
        const int operations = disk.operations();
        disk.setUnreadable(kFolder + "/" + c.file, true);
        {
            LogCapture log;
            Settings settings(disk.storage());
            EXPECT_FALSE(settings.open(kFolder));
            EXPECT_EQ(log.lines().size(), 1u);
            EXPECT_TRUE(settings.contains(c.keyStillReadable));
            settings.setString("k1", "changed in memory");
            EXPECT_FALSE(settings.flush());
        }
        EXPECT_EQ(disk.operations(), operations) << "nothing may be written";
        EXPECT_EQ(disk.contents(kFolder + "/settings.snapshot"), snapshot);
        EXPECT_EQ(disk.contents(kFolder + "/settings.journal"), journal);
        disk.setUnreadable(kFolder + "/" + c.file, false);
        Settings settings(disk.storage());
        ASSERT_TRUE(settings.open(kFolder));
        EXPECT_EQ(readKeys(settings, state, state), state);
        EXPECT_EQ(settings.getString("journal_only"), "yes");
    }
}

class SettingsOnDisk : public ::testing::Test {
protected:
    TempFolder folder;
    std::string journal() const { return folder.file("settings.journal"); }
};

TEST_F(SettingsOnDisk, RoundTripAcrossReopen) {
    State values = gameLikeState('m');
    values[""] = "empty key";
    values["binary"] = std::string("a\0b\xff\n", 5);
    values["empty value"] = "";
    values["big"] = std::string(6000, 'x');
    {
        Settings settings;
        ASSERT_TRUE(settings.open(folder.path() + "/nested/data"));
        store(settings, values);
        settings.setBool("game_tips", true);
        ASSERT_TRUE(settings.flush());
    }
    Settings settings;
    ASSERT_TRUE(settings.open(folder.path() + "/nested/data"));
    for (const auto& [key, value] : values) {
        EXPECT_EQ(settings.getString(key, "missing"), value) << key;
    }
    EXPECT_TRUE(settings.getBool("game_tips"));
    EXPECT_FALSE(settings.getBool("music_on", true));
    EXPECT_TRUE(settings.getBool("absent", true));
    EXPECT_FALSE(settings.contains("absent"));
    // A value that is no bool reads as the fallback.
    EXPECT_TRUE(settings.getBool("k1", true));
}

TEST_F(SettingsOnDisk, TornLastRecordAtEveryByteDropsOnlyThatWrite) {
    State before = gameLikeState('a');
    size_t goodEnd = 0;
    size_t fullEnd = 0;
    std::string full;
    std::string snapshot;
    {
        Settings settings;
        ASSERT_TRUE(settings.open(folder.path()));
        store(settings, before);
        ASSERT_TRUE(settings.flush());
        goodEnd = parseJournal(test_support::readWholeFile(journal())).validSize;
        settings.setString("k2", base64Like('t'));
        settings.setBool("music_on", true);
        ASSERT_TRUE(settings.flush());
        full = test_support::readWholeFile(journal());
        fullEnd = parseJournal(full).validSize;
        snapshot = test_support::readWholeFile(folder.file("settings.snapshot"));
    }
    ASSERT_GT(fullEnd, goodEnd);
    // The record is written over zeros, so the file keeps its size.
    EXPECT_EQ(std::filesystem::file_size(journal()), Settings::kDefaultJournalLimit);
    // A torn write leaves the record's start followed by the free space's zeros; a journal written past
    // its free space ends in the torn record.
    enum class Tear { IntoFreeSpace, AtTheEndOfTheFile };
    for (Tear tear : {Tear::IntoFreeSpace, Tear::AtTheEndOfTheFile}) {
        for (size_t cut = goodEnd; cut <= fullEnd; ++cut) {
            SCOPED_TRACE("journal torn at byte " + std::to_string(cut) +
                         (tear == Tear::IntoFreeSpace ? " into free space" : " at the end"));
            std::string torn = tear == Tear::IntoFreeSpace
                                   ? full.substr(0, cut) + std::string(full.size() - cut, '\0')
                                   : full.substr(0, cut);
            test_support::writeWholeFile(folder.file("settings.snapshot"), snapshot);
            test_support::writeWholeFile(journal(), torn);
            LogCapture log;
            Settings settings;
            ASSERT_TRUE(settings.open(folder.path()));
            bool complete = cut == fullEnd;
            EXPECT_EQ(settings.getString("k2"), complete ? base64Like('t') : before["k2"]);
            EXPECT_EQ(settings.getBool("music_on"), complete);
            EXPECT_EQ(settings.getString("k7"), before["k7"]);
            EXPECT_EQ(log.lines().size(), (cut == goodEnd || complete) ? 0u : 1u);
            // What comes after the torn tail must not be lost behind it.
            settings.setString("later", "kept");
            ASSERT_TRUE(settings.flush());
            settings.close();
            Settings reopened;
            ASSERT_TRUE(reopened.open(folder.path()));
            EXPECT_EQ(reopened.getString("later"), "kept");
            EXPECT_EQ(reopened.getString("k7"), before["k7"]);
            EXPECT_EQ(reopened.getString("k2"), complete ? base64Like('t') : before["k2"]);
        }
    }
}

TEST_F(SettingsOnDisk, AJournalWithoutFreeSpaceIsReadAndReplacedByTheNextFlush) {
    State before = gameLikeState('f');
    {
        Settings settings;
        ASSERT_TRUE(settings.open(folder.path()));
        store(settings, before);
        ASSERT_TRUE(settings.flush());
    }
    // Records up to the end of the file, as a journal that was only ever appended to looks.
    std::string full = test_support::readWholeFile(journal());
    test_support::writeWholeFile(journal(), full.substr(0, parseJournal(full).validSize));
    {
        LogCapture log;
        Settings settings;
        ASSERT_TRUE(settings.open(folder.path()));
        EXPECT_TRUE(log.lines().empty());
        EXPECT_EQ(readKeys(settings, before, before), before);
        settings.setString("k8", "new");
        ASSERT_TRUE(settings.flush());
    }
    // The flush did not grow the old file: it compacted into a journal with free space again.
    EXPECT_EQ(std::filesystem::file_size(journal()), Settings::kDefaultJournalLimit);
    Settings settings;
    ASSERT_TRUE(settings.open(folder.path()));
    EXPECT_EQ(settings.getString("k8"), "new");
    EXPECT_EQ(settings.getString("k7"), before["k7"]);
}

TEST_F(SettingsOnDisk, DamagedFilesLogOneLineAndKeepTheRest) {
    State before = gameLikeState('c');
    {
        // Inline: each limit shapes the very next flush, so the files are laid out as the test reads them.
        Settings settings(engine::makePosixSettingsStorage(), Settings::SyncMode::Inline);
        settings.setJournalLimit(1);
        ASSERT_TRUE(settings.open(folder.path()));
        store(settings, before);
        ASSERT_TRUE(settings.flush());  // everything in the snapshot
        settings.setJournalLimit(0);
        // The header-only journal has no room: this flush compacts and makes a roomy journal.
        settings.setString("moved", "into the snapshot");
        ASSERT_TRUE(settings.flush());
        settings.setString("journal_only", "yes");
        ASSERT_TRUE(settings.flush());
    }
    std::string snapshot = test_support::readWholeFile(folder.file("settings.snapshot"));
    // Damage the last key's record in the snapshot ("sound_on" sorts last).
    std::string damaged = snapshot;
    damaged[damaged.size() - 2] ^= 0x40;
    test_support::writeWholeFile(folder.file("settings.snapshot"), damaged);
    {
        LogCapture log;
        Settings settings;
        ASSERT_TRUE(settings.open(folder.path()));
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_FALSE(settings.contains("sound_on"));
        EXPECT_EQ(settings.getString("k9"), before["k9"]);
        EXPECT_EQ(settings.getString("journal_only"), "yes");
    }
    // A snapshot whose header is garbage: the journal's keys survive.
    test_support::writeWholeFile(folder.file("settings.snapshot"), "not a settings file at all");
    test_support::writeWholeFile(folder.file("settings.journal"), "");
    {
        Settings settings;
        settings.open(folder.path());
        settings.setString("fresh", "1");
        ASSERT_TRUE(settings.flush());
    }
    std::string healthyJournal = test_support::readWholeFile(folder.file("settings.journal"));
    test_support::writeWholeFile(folder.file("settings.snapshot"), "garbage");
    test_support::writeWholeFile(folder.file("settings.journal"), healthyJournal);
    {
        LogCapture log;
        Settings settings;
        ASSERT_TRUE(settings.open(folder.path()));
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(settings.getString("fresh"), "1");
    }
}

// A batch's changes land as one journal record (all or nothing), however many flushes ask for them.
TEST_F(SettingsOnDisk, ABatchIsOneRecordWrittenWhenTheOutermostBatchEnds) {
    Settings settings;
    ASSERT_TRUE(settings.open(folder.path()));
    settings.setString("before", "1");
    ASSERT_TRUE(settings.flush());
    const size_t end = parseJournal(test_support::readWholeFile(journal())).validSize;

    settings.beginBatch();
    settings.setString("k1", "credits");
    EXPECT_TRUE(settings.flush());
    settings.beginBatch();
    settings.setString("grants_booked", "7");
    EXPECT_TRUE(settings.flush());
    EXPECT_TRUE(settings.endBatch());
    settings.setString("k2", "powerups");
    EXPECT_TRUE(settings.flush());
    // Nothing written yet: a crash here keeps neither change.
    EXPECT_EQ(parseJournal(test_support::readWholeFile(journal())).validSize, end);
    EXPECT_TRUE(settings.endBatch());

    namespace format = engine::settings_format;
    const std::string written = test_support::readWholeFile(journal());
    const size_t added = parseJournal(written).validSize - end;
    // One record (its length prefix spans all that was added) holding the three changes.
    uint32_t length = 0;
    std::memcpy(&length, written.data() + end, 4);
    EXPECT_EQ(format::kRecordPrefixSize + length, added);
    const std::string record = written.substr(end, added);
    EXPECT_EQ(parseJournal(format::encodeHeader(format::FileKind::Journal, 0) + record).entries,
              (State{{"grants_booked", "7"}, {"k1", "credits"}, {"k2", "powerups"}}));
    // An extra end is harmless and flushes as usual.
    settings.setString("after", "2");
    EXPECT_TRUE(settings.endBatch());
    // A batch left open at close is flushed too.
    settings.beginBatch();
    settings.setString("open at close", "3");
    settings.close();
    Settings reopened;
    ASSERT_TRUE(reopened.open(folder.path()));
    for (const char* key : {"before", "k1", "grants_booked", "k2", "after", "open at close"}) {
        EXPECT_TRUE(reopened.contains(key)) << key;
    }
}

// Bit rot in the middle of a file costs the damaged record's keys only: reading goes on with the next
// record that proves intact, wherever in the record the damage is (its length, checksum or payload).
TEST_F(SettingsOnDisk, ADamagedRecordInTheMiddleCostsOnlyItsOwnKeys) {
    namespace format = engine::settings_format;
    State before = gameLikeState('d');
    {
        // Inline: each limit shapes the very next flush, so the files are laid out as the test reads them.
        Settings settings(engine::makePosixSettingsStorage(), Settings::SyncMode::Inline);
        settings.setJournalLimit(1);
        ASSERT_TRUE(settings.open(folder.path()));
        store(settings, before);
        ASSERT_TRUE(settings.flush());  // one snapshot record per key, in key order
        settings.setJournalLimit(0);
        settings.setString("k5", "moved into the snapshot");
        ASSERT_TRUE(settings.flush());
        // Three journal records: the middle one will be damaged.
        for (const char* key : {"j1", "j2", "j3"}) {
            settings.setString(key, std::string("in ") + key);
            settings.setString("latest", key);
            ASSERT_TRUE(settings.flush());
        }
    }
    before["k5"] = "moved into the snapshot";
    const std::string snapshot = test_support::readWholeFile(folder.file("settings.snapshot"));
    const std::string journal = test_support::readWholeFile(folder.file("settings.journal"));

    // Where each record starts, by walking the intact files.
    auto recordStarts = [](const std::string& contents) {
        std::vector<size_t> starts;
        for (size_t at = format::kHeaderSize; contents.size() - at >= format::kRecordPrefixSize;) {
            uint32_t length = 0;
            std::memcpy(&length, contents.data() + at, 4);
            if (length == 0) {
                break;
            }
            starts.push_back(at);
            at += format::kRecordPrefixSize + length;
        }
        return starts;
    };
    const std::vector<size_t> snapshotRecords = recordStarts(snapshot);
    const std::vector<size_t> journalRecords = recordStarts(journal);
    ASSERT_EQ(snapshotRecords.size(), before.size());
    ASSERT_EQ(journalRecords.size(), 3u);

    struct Case {
        const char* part;
        size_t offset;  // from the record's start
        uint8_t mask;
    };
    const Case cases[] = {
        {"length, low bit", 0, 0x01}, {"length, high bit", 3, 0x80}, {"length, middle", 1, 0x10},
        {"checksum", 5, 0x04},        {"pair count", 8, 0x01},       {"key length", 12, 0x02},
        {"payload byte", 20, 0x40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        // The snapshot's second record ("k1"), with keys sorted before and after it.
        {
            std::string damaged = snapshot;
            damaged[snapshotRecords[1] + c.offset] ^= static_cast<char>(c.mask);
            test_support::writeWholeFile(folder.file("settings.snapshot"), damaged);
            test_support::writeWholeFile(folder.file("settings.journal"), journal);
            LogCapture log;
            Settings settings;
            ASSERT_TRUE(settings.open(folder.path()));
            EXPECT_EQ(log.lines().size(), 1u);
            EXPECT_FALSE(settings.contains("k1"));
            for (const auto& [key, value] : before) {
                if (key != "k1") {
                    EXPECT_EQ(settings.getString(key, "missing"), value) << key;
                }
            }
            EXPECT_EQ(settings.getString("latest"), "j3");
        }
        // The journal's middle record: the flushes before and after it stay.
        {
            std::string damaged = journal;
            damaged[journalRecords[1] + c.offset] ^= static_cast<char>(c.mask);
            test_support::writeWholeFile(folder.file("settings.snapshot"), snapshot);
            test_support::writeWholeFile(folder.file("settings.journal"), damaged);
            LogCapture log;
            Settings settings;
            ASSERT_TRUE(settings.open(folder.path()));
            EXPECT_EQ(log.lines().size(), 1u);
            EXPECT_EQ(settings.getString("j1"), "in j1");
            EXPECT_FALSE(settings.contains("j2"));
            EXPECT_EQ(settings.getString("j3"), "in j3");
            EXPECT_EQ(settings.getString("latest"), "j3");
            EXPECT_EQ(settings.getString("k9"), before["k9"]);
            // The store compacted: the damage is gone and a new flush lands after everything kept.
            settings.setString("after", "repair");
            ASSERT_TRUE(settings.flush());
            settings.close();
            Settings reopened;
            LogCapture quiet;
            ASSERT_TRUE(reopened.open(folder.path()));
            EXPECT_TRUE(quiet.lines().empty());
            EXPECT_EQ(reopened.getString("j3"), "in j3");
            EXPECT_EQ(reopened.getString("after"), "repair");
        }
    }
}

// Whatever bytes follow the header, reading ends, and in time linear in the file's size: here a file of
// records whose lengths all claim the rest of the file, so that every byte starts a long candidate.
TEST(SettingsFormat, ASearchThroughHostileBytesEnds) {
    namespace format = engine::settings_format;
    std::string contents = format::encodeHeader(format::FileKind::Snapshot, 1);
    const size_t size = 4 << 20;
    while (contents.size() < size) {
        const uint32_t rest = static_cast<uint32_t>(size - contents.size());
        for (int shift = 0; shift < 32; shift += 8) {
            contents.push_back(static_cast<char>((rest >> shift) & 0xFFu));
        }
    }
    contents.resize(size);
    format::ParsedFile parsed = format::parseFile(format::FileKind::Snapshot, contents);
    EXPECT_TRUE(parsed.headerValid);
    EXPECT_TRUE(parsed.entries.empty());
    EXPECT_EQ(parsed.validSize, format::kHeaderSize);
    EXPECT_EQ(parsed.droppedBytes, size - format::kHeaderSize);
}

TEST_F(SettingsOnDisk, UnusableFolderKeepsAWorkingMemoryStore) {
    test_support::writeWholeFile(folder.file("plain-file"), "x");
    LogCapture log;
    Settings settings;
    EXPECT_FALSE(settings.open(folder.file("plain-file") + "/data"));
    EXPECT_EQ(log.lines().size(), 1u);
    settings.setBool("sound_on", true);
    EXPECT_TRUE(settings.getBool("sound_on"));
    EXPECT_FALSE(settings.flush());
}

}  // namespace
