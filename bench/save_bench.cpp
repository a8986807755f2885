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

#include <memory>
#include <string>

#include "support/BenchFolder.h"
#include "support/QuietLog.h"
#include "support/SideBySide.h"
#include "support/SqliteKeyValues.h"

#include "data/DataCenterEx.h"
#include "engine/core/Random.h"
#include "engine/services/Settings.h"
#include "persist/DataSync.h"
#include "persist/SaveCipher.h"
#include "persist/SaveRecords.h"

namespace {

constexpr const char* kIdentifier = "356938035643809";
constexpr long kSeed = 20261223;
constexpr int kPurchasedPowerups = 35;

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

}  // namespace

BENCHMARK_MAIN();
