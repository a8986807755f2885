// The settings store with its flusher thread: flushes reach the file at once, syncs are shared and
// happen off the flushing thread, compactions run there while flushes go on, and barriers wait.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/services/Settings.h"
#include "engine/services/SettingsFormat.h"
#include "support/LogCapture.h"
#include "support/PowerCutDisk.h"

namespace {

using engine::Settings;
using test_support::LogCapture;
using test_support::PowerCutDisk;
namespace format = engine::settings_format;
using State = std::map<std::string, std::string>;

const std::string kSaveFolder = "/data";

std::string valueFor(int i) {
    return "value " + std::to_string(i) + std::string(300, static_cast<char>('a' + i % 26));
}

TEST(SettingsInTheBackground, FlushesReachTheFileAtOnceAndShareSyncsOffTheFlushingThread) {
    PowerCutDisk disk;
    Settings settings(disk.storage(), Settings::SyncMode::Background);
    ASSERT_TRUE(settings.open(kSaveFolder));
    const int syncsAtOpen = disk.syncs();
    const int ownAtOpen = disk.syncsOnThisThread();
    constexpr int kFlushes = 200;
    for (int i = 0; i < kFlushes; ++i) {
        settings.setString("k" + std::to_string(i % 7), valueFor(i));
        ASSERT_TRUE(settings.flush());
        // Already in the journal: a killed process (the kernel keeps the file) would find it.
        const format::ParsedFile journal =
            format::parseFile(format::FileKind::Journal, disk.contents(kSaveFolder + "/settings.journal"));
        if (!journal.entries.empty()) {
            ASSERT_EQ(journal.entries.at("k" + std::to_string(i % 7)), valueFor(i));
        }
    }
    EXPECT_EQ(disk.syncsOnThisThread(), ownAtOpen) << "a flush never waits for a sync";
    EXPECT_EQ(settings.writtenFlushes(), static_cast<uint64_t>(kFlushes));
    EXPECT_TRUE(settings.waitDurable());
    EXPECT_GE(settings.durableFlushes(), static_cast<uint64_t>(kFlushes));
    // Flushes made within the sync delay share one sync (and compactions add a few of their own).
    EXPECT_LT(disk.syncs() - syncsAtOpen, kFlushes / 4);
    settings.close();

    Settings reopened(disk.storage());
    ASSERT_TRUE(reopened.open(kSaveFolder));
    for (int k = 0; k < 7; ++k) {
        const int last = kFlushes - 1 - ((kFlushes - 1 - k) % 7);
        EXPECT_EQ(reopened.getString("k" + std::to_string(k)), valueFor(last));
    }
}

// A first start does not wait for the first files' syncs: they are the flusher's first step. A power
// cut at any call until the barrier opens to a first start or to the flush, never to a mix nor a
// store that cannot open; once the barrier has returned, every cut keeps the flush.
TEST(SettingsInTheBackground, AFirstStartLeavesItsSyncsToTheFlusherAndTheBarrierCoversThem) {
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        PowerCutDisk disk;
        engine::Rand48 random(seed);
        std::atomic<bool> durable{false};
        std::atomic<int> cuts{0};
        disk.setAfterOperation([&](const std::string&, std::string_view) {
            // Read before the cut: everything it covers is on the disk being cut.
            const bool mustKeep = durable.load();
            PowerCutDisk image = disk.cutLocked(random);
            Settings reopened(image.storage());
            ++cuts;
            EXPECT_TRUE(reopened.open(kSaveFolder)) << "cut " << cuts.load();
            const bool kept = reopened.getString("a") == "1" && reopened.getString("b") == "2";
            const bool none = !reopened.contains("a") && !reopened.contains("b");
            EXPECT_TRUE(kept || (none && !mustKeep)) << "cut " << cuts.load();
        });
        Settings settings(disk.storage(), Settings::SyncMode::Background);
        ASSERT_TRUE(settings.open(kSaveFolder));
        EXPECT_EQ(disk.syncsOnThisThread(), 0) << "the start waited for a sync";
        EXPECT_TRUE(disk.hasFile(kSaveFolder + "/settings.snapshot"));
        EXPECT_TRUE(disk.hasFile(kSaveFolder + "/settings.journal"));
        settings.setString("a", "1");
        settings.setString("b", "2");
        ASSERT_TRUE(settings.flush());
        ASSERT_TRUE(settings.waitDurable());
        durable = true;
        // The barrier's own record and the close still write; each of their cuts keeps the flush.
        settings.close();
        disk.setAfterOperation(nullptr);
        EXPECT_GE(cuts.load(), 4);
        Settings reopened(disk.storage());
        ASSERT_TRUE(reopened.open(kSaveFolder));
        EXPECT_EQ(reopened.getString("a"), "1");
    }
}

