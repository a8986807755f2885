// One durable update of one changed key (a 344-character value among 12 keys), our settings store
// against SQLite in WAL mode with synchronous=FULL doing the same single-row UPDATE in a transaction,
// and against rewriting the whole file (temp file, fsync, rename, fsync of the folder). A fourth
// benchmark runs our store and SQLite alternately in one loop, for a comparison the disk's other
// traffic cannot tilt.
// Files go to $BINGO_BENCH_DIR, else a folder under the current one (not /tmp: it may be in memory,
// where a sync costs nothing).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "engine/services/Settings.h"
#include "engine/services/SettingsStorage.h"
#include "support/BenchFolder.h"
#include "support/QuietLog.h"
#include "support/SideBySide.h"
#include "support/SqliteKeyValues.h"

namespace {

std::string value344(int variant) {
    std::string value(344, 'A');
    for (size_t i = 0; i < value.size(); ++i) {
        value[i] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"[(i * 7 + variant) % 64];
    }
    return value;
}

// The game's saved keys: ten records of Base64 text and two switches.
std::vector<std::pair<std::string, std::string>> twelveKeys() {
    std::vector<std::pair<std::string, std::string>> keys;
    keys.emplace_back("fist_run", value344(0));
    for (int i = 1; i <= 9; ++i) {
        keys.emplace_back("k" + std::to_string(i), value344(i));
    }
    keys.emplace_back("sound_on", "true");
    keys.emplace_back("music_on", "true");
    return keys;
}

void BM_SettingsFlushOneKey(benchmark::State& state) {
    bench::QuietLog quiet;
    bench::BenchFolder folder("settings-bench", "journal");
    // Inline: durable when the flush returns, as the SQLite rows beside it are.
    engine::Settings settings(engine::makePosixSettingsStorage(), engine::Settings::SyncMode::Inline);
    if (!folder.usable() || !settings.open(folder.path())) {
        state.SkipWithError("cannot open the settings folder");
        return;
    }
    for (const auto& [key, value] : twelveKeys()) {
        settings.setString(key, value);
    }
    settings.flush();
    int variant = 0;
    for (auto _ : state) {
        settings.setString("k3", value344(++variant));
        if (!settings.flush()) {
            state.SkipWithError("flush failed");
            break;
        }
    }
    settings.close();
}
BENCHMARK(BM_SettingsFlushOneKey)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same twelve keys as rows of a SQLite table, one durable single-row UPDATE per change.
void BM_SqliteWalFullUpdateOneRow(benchmark::State& state) {
    bench::BenchFolder folder("settings-bench", "sqlite");
    bench::SqliteKeyValues db(folder.path(), "settings.db", twelveKeys());
    if (!folder.usable() || !db.usable()) {
        state.SkipWithError("cannot open the database");
        return;
    }
    int variant = 0;
    for (auto _ : state) {
        if (!db.update("k3", value344(++variant))) {
            state.SkipWithError("update failed");
            break;
        }
    }
}
BENCHMARK(BM_SqliteWalFullUpdateOneRow)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Both stores in one loop, one durable update each per iteration (see bench::SideBySide).
void BM_SideBySideOursAndSqlite(benchmark::State& state) {
    bench::QuietLog quiet;
    bench::BenchFolder journalFolder("settings-bench", "side-by-side-journal");
    bench::BenchFolder sqliteFolder("settings-bench", "side-by-side-sqlite");
    // Inline: durable when the flush returns, as the SQLite rows beside it are.
    engine::Settings settings(engine::makePosixSettingsStorage(), engine::Settings::SyncMode::Inline);
    bench::SqliteKeyValues db(sqliteFolder.path(), "settings.db", twelveKeys());
    if (!journalFolder.usable() || !settings.open(journalFolder.path()) || !db.usable()) {
        state.SkipWithError("cannot open the stores");
        return;
    }
    for (const auto& [key, value] : twelveKeys()) {
        settings.setString(key, value);
    }
    settings.flush();
    bench::SideBySide times;
    int variant = 0;
    for (auto _ : state) {
        const std::string value = value344(++variant);
        const bool done = times.run(
            [&] {
                settings.setString("k3", value);
                return settings.flush();
            },
            [&] { return db.update("k3", value); });
        if (!done) {
            state.SkipWithError("an update failed");
            break;
        }
    }
    times.report(state, "us");
    settings.close();
}
BENCHMARK(BM_SideBySideOursAndSqlite)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The plain way, for scale: the whole file rewritten and synced twice per update.
void BM_RewriteWholeFile(benchmark::State& state) {
    bench::BenchFolder rewriteFolder("settings-bench", "rewrite");
    if (!rewriteFolder.usable()) {
        state.SkipWithError("cannot make the folder");
        return;
    }
    const std::string& folder = rewriteFolder.path();
    auto keys = twelveKeys();
    int variant = 0;
    for (auto _ : state) {
        keys[3].second = value344(++variant);
        std::string contents;
        for (const auto& [key, value] : keys) {
            contents += key + "=" + value + "\n";
        }
        std::string temp = folder + "/settings.tmp";
        int file = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        bool ok = file >= 0 &&
                  ::write(file, contents.data(), contents.size()) == static_cast<ssize_t>(contents.size()) &&
                  ::fsync(file) == 0;
        if (file >= 0) {
            ::close(file);
        }
        ok = ok && std::rename(temp.c_str(), (folder + "/settings").c_str()) == 0;
        int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        ok = ok && dir >= 0 && ::fsync(dir) == 0;
        if (dir >= 0) {
            ::close(dir);
        }
        if (!ok) {
            state.SkipWithError("rewrite failed");
            break;
        }
    }
}
BENCHMARK(BM_RewriteWholeFile)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
