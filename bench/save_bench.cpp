// The player's save path end to end, next to SQLite doing the same durable updates in the same run:
//  - one wallet operation (addCoins: change, JSON text, AES-128-ECB, Base64, durable settings flush);
//  - one purchase of 35 elite powerups (addElitePowerup(35): 35 draws, 35 saves, one flush);
//  - the same changes with the same sealed values written as single-row UPDATEs to SQLite in WAL mode
//    with synchronous=FULL, one transaction per save;
//  - one player action, one flush: a whole result booking and addElitePowerup(35) as one flush, as one
//    flush per save, as one SQLite transaction (while its WAL grows, and after a checkpoint), and the
//    floor: one pwrite plus one fdatasync of the same bytes into a preallocated file.
// The SideBySide benchmarks alternate one operation of each store within every iteration, so that the
// load of a shared machine weighs on both alike; their counters give each side's median and mean.
// Files go to $BINGO_BENCH_DIR, else a folder under the current one (not /tmp, which may be in memory,
// where a sync costs nothing); a folder on tmpfs is named in the benchmark's label.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "support/BenchFolder.h"
#include "support/QuietLog.h"
#include "support/RowTimes.h"
#include "support/SideBySide.h"
#include "support/SqliteKeyValues.h"

#include "data/DataCenterEx.h"
#include "engine/core/Random.h"
#include "engine/services/Settings.h"
#include "persist/DataSync.h"
#include "persist/SaveCipher.h"
#include "persist/SaveRecords.h"
#include "results/ResultBooking.h"

namespace {

constexpr const char* kIdentifier = "356938035643809";
constexpr long kSeed = 20261223;
constexpr int kPurchasedPowerups = 35;

// The game's store on a real folder: the settings store opened there and a data center that has
// written a new player's records, as after the first launch.
class GameStore {
public:
    explicit GameStore(const std::string& folder) {
        // Inline: each flush is durable when it returns, as each SQLite transaction beside it is (the
        // game's store syncs in the background; bench/durable_save_bench measures that).
        engine::Settings::shared().setSyncMode(engine::Settings::SyncMode::Inline);
        m_open = engine::Settings::shared().open(folder);
        if (m_open) {
            m_center = std::make_unique<DataCenterEx>(&m_sync);
        }
    }
    ~GameStore() {
        m_center.reset();
        engine::Settings::shared().close();
        engine::Settings::shared().setSyncMode(engine::Settings::SyncMode::Background);
    }
    GameStore(const GameStore&) = delete;
    GameStore& operator=(const GameStore&) = delete;