TEST(SettingsInTheBackground, TheDurableListenerHearsOfEverySyncThatMovesOn) {
    PowerCutDisk disk;
    std::atomic<uint64_t> heard{0};
    Settings settings(disk.storage(), Settings::SyncMode::Background);
    settings.setDurableListener([&](uint64_t durable) {
        EXPECT_GT(durable, heard.load());
        heard = durable;
    });
    ASSERT_TRUE(settings.open(kSaveFolder));
    for (int i = 0; i < 3; ++i) {
        settings.setString("key", valueFor(i));
        ASSERT_TRUE(settings.flush());
    }
    ASSERT_TRUE(settings.waitDurable());
    EXPECT_GE(heard.load(), 3u);
    EXPECT_LE(heard.load(), settings.writtenFlushes());
}

TEST(SettingsInTheBackground, AfterABarrierDamageToOneFlushOfASharedSyncCostsOnlyItsKeys) {
    PowerCutDisk disk;
    {
        Settings settings(disk.storage(), Settings::SyncMode::Background);
        ASSERT_TRUE(settings.open(kSaveFolder));
        // Three flushes within the sync delay: one sync covers them, and none of them can tell that the
        // others were durable. The barrier's record vouches for all three.
        for (const char* key : {"first", "second", "third"}) {
            settings.setString(key, std::string("in ") + key);
            ASSERT_TRUE(settings.flush());
        }
        ASSERT_TRUE(settings.waitDurable());
    }
    std::string journal = disk.contents(kSaveFolder + "/settings.journal");
    const size_t first = journal.find("in first");
    ASSERT_NE(first, std::string::npos);
    journal[first + 3] ^= 0x20;  // bit rot in the first flush's record
    {
        auto file = disk.storage()->openForWriting(kSaveFolder + "/settings.journal", true);
        ASSERT_TRUE(file && file->writeAt(0, journal));
    }
    LogCapture quiet;
    Settings reopened(disk.storage());
    ASSERT_TRUE(reopened.open(kSaveFolder));
    EXPECT_FALSE(reopened.contains("first"));
    EXPECT_EQ(reopened.getString("second"), "in second");
    EXPECT_EQ(reopened.getString("third"), "in third");
}

