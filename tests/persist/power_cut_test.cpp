// Power cuts at random moments of a played game (rounds with their daubs, purchases, compactions,
// trips to the background) over a model of a disk that keeps only what was synced plus any subset of
// the later writes, torn at sector boundaries. Every cut must open to the state of one flush (never a
// mix of two), no older than the last flush the store reported durable, and never to a first run.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "data/DataCenterEx.h"
#include "engine/core/Random.h"
#include "engine/services/Log.h"
#include "engine/services/Settings.h"
#include "engine/services/SettingsFormat.h"
#include "persist/DataSync.h"
#include "store/PurchaseBooking.h"
#include "support/PowerCutDisk.h"
#include "support/TestScale.h"

namespace {

using test_support::PowerCutDisk;
using State = std::map<std::string, std::string>;

const std::string kFolder = "/data";
const std::string kJournal = kFolder + "/settings.journal";

size_t hashOf(const State& state) {
    std::string text;
    for (const auto& [key, value] : state) {
        text += key + '\0' + value + '\0';
    }
    return std::hash<std::string>{}(text);
}

// Follows the flushes as they reach the live journal: flush n is the state after its n-th record.
class History {
public:
    History() { m_hashes.push_back(hashOf(m_state)); }

    void recordWrite(const std::string& path, std::string_view written) {
        namespace format = engine::settings_format;
        if (path != kJournal || written.empty()) {
            return;
        }
        const std::string asFile = format::encodeHeader(format::FileKind::Journal, 0) + std::string(written);
        const format::ParsedFile parsed = format::parseFile(format::FileKind::Journal, asFile);
        ASSERT_TRUE(parsed.headerValid);
        ASSERT_EQ(parsed.droppedBytes, 0u) << "a write to the live journal is one whole record";
        for (const auto& [key, value] : parsed.entries) {
            m_state[key] = value;
            m_keys.insert(key);
        }
        m_hashes.push_back(hashOf(m_state));
    }

    // The latest flush whose state `settings` holds, or -1 when it holds none (a mix).
    long latestMatch(const engine::Settings& settings) const {
        State read;
        for (const auto& key : m_keys) {
            if (settings.contains(key)) {
                read[key] = settings.getString(key);
            }
        }
        const size_t hash = hashOf(read);
        for (size_t i = m_hashes.size(); i-- > 0;) {
            if (m_hashes[i] == hash) {
                return static_cast<long>(i);
            }
        }
        return -1;
    }

    size_t flushes() const { return m_hashes.size() - 1; }

private:
    State m_state;
    std::set<std::string> m_keys;
    std::vector<size_t> m_hashes;
};

class PowerCutTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogSink([](const std::string&) {});
    }
    void TearDown() override {
        engine::Settings& settings = engine::Settings::shared();
        settings.close();
        settings.setDurableListener(nullptr);
        settings.setSyncDelay(engine::Settings::kSyncDelay);
        settings.setJournalLimit(0);
        settings.useStorage(nullptr);
        engine::setLogSink(nullptr);
    }
};

// 2000 cuts in the default build; slower builds (sanitizers, qemu) cut one time in BINGO_TEST_SLOWDOWN
// of that, at least 250, and still over at least six compactions, half of the cuts after them.
TEST_F(PowerCutTest, EveryCutOpensToOneFlushNoOlderThanTheLastDurableOne) {
    const size_t kCuts = static_cast<size_t>(test_support::scaledCount(2000, 250));
    constexpr int kMaxRounds = 400;
    PowerCutDisk disk;
    History history;
    engine::Rand48 random(23);
    std::atomic<uint64_t> durable{0};
    // Counted under the disk's lock on whichever thread cuts; read by the game loop.
    std::atomic<size_t> cuts{0};
    std::atomic<size_t> cutsAfterCompactions{0};
    std::atomic<size_t> compactions{0};
    std::atomic<size_t> failures{0};

    disk.setAfterOperation([&](const std::string& path, std::string_view written) {
        history.recordWrite(path, written);
        if (path == kFolder + "/settings.snapshot") {
            ++compactions;
        }
        if (random.next() % 3 != 0) {
            return;
        }
        // The durable count is read before the cut: everything it covers is on the disk being cut.
        const uint64_t durableBefore = durable.load();
        PowerCutDisk image = disk.cutLocked(random);
        engine::Settings reopened(image.storage());
        reopened.open(kFolder);
        const long match = history.latestMatch(reopened);
        ++cuts;
        cutsAfterCompactions += compactions > 1 ? 1 : 0;
        if (match < 0 || static_cast<uint64_t>(match) < durableBefore ||
            (durableBefore > 0 && reopened.getString("fist_run") != "false")) {
            ++failures;
            ADD_FAILURE() << "cut " << cuts.load() << ": opened to flush " << match << " of "
                          << history.flushes() << ", " << durableBefore << " durable";
        }
    });

    engine::Settings& settings = engine::Settings::shared();
    settings.useStorage(disk.storage());
    settings.setSyncMode(engine::Settings::SyncMode::Background);
    // Short: the flusher's syncs and compactions land between the game's writes.
    settings.setSyncDelay(std::chrono::milliseconds(1));
    settings.setDurableListener([&](uint64_t flushes) { durable = flushes; });
    ASSERT_TRUE(settings.open(kFolder));
    DataSync sync("power-cut-test");
    DataCenterEx center(&sync);
    center.addCredit(500);

    int rounds = 0;
    for (; rounds < kMaxRounds && (cuts < kCuts || compactions < 6) && failures == 0; ++rounds) {
        ASSERT_TRUE(center.subCredit(4));
        for (int daub = 0; daub < 24; ++daub) {
            center.addBonusPoolBonus(rounds % 3, 1);
        }
        center.addXP(30);
        center.addCoins(rounds % 5);
        if (rounds % 4 == 1) {
            // A purchase reported on the game thread: booked, then a barrier.
            PurchaseBooking::bookPurchase(center, 3, nullptr);
            ASSERT_TRUE(settings.waitDurable());
        }
        if (rounds % 6 == 5) {
            // The app goes to the background.
            ASSERT_TRUE(settings.waitDurable());
        }
    }
    settings.close();
    std::printf("power cuts: %zu cuts over %d rounds, %zu flushes, %zu snapshot writes\n", cuts.load(),
                rounds, history.flushes(), compactions.load());
    EXPECT_GE(cuts.load(), kCuts);
    EXPECT_GE(cutsAfterCompactions.load(), kCuts / 2);
    EXPECT_GE(compactions.load(), 6u) << "the game's writes went through several background compactions";
}

}  // namespace