    bool usable() const { return m_open; }
    DataCenterEx& center() { return *m_center; }
    // What the next launch would read.
    ProfileInfo storedProfile() { return DataSync(kIdentifier).getCommBase(); }
    PowerupsInfo storedPowerups() { return DataSync(kIdentifier).getCommPowerupsInfo(); }

private:
    bool m_open = false;
    DataSync m_sync{kIdentifier};
    std::unique_ptr<DataCenterEx> m_center;
};

int64_t powerupTotal(const PowerupsInfo& p) {
    return p.powerup_xp + p.powerup_coin + p.powerup_credit + p.powerup_chest + p.powerup_payout2 +
           p.powerup_free1 + p.powerup_free2 + p.powerup_free3 + p.powerup_free4 + p.powerup_instantwin +
           p.powerup_timer;
}

// The same ten keys a new player's settings store holds, as SQLite rows of sealed values.
bench::SqliteKeyValues::Rows newPlayersRows() {
    const std::string filler(SaveCipher::kEncodedSize, 'A');
    bench::SqliteKeyValues::Rows rows;
    for (const char* key : {"fist_run", "k1", "k2", "k3", "k4", "k5", "k6", "k7", "k8", "k9"})
        rows.emplace_back(key, filler);
    return rows;
}

// The value the game would store for `text`.
std::string sealed(const std::string& text) {
    static const SaveCipher::Key key = SaveCipher::keyFromIdentifier(kIdentifier);
    return SaveCipher::seal(key, text).value_or(std::string());
}

void countElite(PowerupsInfo& powerups, int kind) {
    switch (kind) {
        case POWERUP_FREE2:
            ++powerups.powerup_free2;
            break;
        case POWERUP_FREE3:
            ++powerups.powerup_free3;
            break;
        case POWERUP_FREE4:
            ++powerups.powerup_free4;
            break;
        default:
            ++powerups.powerup_instantwin;
            break;
    }
}

// --- one wallet operation ---

void BM_Ours_AddCoins(benchmark::State& state) {
    bench::QuietLog quiet;
    bench::BenchFolder folder("save-bench", "ours-coins");
    GameStore store(folder.path());
    if (!folder.usable() || !store.usable()) {
        state.SkipWithError("cannot open the settings store");
        return;
    }
    folder.label(state);
    const int64_t before = store.center().getCoinsCount();
    for (auto _ : state) {
        store.center().addCoins(1);
    }
    if (store.storedProfile().m_coin != before + static_cast<int64_t>(state.iterations())) {
        state.SkipWithError("the stored balance does not match the operations");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Ours_AddCoins)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Sqlite_AddCoins(benchmark::State& state) {
    bench::BenchFolder folder("save-bench", "sqlite-coins");
    bench::SqliteKeyValues store(folder.path(), "save.db", newPlayersRows());
    if (!folder.usable() || !store.usable()) {
        state.SkipWithError("cannot set up SQLite in WAL mode");
        return;
    }
    folder.label(state);
    ProfileInfo profile{0, 800, 20};
    for (auto _ : state) {
        profile.m_coin += 1;
        if (!store.update("k1", sealed(SaveRecords::profileText(profile)))) {
            state.SkipWithError("update failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Sqlite_AddCoins)->Unit(benchmark::kMicrosecond)->UseRealTime();

// --- a purchase of 35 elite powerups: 35 saves ---

void BM_Ours_AddElitePowerup35(benchmark::State& state) {
    bench::QuietLog quiet;
    bench::BenchFolder folder("save-bench", "ours-powerups");
    GameStore store(folder.path());
    if (!folder.usable() || !store.usable()) {
        state.SkipWithError("cannot open the settings store");
        return;
    }
    folder.label(state);
    engine::Rand48::shared().seed(kSeed);
    const int64_t before = store.center().getPowerupCount();
    for (auto _ : state) {
        store.center().addElitePowerup(kPurchasedPowerups);
    }
    if (powerupTotal(store.storedPowerups()) != before + kPurchasedPowerups * state.iterations()) {
        state.SkipWithError("the stored powerups do not match the operations");
    }
    state.SetItemsProcessed(state.iterations() * kPurchasedPowerups);
    state.counters["saves_per_op"] = kPurchasedPowerups;
    state.counters["flushes_per_op"] = 1;
}
BENCHMARK(BM_Ours_AddElitePowerup35)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Sqlite_AddElitePowerup35(benchmark::State& state) {
    bench::QuietLog quiet;
    bench::BenchFolder folder("save-bench", "sqlite-powerups");
    bench::SqliteKeyValues store(folder.path(), "save.db", newPlayersRows());
    if (!folder.usable() || !store.usable()) {
        state.SkipWithError("cannot set up SQLite in WAL mode");
        return;
    }
    folder.label(state);
    // The draws come from a data center whose own store stays in memory; only SQLite writes to disk.
    engine::Settings::shared().open("");
    DataSync memorySync(kIdentifier);
    DataCenterEx center(&memorySync);
    PowerupsInfo powerups = center.m_powerups;
    engine::Rand48::shared().seed(kSeed);
    for (auto _ : state) {
        for (int i = 0; i < kPurchasedPowerups; ++i) {
            countElite(powerups, center.randPowerupElite());
            if (!store.update("k2", sealed(SaveRecords::powerupsText(powerups)))) {
                state.SkipWithError("update failed");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kPurchasedPowerups);
    state.counters["saves_per_op"] = kPurchasedPowerups;
}
BENCHMARK(BM_Sqlite_AddElitePowerup35)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- both stores in alternation ---

// The game's store and SQLite's, each on a fresh folder of its own.
struct BothStores {
    explicit BothStores(const std::string& name)
        : oursFolder("save-bench", ("side-ours-" + name).c_str()),
          sqliteFolder("save-bench", ("side-sqlite-" + name).c_str()),
          ours(oursFolder.path()),
          sqlite(sqliteFolder.path(), "save.db", newPlayersRows()) {}

    bool usable() const {
        return oursFolder.usable() && sqliteFolder.usable() && ours.usable() && sqlite.usable();
    }
    void label(benchmark::State& state) const { oursFolder.label(state); }

    bench::BenchFolder oursFolder;
    bench::BenchFolder sqliteFolder;
    GameStore ours;
    bench::SqliteKeyValues sqlite;
};

void BM_SideBySide_AddCoins(benchmark::State& state) {
    bench::QuietLog quiet;
    BothStores stores("coins");
    if (!stores.usable()) {
        state.SkipWithError("cannot open the stores");
        return;
    }
    stores.label(state);
    GameStore& ours = stores.ours;
    bench::SqliteKeyValues& sqlite = stores.sqlite;
    ProfileInfo profile = ours.center().m_profile;
    bench::SideBySide times;
    for (auto _ : state) {
        double seconds = 0;
        const bool done = times.run(
            [&] {
                ours.center().addCoins(1);
                return true;
            },
            [&] {
                profile.m_coin += 1;
                return sqlite.update("k1", sealed(SaveRecords::profileText(profile)));
            },
            &seconds);
        if (!done) {
            state.SkipWithError("update failed");
            return;
        }
        state.SetIterationTime(seconds);
    }
    if (ours.storedProfile() != profile) {
        state.SkipWithError("the stores disagree on the balance");
    }
    times.report(state, "us");
}
BENCHMARK(BM_SideBySide_AddCoins)->Unit(benchmark::kMicrosecond)->UseManualTime();

void BM_SideBySide_AddElitePowerup35(benchmark::State& state) {
    bench::QuietLog quiet;
    BothStores stores("powerups");
    if (!stores.usable()) {
        state.SkipWithError("cannot open the stores");
        return;
    }
    stores.label(state);
    GameStore& ours = stores.ours;
    bench::SqliteKeyValues& sqlite = stores.sqlite;
    engine::Rand48::shared().seed(kSeed);
    PowerupsInfo powerups = ours.center().m_powerups;
    bench::SideBySide times(1000);  // milliseconds
    for (auto _ : state) {
        double seconds = 0;
        const bool done = times.run(
            [&] {
                ours.center().addElitePowerup(kPurchasedPowerups);
                return true;
            },
            [&] {
                for (int i = 0; i < kPurchasedPowerups; ++i) {
                    countElite(powerups, ours.center().randPowerupElite());
                    if (!sqlite.update("k2", sealed(SaveRecords::powerupsText(powerups))))
                        return false;
                }
                return true;
            },
            &seconds);
        if (!done) {
            state.SkipWithError("update failed");
            return;
        }
        state.SetIterationTime(seconds);
    }
    if (powerupTotal(ours.storedPowerups()) != powerupTotal(ours.center().m_powerups)) {
        state.SkipWithError("the stored powerups do not match the operations");
    }
    times.report(state, "ms");
    state.counters["saves_per_op"] = kPurchasedPowerups;
}
BENCHMARK(BM_SideBySide_AddElitePowerup35)->Unit(benchmark::kMillisecond)->UseManualTime();

// --- the part of a save that is not the disk: text, AES and Base64 ---

void BM_SealOneProfile(benchmark::State& state) {
    ProfileInfo profile{123456, 5'000'000'000LL, 20};
    for (auto _ : state) {
        ++profile.m_coin;
        std::string value = sealed(SaveRecords::profileText(profile));
        benchmark::DoNotOptimize(value.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SealOneProfile)->Unit(benchmark::kMicrosecond);

// --- one player action, one flush ---

// The disk's floor for one durable write: `bytes` written with one pwrite at the next offset of a file
// that was filled with zeros and synced beforehand (as the settings journal is), then one fdatasync.
class FloorFile {
public:
    static constexpr size_t kSize = 8 << 20;

    explicit FloorFile(const std::string& folder) {
        m_fd = ::open((folder + "/floor.bin").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        if (m_fd < 0)
            return;
        const std::vector<char> zeros(1 << 20, 0);
        for (size_t at = 0; at < kSize; at += zeros.size()) {
            if (::pwrite(m_fd, zeros.data(), zeros.size(), static_cast<off_t>(at)) !=
                static_cast<ssize_t>(zeros.size()))
                return;
        }
        m_ok = ::fsync(m_fd) == 0;
    }
    ~FloorFile() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FloorFile(const FloorFile&) = delete;
    FloorFile& operator=(const FloorFile&) = delete;

    bool usable() const { return m_ok; }
    bool write(const std::string& bytes) {
        if (m_at + bytes.size() > kSize)
            m_at = 0;
        const bool written = ::pwrite(m_fd, bytes.data(), bytes.size(), static_cast<off_t>(m_at)) ==
                             static_cast<ssize_t>(bytes.size());
        m_at += bytes.size();
        return written && ::fdatasync(m_fd) == 0;
    }

private:
    int m_fd = -1;
    bool m_ok = false;
    size_t m_at = 0;
};

// Where the settings journal's records end: its last non-zero byte (a record ends with Base64 text).
size_t journalEnd(const std::string& folder) {
    std::ifstream in(folder + "/settings.journal", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t last = bytes.find_last_not_of('\0');
    return last == std::string::npos ? 0 : last + 1;
}

// The bytes the settings store writes for `action`, measured on the journal (retried once when the
// action happened to compact the journal instead).
size_t journalBytesOf(const std::string& folder, const std::function<void()>& action) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        const size_t before = journalEnd(folder);
        action();
        const size_t after = journalEnd(folder);
        if (after > before)
            return after - before;
    }
    return 0;
}

// A round result as a good round leaves it: three amounts, an item, three chests of the three kinds.
ResultMetaEx typicalResult() {
    ResultMetaEx result;
    result.m_xp = 250;
    result.m_coins = 120;
    result.m_credits = 15;
    CollectionItemEx item;
    item.m_stage_id = 2;
    item.m_item_id = 7;
    result.m_collection_items = {item};
    result.m_chest_rewards = {"POWERUP_2", "COINS_40", "CREDIT_2"};
    result.m_bingo_count = 3;
    return result;
}

// The booking as it was before save scopes: every save its own flush (8 for the typical result).
void bookFlushingEachSave(DataCenterEx& center, const ResultMetaEx& result) {
    center.addCoins(result.m_coins);
    center.addCredit(result.m_credits);
    center.addXP(result.m_xp);
    const CollectionItemEx& item = result.m_collection_items.front();
    center.setCollectionClaimedStatus(item.m_stage_id, item.m_item_id, true);
    for (int i = 0; i < 2; ++i)
        center._updatePowerup(PowerupEx(static_cast<POWERUP_ITEM_TYPE>(center.randPowerupNormal())), 1);
    center.addCoins(40);
    center.addCredit(2);
}

// SQLite with its WAL allowed to grow (never checkpointed), or with its WAL already as large as its
// checkpoints let it get and just checkpointed, so that commits write over space the file has.
std::unique_ptr<bench::SqliteKeyValues> sqliteStore(const bench::BenchFolder& folder, bool checkpointed) {
    auto store = std::make_unique<bench::SqliteKeyValues>(folder.path(), "save.db", newPlayersRows());
    if (!store->usable())
        return store;
    if (!checkpointed) {
        store->setAutoCheckpoint(0);
        return store;
    }
    // The WAL reaches SQLite's default checkpoint size (1000 pages) and is checkpointed once by SQLite.
    const std::string value = sealed("{\"warm\":1}");
    const std::string wal = folder.path() + "/save.db-wal";
    for (int i = 0; i < 5000; ++i) {
        store->updateInOneTransaction({{"k1", value}, {"k2", value}, {"k3", value}});
        std::ifstream in(wal, std::ios::binary | std::ios::ate);
        if (in && in.tellg() >= std::streamoff(1000) * 4096)
            break;
    }
    store->updateInOneTransaction({{"k1", value}});
    store->checkpoint();
    return store;
}

struct OneFlushRig {
    explicit OneFlushRig(const char* name)
        : oursFolder("save-bench", (std::string("flush-ours-") + name).c_str()),
          growingFolder("save-bench", (std::string("flush-sqlite-growing-") + name).c_str()),
          checkpointedFolder("save-bench", (std::string("flush-sqlite-ckpt-") + name).c_str()),
          floorFolder("save-bench", (std::string("flush-floor-") + name).c_str()),
          ours(oursFolder.path()),
          growing(sqliteStore(growingFolder, false)),
          checkpointed(sqliteStore(checkpointedFolder, true)),
          floor(floorFolder.path()) {}

    bool usable() const {
        return oursFolder.usable() && ours.usable() && growing->usable() && checkpointed->usable() &&
               floor.usable();
    }

    // Counters for the one-flush row against the others, and a word when they say nothing.
    void report(benchmark::State& state, const bench::RowTimes& rows, const char* prefix, size_t bytes) {
        rows.report(state);
        const double ours = rows.median("ours_one_flush");
        const double floorTime = rows.median("floor");
        const double sqliteGrowing = rows.median("sqlite_wal_growing");
        const double sqliteCheckpointed = rows.median("sqlite_after_checkpoint");
        const double sqliteBest = std::min(sqliteGrowing, sqliteCheckpointed);
        const std::string p = prefix;
        state.counters[p + "_over_floor"] = floorTime > 0 ? ours / floorTime : 0;
        state.counters[p + "_over_sqlite"] = sqliteBest > 0 ? ours / sqliteBest : 0;
        state.counters[p + "_over_sqlite_growing"] = sqliteGrowing > 0 ? ours / sqliteGrowing : 0;
        state.counters[p + "_over_sqlite_checkpointed"] =
            sqliteCheckpointed > 0 ? ours / sqliteCheckpointed : 0;
        state.counters["per_save_over_one_flush"] = ours > 0 ? rows.median("ours_flush_per_save") / ours : 0;
        state.counters["flush_bytes"] = static_cast<double>(bytes);
        // When one sync is all that any one-sync row costs, they come out equal and the ratios only
        // measure the disk.
        const double rowsOfOneSync[] = {ours, floorTime, sqliteGrowing, sqliteCheckpointed};
        const auto [low, high] = std::minmax_element(std::begin(rowsOfOneSync), std::end(rowsOfOneSync));
        const bool syncBound = *low > 0 && *high / *low < 1.1;
        state.counters["sync_bound"] = syncBound ? 1 : 0;
        if (syncBound) {
            state.SetLabel(
                "sync-bound: every one-sync row costs the same, the disk's sync is all that is "
                "measured; the ratios say nothing about the stores");
        } else if (oursFolder.inMemory()) {
            oursFolder.label(state);
        }
    }

    bench::BenchFolder oursFolder;
    bench::BenchFolder growingFolder;
    bench::BenchFolder checkpointedFolder;
    bench::BenchFolder floorFolder;
    GameStore ours;
    std::unique_ptr<bench::SqliteKeyValues> growing;
    std::unique_ptr<bench::SqliteKeyValues> checkpointed;
    FloorFile floor;
};

void BM_OneFlush_ResultBooking(benchmark::State& state) {
    bench::QuietLog quiet;
    OneFlushRig rig("booking");
    if (!rig.usable()) {
        state.SkipWithError("cannot open the stores");
        return;
    }
    engine::Rand48::shared().seed(kSeed);
    DataCenterEx& center = rig.ours.center();
    const ResultMetaEx result = typicalResult();
    const size_t bytes = journalBytesOf(rig.oursFolder.path(), [&] { ResultBooking::book(center, result); });
    if (bytes == 0) {
        state.SkipWithError("cannot measure the journal record of a booking");
        return;
    }
    const std::string floorBytes(bytes, 'b');
    auto sqliteBooking = [&center](bench::SqliteKeyValues& store) {
        return store.updateInOneTransaction(
            {{"k1", sealed(SaveRecords::profileText(center.m_profile))},
             {"k3", sealed(SaveRecords::collectionsText(center.m_collections))},
             {"k2", sealed(SaveRecords::powerupsText(center.m_powerups))}});
    };
    bench::RowTimes rows;
    rows.add("ours_one_flush", [&] {
        ResultBooking::book(center, result);
        return true;
    });
    rows.add("ours_flush_per_save", [&] {
        bookFlushingEachSave(center, result);
        return true;
    });
    rows.add("sqlite_wal_growing", [&] { return sqliteBooking(*rig.growing); });
    rows.add("sqlite_after_checkpoint", [&] { return sqliteBooking(*rig.checkpointed); });
    rows.add("floor", [&] { return rig.floor.write(floorBytes); });
    const int64_t xpBefore = center.getXpCount();
    if (!rows.runTimed(state)) {
        return;
    }
    if (rig.ours.storedProfile().m_xp !=
        xpBefore + 2 * result.m_xp * static_cast<int64_t>(state.iterations())) {
        state.SkipWithError("the stored XP does not match the bookings");
    }
    rig.report(state, rows, "booking", bytes);
}
BENCHMARK(BM_OneFlush_ResultBooking)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

void BM_OneFlush_AddElitePowerup35(benchmark::State& state) {
    bench::QuietLog quiet;
    OneFlushRig rig("powerups");
    if (!rig.usable()) {
        state.SkipWithError("cannot open the stores");
        return;
    }
    engine::Rand48::shared().seed(kSeed);
    DataCenterEx& center = rig.ours.center();
    const size_t bytes =
        journalBytesOf(rig.oursFolder.path(), [&] { center.addElitePowerup(kPurchasedPowerups); });
    if (bytes == 0) {
        state.SkipWithError("cannot measure the journal record of a purchase");
        return;
    }
    const std::string floorBytes(bytes, 'p');
    PowerupsInfo sqlitePowerups = center.m_powerups;
    auto sqlitePurchase = [&](bench::SqliteKeyValues& store) {
        bench::SqliteKeyValues::Rows updates;
        for (int i = 0; i < kPurchasedPowerups; ++i) {
            countElite(sqlitePowerups, center.randPowerupElite());
            updates.emplace_back("k2", sealed(SaveRecords::powerupsText(sqlitePowerups)));
        }
        return store.updateInOneTransaction(updates);
    };
    bench::RowTimes rows;
    rows.add("ours_one_flush", [&] {
        center.addElitePowerup(kPurchasedPowerups);
        return true;
    });
    rows.add("ours_flush_per_save", [&] {
        for (int i = 0; i < kPurchasedPowerups; ++i)
            center._updatePowerup(PowerupEx(static_cast<POWERUP_ITEM_TYPE>(center.randPowerupElite())), 1);
        return true;
    });
    rows.add("sqlite_wal_growing", [&] { return sqlitePurchase(*rig.growing); });
    rows.add("sqlite_after_checkpoint", [&] { return sqlitePurchase(*rig.checkpointed); });
    rows.add("floor", [&] { return rig.floor.write(floorBytes); });
    if (!rows.runTimed(state)) {
        return;
    }
    if (powerupTotal(rig.ours.storedPowerups()) != powerupTotal(center.m_powerups)) {
        state.SkipWithError("the stored powerups do not match the purchases");
    }
    rig.report(state, rows, "purchase", bytes);
}
BENCHMARK(BM_OneFlush_AddElitePowerup35)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