// A record that did not land before a later one did (several waited for one sync) must end the
// journal unless a later record shows it had been durable; a journal of older records, each synced
// before the next, skips a damaged one as before.
TEST(SettingsJournalOrder, AMissingRecordEndsTheJournalUnlessALaterOneShowsItDurable) {
    struct Case {
        const char* name;
        bool numbered;
        // The durable number each of the four records reports (ignored when not numbered).
        std::vector<int> durable;
        State expected;
    };
    const State upToFirst{{"a", "1"}};
    const State skipped{{"a", "1"}, {"c", "3"}, {"d", "4"}};
    const Case cases[] = {
        {"all four waited for one sync", true, {0, 0, 0, 0}, upToFirst},
        {"the third knew the first only", true, {0, 0, 1, 1}, upToFirst},
        {"the last knew the second durable", true, {0, 0, 1, 2}, skipped},
        {"each synced before the next", true, {0, 1, 2, 3}, skipped},
        {"records of an older store", false, {}, skipped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string journal = format::encodeHeader(format::FileKind::Journal, 1);
        std::vector<size_t> starts;
        const char* keys[] = {"a", "b", "c", "d"};
        for (int i = 0; i < 4; ++i) {
            const std::string value = std::to_string(i + 1);
            std::vector<std::pair<std::string_view, std::string_view>> entries{{keys[i], value}};
            const std::string order = value + " " + (c.numbered ? std::to_string(c.durable[i]) : "");
            if (c.numbered) {
                entries.emplace_back(format::kRecordOrderKey, order);
            }
            starts.push_back(journal.size());
            journal += format::encodeRecord(entries);
        }
        journal.resize(journal.size() + 256, '\0');
        // The second record never landed: its bytes are still the free space's zeros.
        std::fill(journal.begin() + static_cast<long>(starts[1]),
                  journal.begin() + static_cast<long>(starts[2]), '\0');
        const format::ParsedFile parsed = format::parseFile(format::FileKind::Journal, journal);
        EXPECT_EQ(parsed.entries, c.expected);
        EXPECT_GT(parsed.droppedBytes, 0u) << "the store compacts after either";
    }
}

TEST(SettingsInTheBackground, ACompactionCutShortReplaysTheOldJournalOverItsSnapshot) {
    // The flusher's compaction replaced the snapshot, then the process ended before the new journal
    // took over: the old journal holds the records written meanwhile.
    PowerCutDisk disk;
    State expected;
    {
        Settings settings(disk.storage(), Settings::SyncMode::Background);
        settings.setJournalLimit(8 * 1024);
        ASSERT_TRUE(settings.open(kSaveFolder));
        for (int i = 0; i < 60; ++i) {
            const std::string key = "k" + std::to_string(i % 9);
            settings.setString(key, valueFor(i));
            expected[key] = valueFor(i);
            ASSERT_TRUE(settings.flush());
        }
        ASSERT_TRUE(settings.waitDurable());
    }
    const std::string journal = disk.contents(kSaveFolder + "/settings.journal");
    const std::string snapshot = disk.contents(kSaveFolder + "/settings.snapshot");
    const format::ParsedFile parsedSnapshot = format::parseFile(format::FileKind::Snapshot, snapshot);
    ASSERT_TRUE(parsedSnapshot.headerValid);
    // Put an older journal of the generation the snapshot names beside it, holding a later change.
    const uint64_t older = parsedSnapshot.generation - 1;
    State snapshotState = parsedSnapshot.entries;
    snapshotState.erase(std::string(format::kReplaysJournalKey));
    const std::string staleBytes = format::encodeHeader(format::FileKind::Journal, older);
    const std::string stale = staleBytes + format::encodeRecord({{"k1", "written while compacting"},
                                                                 {format::kRecordOrderKey, "1 0"}});
    std::string marked = format::encodeHeader(format::FileKind::Snapshot, parsedSnapshot.generation);
    marked += format::encodeRecord({{format::kReplaysJournalKey, std::to_string(older)}});
    std::string unmarked = format::encodeHeader(format::FileKind::Snapshot, parsedSnapshot.generation);
    for (const auto& [key, value] : snapshotState) {
        marked += format::encodeRecord({{key, value}});
        unmarked += format::encodeRecord({{key, value}});
    }
    struct Case {
        const char* name;
        const std::string* snapshot;
        const char* k1;
    };
    const std::string k1InSnapshot = snapshotState.at("k1");
    for (const Case& c : {Case{"a background compaction's snapshot", &marked, "written while compacting"},
                          Case{"a snapshot written at once", &unmarked, k1InSnapshot.c_str()}}) {
        SCOPED_TRACE(c.name);
        PowerCutDisk cut;
        {
            Settings writer(cut.storage());
            ASSERT_TRUE(writer.open(kSaveFolder));
        }
        auto storage = cut.storage();
        for (const auto& [name, bytes] :
             {std::pair{"/settings.snapshot", c.snapshot}, std::pair{"/settings.journal", &stale}}) {
            auto file = storage->openForWriting(kSaveFolder + name, true);
            ASSERT_TRUE(file && file->writeAt(0, *bytes));
        }
        LogCapture quiet;
        Settings reopened(cut.storage());
        ASSERT_TRUE(reopened.open(kSaveFolder));
        EXPECT_EQ(reopened.getString("k1"), c.k1);
        EXPECT_EQ(reopened.getString("k2"), snapshotState.at("k2"));
        EXPECT_FALSE(reopened.contains(std::string(format::kReplaysJournalKey)));
    }
}

}  // namespace
