// A real save, damaged one bit at a time: at every byte of its snapshot and of its journal's records.
// Whatever the flip hits, opening the save must not crash, and the player must get back the latest
// profile and powerups that an intact record holds, never the new player's defaults written over them.
// Slower builds (sanitizers, qemu) flip every byte of each header and record prefix (length, checksum)
// and one byte in BINGO_TEST_SLOWDOWN of the rest, so every record of both files is still damaged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data/DataCenterEx.h"
#include "engine/services/Log.h"
#include "engine/services/Settings.h"
#include "engine/services/SettingsFormat.h"
#include "persist/DataSync.h"
#include "persist/SaveCipher.h"
#include "persist/SaveRecords.h"
#include "persist/support/SaveFiles.h"
#include "persist/support/TestDevice.h"
#include "support/TestScale.h"

namespace {

namespace format = engine::settings_format;
using State = std::map<std::string, std::string>;

// One record of a settings file as the writer laid it out.
struct Record {
    size_t begin = 0;
    size_t end = 0;
    State entries;
};

uint32_t u32At(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
    }
    return value;
}

// Walks an undamaged file: header, then [length][checksum][count, then key/value pairs] up to the zeros.
std::vector<Record> recordsOf(const std::string& contents) {
    std::vector<Record> records;
    size_t at = format::kHeaderSize;
    while (contents.size() - at >= format::kRecordPrefixSize && u32At(contents, at) != 0) {
        Record record;
        record.begin = at;
        const size_t payloadEnd = at + format::kRecordPrefixSize + u32At(contents, at);
        size_t p = at + format::kRecordPrefixSize;
        const uint32_t count = u32At(contents, p);
        p += 4;
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t keyLength = u32At(contents, p);
            std::string key = contents.substr(p + 4, keyLength);
            p += 4 + keyLength;
            const uint32_t valueLength = u32At(contents, p);
            record.entries[key] = contents.substr(p + 4, valueLength);
            p += 4 + valueLength;
        }
        EXPECT_EQ(p, payloadEnd);
        record.end = payloadEnd;
        records.push_back(std::move(record));
        at = payloadEnd;
    }
    return records;
}

struct Player {
    ProfileInfo profile;
    PowerupsInfo powerups;
    bool operator==(const Player&) const = default;
};

// Every field the comparison looks at, so that a failure shows where two players differ.
std::ostream& operator<<(std::ostream& out, const Player& p) {
    const PowerupsInfo& u = p.powerups;
    return out << "xp " << p.profile.m_xp << " coins " << p.profile.m_coin << " credits "
               << p.profile.m_credit << " powerups xp " << u.powerup_xp << " coin " << u.powerup_coin
               << " credit " << u.powerup_credit << " chest " << u.powerup_chest << " payout2 "
               << u.powerup_payout2 << " free1-4 " << u.powerup_free1 << "/" << u.powerup_free2 << "/"
               << u.powerup_free3 << "/" << u.powerup_free4 << " instantwin " << u.powerup_instantwin
               << " timer " << u.powerup_timer;
}

// The player a store holding `state` must give: its records, the defaults of a record that is not there,
// and the new player's only when no record at all is there.
Player expectedPlayer(const State& state) {
    const SaveCipher::Key key = SaveCipher::keyFromIdentifier(kIdentifier);
    bool anyRecord = false;
    for (int k = 1; k <= 9; ++k) {
        anyRecord |= state.count("k" + std::to_string(k)) != 0;
    }
    if (!anyRecord) {
        Player fresh;
        fresh.profile = ProfileInfo{0, 800, 20};
        fresh.powerups = PowerupsInfo{1, 1, 1, 1, 1, 1, 2, 4, 4, 4, 1};
        return fresh;
    }
    Player player;
    if (auto k1 = state.find("k1"); k1 != state.end()) {
        player.profile = SaveRecords::profileFromText(SaveCipher::open(key, k1->second).value()).value();
    }
    if (auto k2 = state.find("k2"); k2 != state.end()) {
        player.powerups = SaveRecords::powerupsFromText(SaveCipher::open(key, k2->second).value()).value();
    }
    return player;
}

Player playerOf(const DataCenterEx& center) {
    return Player{center.m_profile, center.m_powerups};
}

class DamagedSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = test_support::makeFastTempFolder("bingo-damaged-save");
        ASSERT_FALSE(m_folder.empty());
        engine::setLogSink([](const std::string&) {});
        // Inline: each journal limit shapes the very next flush, which lays out the history's files.
        engine::Settings::shared().setSyncMode(engine::Settings::SyncMode::Inline);
    }
    void TearDown() override {
        engine::Settings::shared().close();
        engine::Settings::shared().setSyncMode(engine::Settings::SyncMode::Background);
        engine::Settings::shared().setJournalLimit(0);
        engine::setLogSink(nullptr);
        std::filesystem::remove_all(m_folder);
    }

    // A player's history: a first run, then changes, a compaction that moves everything into the
    // snapshot, and more changes of the profile and the powerups in the journal after it.
    void playAHistory() {
        engine::Settings& settings = engine::Settings::shared();
        ASSERT_TRUE(settings.open(m_folder));
        DataSync sync(kIdentifier);
        DataCenterEx center(&sync);
        center.addCredit(100);
        settings.setJournalLimit(1);
        center.addCoins(7);  // the record does not fit: everything goes into the snapshot
        settings.setJournalLimit(0);
        center.addXP(3);  // the header-only journal is full: compacts again, into a roomy journal
        center.addCredit(5);
        center.addNormalPowerup(1);
        center.addCoins(11);
        center.addXP(2);
        settings.close();
        m_snapshot = test_support::readFile(m_folder + "/settings.snapshot");
        m_journal = test_support::readFile(m_folder + "/settings.journal");
    }

    // Opens the save as the game does at start-up and returns the player it loads; then opens it once
    // more to check that what the load stored is that same player.
    Player openDamaged(const std::string& snapshot, const std::string& journal) {
        test_support::writeFile(m_folder + "/settings.snapshot", snapshot);
        test_support::writeFile(m_folder + "/settings.journal", journal);
        engine::Settings& settings = engine::Settings::shared();
        settings.open(m_folder);
        DataSync sync(kIdentifier);
        Player loaded;
        {
            DataCenterEx center(&sync);
            loaded = playerOf(center);
        }
        settings.close();
        settings.open(m_folder);
        Player stored{sync.getCommBase(), sync.getCommPowerupsInfo()};
        settings.close();
        EXPECT_EQ(stored, loaded) << "the load stored another player than it loaded";
        return loaded;
    }

    std::string m_folder;
    std::string m_snapshot;
    std::string m_journal;
};

TEST_F(DamagedSaveTest, OneFlippedBitAnywhereLeavesTheLatestIntactPlayer) {
    ASSERT_NO_FATAL_FAILURE(playAHistory());
    const std::vector<Record> snapshotRecords = recordsOf(m_snapshot);
    const std::vector<Record> journalRecords = recordsOf(m_journal);
    ASSERT_EQ(snapshotRecords.size(), 9u);  // "fist_run", "k1" to "k4" and "k6" to "k9"
    ASSERT_EQ(journalRecords.size(), 4u);   // credits, a powerup, coins, XP
    ASSERT_EQ(snapshotRecords.front().entries.begin()->first, "fist_run");
    const size_t journalUsed = journalRecords.back().end;

    // What the intact records hold, with the damaged record (and a damaged header's file) left out.
    auto stateWithout = [&](bool snapshotFlip, size_t at) {
        auto hits = [&](const Record& r) { return at >= r.begin && at < r.end; };
        const bool headerHit = at < format::kHeaderSize;
        State state;
        if (!(snapshotFlip && headerHit)) {
            for (const Record& r : snapshotRecords) {
                if (!(snapshotFlip && hits(r))) {
                    for (const auto& [key, value] : r.entries) {
                        state[key] = value;
                    }
                }
            }
        }
        if (!(!snapshotFlip && headerHit)) {
            for (const Record& r : journalRecords) {
                if (!(!snapshotFlip && hits(r))) {
                    for (const auto& [key, value] : r.entries) {
                        state[key] = value;
                    }
                }
            }
        }
        return state;
    };

    struct Target {
        const char* file;
        bool snapshot;
        const std::string& contents;
        size_t end;
    };
    // The journal's records, and the start of its free space (a flip there is a torn tail, not damage
    // to any record).
    const Target targets[] = {{"settings.snapshot", true, m_snapshot, m_snapshot.size()},
                              {"settings.journal", false, m_journal, journalUsed + 64}};
    // The bytes a flip is tried at: in the default build all of them; in slower ones, every byte of the
    // first kRecordPrefixSize of each piece of the file (header, record, free space) and one in
    // `stride` of the rest of it.
    const size_t stride = static_cast<size_t>(test_support::testSlowdown());
    auto piecesOf = [](const std::vector<Record>& records, size_t end) {
        std::vector<size_t> starts = {0, format::kHeaderSize};
        for (const Record& r : records) {
            starts.push_back(r.begin);
            starts.push_back(r.end);
        }
        starts.push_back(end);
        std::sort(starts.begin(), starts.end());
        starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
        return starts;
    };
    auto tried = [&](const std::vector<size_t>& starts, size_t at) {
        const size_t start = *(std::upper_bound(starts.begin(), starts.end(), at) - 1);
        return at - start < format::kRecordPrefixSize || (at - start) % stride == 0;
    };
    int opens = 0;
    for (const Target& target : targets) {
        const std::vector<Record>& records = target.snapshot ? snapshotRecords : journalRecords;
        const std::vector<size_t> starts = piecesOf(records, target.end);
        std::vector<int> recordFlips(records.size(), 0);
        for (size_t at = 0; at < target.end; ++at) {
            if (!tried(starts, at))
                continue;
            std::string damaged = target.contents;
            // Every bit position comes up, at any stride.
            damaged[at] ^= static_cast<char>(1u << ((at / stride + at % stride) % 8));
            const Player expected = expectedPlayer(stateWithout(target.snapshot, at));
            const Player loaded =
                target.snapshot ? openDamaged(damaged, m_journal) : openDamaged(m_snapshot, damaged);
            ++opens;
            for (size_t r = 0; r < records.size(); ++r)
                recordFlips[r] += at >= records[r].begin && at < records[r].end ? 1 : 0;
            ASSERT_EQ(loaded, expected) << target.file << " with a bit of byte " << at << " flipped";
        }
        for (size_t r = 0; r < records.size(); ++r)
            EXPECT_GE(recordFlips[r], static_cast<int>(format::kRecordPrefixSize))
                << target.file << ": record " << r << " was not damaged enough";
    }
    EXPECT_GT(opens, 3000 / static_cast<int>(stride));
}

}  // namespace
