// The player's save path end to end, next to SQLite doing the same durable updates in the same run:
//  - one wallet operation (addCoins: change, JSON text, AES-128-ECB, Base64, durable settings flush);
//  - one purchase of 35 elite powerups (addElitePowerup(35): 35 draws, 35 saves, 35 flushes);
//  - the same changes with the same sealed values written as single-row UPDATEs to SQLite in WAL mode
//    with synchronous=FULL, one transaction per save.
// The SideBySide benchmarks alternate one operation of each store within every iteration, so that the
// load of a shared machine weighs on both alike; their counters give each side's median and mean.
// Files go to $BINGO_BENCH_DIR, else a folder under the current one (not /tmp, which may be in memory,
// where a sync costs nothing); a folder on tmpfs is named in the benchmark's label.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/vfs.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/DataCenterEx.h"
#include "engine/core/Random.h"
#include "engine/services/Log.h"
#include "engine/services/Settings.h"
#include "persist/DataSync.h"
#include "persist/SaveCipher.h"
#include "persist/SaveRecords.h"

namespace {

constexpr const char* kIdentifier = "356938035643809";
constexpr long kSeed = 20261223;
constexpr int kPurchasedPowerups = 35;
constexpr long kTmpfsMagic = 0x01021994;

// A fresh folder for one benchmark, removed when the benchmark ends.
class BenchFolder {
public:
    explicit BenchFolder(const char* name) {
        const char* base = std::getenv("BINGO_BENCH_DIR");
        std::filesystem::path parent = std::filesystem::path(base ? base : ".") / "save-bench";
        std::filesystem::create_directories(parent);
        std::string pattern = (parent / (std::string(name) + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) != nullptr) {
            m_path = pattern;
        }
    }
    ~BenchFolder() {
        if (!m_path.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_path, ignored);
        }
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    bool usable() const { return !m_path.empty(); }
    const std::string& path() const { return m_path; }
    bool inMemory() const {
        struct statfs info {};
        return statfs(m_path.c_str(), &info) == 0 && static_cast<long>(info.f_type) == kTmpfsMagic;
    }

private:
    std::string m_path;
};

void labelFolder(benchmark::State& state, const BenchFolder& folder) {
    if (folder.inMemory()) {
        state.SetLabel("folder on tmpfs: syncs cost nothing, figures are not durable ones");
    }
}

// The game's store on a real folder: the settings store opened there and a data center that has
// written a new player's records, as after the first launch.
class GameStore {
public:
    explicit GameStore(const std::string& folder) {
        m_open = engine::Settings::shared().open(folder);
        if (m_open) {
            m_center = std::make_unique<DataCenterEx>(&m_sync);
        }
    }
    ~GameStore() {
        m_center.reset();
        engine::Settings::shared().close();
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

// The same saves kept as rows of one SQLite table: key -> sealed value, in WAL mode with
// synchronous=FULL; each save is one UPDATE in its own (durable) transaction.
class SqliteStore {
public:
    explicit SqliteStore(const std::string& folder) {
        if (sqlite3_open((folder + "/save.db").c_str(), &m_db) != SQLITE_OK) {
            return;
        }
        m_ok = exec("PRAGMA journal_mode=WAL") && exec("PRAGMA synchronous=FULL") &&
               exec("CREATE TABLE saves(key TEXT PRIMARY KEY, value TEXT NOT NULL)");
        m_ok = m_ok && journalModeIsWal();
        sqlite3_stmt* insert = nullptr;
        m_ok = m_ok &&
               sqlite3_prepare_v2(m_db, "INSERT INTO saves VALUES(?, ?)", -1, &insert, nullptr) == SQLITE_OK;
        // The same ten keys a new player's settings store holds.
        const std::string filler(SaveCipher::kEncodedSize, 'A');
        const char* keys[] = {"fist_run", "k1", "k2", "k3", "k4", "k5", "k6", "k7", "k8", "k9"};
        for (const char* key : keys) {
            if (!m_ok) {
                break;
            }
            sqlite3_bind_text(insert, 1, key, -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 2, filler.c_str(), -1, SQLITE_STATIC);
            m_ok = sqlite3_step(insert) == SQLITE_DONE;
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        m_ok = m_ok && sqlite3_prepare_v2(m_db, "UPDATE saves SET value = ? WHERE key = ?", -1, &m_update,
                                          nullptr) == SQLITE_OK;
    }
    ~SqliteStore() {
        sqlite3_finalize(m_update);
        sqlite3_close(m_db);
    }
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    bool usable() const { return m_ok; }

    // One durable single-row update; false when SQLite refused it.
    bool save(const char* key, const std::string& value) {
        sqlite3_bind_text(m_update, 1, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
        sqlite3_bind_text(m_update, 2, key, -1, SQLITE_STATIC);
        const bool done = sqlite3_step(m_update) == SQLITE_DONE && sqlite3_changes(m_db) == 1;
        sqlite3_reset(m_update);
        return done;
    }

private:
    bool exec(const char* sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
    bool journalModeIsWal() {
        sqlite3_stmt* query = nullptr;
        bool wal = false;
        if (sqlite3_prepare_v2(m_db, "PRAGMA journal_mode", -1, &query, nullptr) == SQLITE_OK &&
            sqlite3_step(query) == SQLITE_ROW) {
            wal = std::string(reinterpret_cast<const char*>(sqlite3_column_text(query, 0))) == "wal";
        }
        sqlite3_finalize(query);
        return wal;
    }

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_update = nullptr;
    bool m_ok = false;
};

// The value the game would store for `text`.
std::string sealed(const std::string& text) {
    static const SaveCipher::Key key = SaveCipher::keyFromIdentifier(kIdentifier);
    return SaveCipher::seal(key, text).value_or(std::string());
}

class QuietLog {
public:
    QuietLog() {
        engine::setLogSink([](const std::string&) {});
    }
    ~QuietLog() { engine::setLogSink(nullptr); }
};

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

using SteadyClock = std::chrono::steady_clock;

double microsecondsSince(SteadyClock::time_point start) {
    return std::chrono::duration<double, std::micro>(SteadyClock::now() - start).count();
}

double median(std::vector<double> samples) {
    if (samples.empty()) {
        return 0;
    }
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    return samples[samples.size() / 2];
}

double mean(const std::vector<double>& samples) {
    double sum = 0;
    for (double sample : samples) {
        sum += sample;
    }
    return samples.empty() ? 0 : sum / static_cast<double>(samples.size());
}

// Per-operation times of both stores, taken in alternation.
struct SideBySide {
    std::vector<double> ours;
    std::vector<double> sqlite;

    void report(benchmark::State& state, const char* unit) const {
        const double oursMedian = median(ours);
        const double sqliteMedian = median(sqlite);
        state.counters[std::string("ours_median_") + unit] = oursMedian;
        state.counters[std::string("sqlite_median_") + unit] = sqliteMedian;
        state.counters[std::string("ours_mean_") + unit] = mean(ours);
        state.counters[std::string("sqlite_mean_") + unit] = mean(sqlite);
        state.counters["ours_over_sqlite"] = sqliteMedian > 0 ? oursMedian / sqliteMedian : 0;
    }
};

// --- one wallet operation ---

void BM_Ours_AddCoins(benchmark::State& state) {
    QuietLog quiet;
    BenchFolder folder("ours-coins");
    GameStore store(folder.path());
    if (!folder.usable() || !store.usable()) {
        state.SkipWithError("cannot open the settings store");
        return;
    }
    labelFolder(state, folder);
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
    BenchFolder folder("sqlite-coins");
    SqliteStore store(folder.path());
    if (!folder.usable() || !store.usable()) {
        state.SkipWithError("cannot set up SQLite in WAL mode");
        return;
    }
    labelFolder(state, folder);
    ProfileInfo profile{0, 800, 20};
    for (auto _ : state) {
        profile.m_coin += 1;
        if (!store.save("k1", sealed(SaveRecords::profileText(profile)))) {
            state.SkipWithError("update failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Sqlite_AddCoins)->Unit(benchmark::kMicrosecond)->UseRealTime();

// --- a purchase of 35 elite powerups: 35 saves ---

void BM_Ours_AddElitePowerup35(benchmark::State& state) {
    QuietLog quiet;
    BenchFolder folder("ours-powerups");
    GameStore store(folder.path());
    if (!folder.usable() || !store.usable()) {
        state.SkipWithError("cannot open the settings store");
        return;
    }
    labelFolder(state, folder);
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
}
BENCHMARK(BM_Ours_AddElitePowerup35)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Sqlite_AddElitePowerup35(benchmark::State& state) {
    QuietLog quiet;
    BenchFolder folder("sqlite-powerups");
    SqliteStore store(folder.path());
    if (!folder.usable() || !store.usable()) {
        state.SkipWithError("cannot set up SQLite in WAL mode");
        return;
    }
    labelFolder(state, folder);
    // The draws come from a data center whose own store stays in memory; only SQLite writes to disk.
    engine::Settings::shared().open("");
    DataSync memorySync(kIdentifier);
    DataCenterEx center(&memorySync);
    PowerupsInfo powerups = center.m_powerups;
    engine::Rand48::shared().seed(kSeed);
    for (auto _ : state) {
        for (int i = 0; i < kPurchasedPowerups; ++i) {
            countElite(powerups, center.randPowerupElite());
            if (!store.save("k2", sealed(SaveRecords::powerupsText(powerups)))) {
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

void BM_SideBySide_AddCoins(benchmark::State& state) {
    QuietLog quiet;
    BenchFolder oursFolder("side-ours-coins");
    BenchFolder sqliteFolder("side-sqlite-coins");
    GameStore ours(oursFolder.path());
    SqliteStore sqlite(sqliteFolder.path());
    if (!oursFolder.usable() || !sqliteFolder.usable() || !ours.usable() || !sqlite.usable()) {
        state.SkipWithError("cannot open the stores");
        return;
    }
    labelFolder(state, oursFolder);
    ProfileInfo profile = ours.center().m_profile;
    SideBySide times;
    bool oursFirst = true;
    for (auto _ : state) {
        const SteadyClock::time_point start = SteadyClock::now();
        for (int side = 0; side < 2; ++side) {
            const SteadyClock::time_point begin = SteadyClock::now();
            if ((side == 0) == oursFirst) {
                ours.center().addCoins(1);
                times.ours.push_back(microsecondsSince(begin));
            } else {
                profile.m_coin += 1;
                if (!sqlite.save("k1", sealed(SaveRecords::profileText(profile)))) {
                    state.SkipWithError("update failed");
                    return;
                }
                times.sqlite.push_back(microsecondsSince(begin));
            }
        }
        oursFirst = !oursFirst;
        state.SetIterationTime(microsecondsSince(start) / 1e6);
    }
    if (ours.storedProfile() != profile) {
        state.SkipWithError("the stores disagree on the balance");
    }
    times.report(state, "us");
}
BENCHMARK(BM_SideBySide_AddCoins)->Unit(benchmark::kMicrosecond)->UseManualTime();

void BM_SideBySide_AddElitePowerup35(benchmark::State& state) {
    QuietLog quiet;
    BenchFolder oursFolder("side-ours-powerups");
    BenchFolder sqliteFolder("side-sqlite-powerups");
    GameStore ours(oursFolder.path());
    SqliteStore sqlite(sqliteFolder.path());
    if (!oursFolder.usable() || !sqliteFolder.usable() || !ours.usable() || !sqlite.usable()) {
        state.SkipWithError("cannot open the stores");
        return;
    }
    labelFolder(state, oursFolder);
    engine::Rand48::shared().seed(kSeed);
    PowerupsInfo powerups = ours.center().m_powerups;
    SideBySide times;
    bool oursFirst = true;
    for (auto _ : state) {
        const SteadyClock::time_point start = SteadyClock::now();
        for (int side = 0; side < 2; ++side) {
            const SteadyClock::time_point begin = SteadyClock::now();
            if ((side == 0) == oursFirst) {
                ours.center().addElitePowerup(kPurchasedPowerups);
                times.ours.push_back(microsecondsSince(begin) / 1000);
            } else {
                for (int i = 0; i < kPurchasedPowerups; ++i) {
                    countElite(powerups, ours.center().randPowerupElite());
                    if (!sqlite.save("k2", sealed(SaveRecords::powerupsText(powerups)))) {
                        state.SkipWithError("update failed");
                        return;
                    }
                }
                times.sqlite.push_back(microsecondsSince(begin) / 1000);
            }
        }
        oursFirst = !oursFirst;
        state.SetIterationTime(microsecondsSince(start) / 1e6);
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

}  // namespace

BENCHMARK_MAIN();
