// One durable update of one changed key (a 344-character value among 12 keys), our settings store
// against SQLite in WAL mode with synchronous=FULL doing the same single-row UPDATE in a transaction,
// and against rewriting the whole file (temp file, fsync, rename, fsync of the folder). A fourth
// benchmark runs our store and SQLite alternately in one loop, for a comparison the disk's other
// traffic cannot tilt.
// Files go to $BINGO_BENCH_DIR, else a folder under the current one (not /tmp: it may be in memory,
// where a sync costs nothing).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "engine/services/Log.h"
#include "engine/services/Settings.h"

namespace {

std::string makeFolder(const char* name) {
    const char* base = std::getenv("BINGO_BENCH_DIR");
    std::filesystem::path folder = std::filesystem::path(base ? base : ".") / "settings-bench" / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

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
    engine::setLogSink([](const std::string&) {});
    std::string folder = makeFolder("journal");
    engine::Settings settings;
    if (!settings.open(folder)) {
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
    engine::setLogSink(nullptr);
}
BENCHMARK(BM_SettingsFlushOneKey)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same twelve keys in a SQLite table, updated one row per transaction in WAL mode with
// synchronous=FULL (durable at COMMIT).
class SqliteSettings {
public:
    explicit SqliteSettings(const std::string& folder) {
        if (sqlite3_open((folder + "/settings.db").c_str(), &m_db) != SQLITE_OK) {
            return;
        }
        sqlite3_exec(m_db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
        sqlite3_exec(m_db, "CREATE TABLE settings(key TEXT PRIMARY KEY, value TEXT NOT NULL)", nullptr,
                     nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(m_db, "INSERT INTO settings VALUES(?, ?)", -1, &insert, nullptr);
        for (const auto& [key, value] : twelveKeys()) {
            sqlite3_bind_text(insert, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, value.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_prepare_v2(m_db, "BEGIN", -1, &m_begin, nullptr);
        sqlite3_prepare_v2(m_db, "UPDATE settings SET value = ? WHERE key = ?", -1, &m_update, nullptr);
        sqlite3_prepare_v2(m_db, "COMMIT", -1, &m_commit, nullptr);
        m_ready = m_begin && m_update && m_commit;
    }
    ~SqliteSettings() {
        sqlite3_finalize(m_begin);
        sqlite3_finalize(m_update);
        sqlite3_finalize(m_commit);
        sqlite3_close(m_db);
    }
    bool ready() const { return m_ready; }

    bool update(const std::string& key, const std::string& value) {
        sqlite3_step(m_begin);
        sqlite3_reset(m_begin);
        sqlite3_bind_text(m_update, 1, value.c_str(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(m_update, 2, key.c_str(), -1, SQLITE_TRANSIENT);
        int updated = sqlite3_step(m_update);
        sqlite3_reset(m_update);
        int committed = sqlite3_step(m_commit);
        sqlite3_reset(m_commit);
        return updated == SQLITE_DONE && committed == SQLITE_DONE;
    }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_begin = nullptr;
    sqlite3_stmt* m_update = nullptr;
    sqlite3_stmt* m_commit = nullptr;
    bool m_ready = false;
};

void BM_SqliteWalFullUpdateOneRow(benchmark::State& state) {
    SqliteSettings db(makeFolder("sqlite"));
    if (!db.ready()) {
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

// Both stores in one loop, one durable update each per iteration, so that whatever else the disk is
// doing at the time weighs on both alike. Reports each side's median and mean.
void BM_SideBySideOursAndSqlite(benchmark::State& state) {
    engine::setLogSink([](const std::string&) {});
    engine::Settings settings;
    SqliteSettings db(makeFolder("side-by-side-sqlite"));
    if (!settings.open(makeFolder("side-by-side-journal")) || !db.ready()) {
        state.SkipWithError("cannot open the stores");
        engine::setLogSink(nullptr);
        return;
    }
    for (const auto& [key, value] : twelveKeys()) {
        settings.setString(key, value);
    }
    settings.flush();
    std::vector<double> ours;
    std::vector<double> theirs;
    int variant = 0;
    using Clock = std::chrono::steady_clock;
    auto timed = [](auto&& update, std::vector<double>& times) {
        const auto start = Clock::now();
        const bool done = update();
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        return done;
    };
    for (auto _ : state) {
        const std::string value = value344(++variant);
        auto ourUpdate = [&] {
            settings.setString("k3", value);
            return settings.flush();
        };
        auto theirUpdate = [&] { return db.update("k3", value); };
        // Who goes first alternates, so that neither always follows the other's sync.
        bool done = variant % 2 == 0 ? timed(ourUpdate, ours) && timed(theirUpdate, theirs)
                                     : timed(theirUpdate, theirs) && timed(ourUpdate, ours);
        if (!done) {
            state.SkipWithError("an update failed");
            break;
        }
    }
    auto median = [](std::vector<double> v) {
        if (v.empty()) {
            return 0.0;
        }
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    auto mean = [](const std::vector<double>& v) {
        return v.empty() ? 0.0 : std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
    };
    state.counters["ours_median_us"] = median(ours);
    state.counters["sqlite_median_us"] = median(theirs);
    state.counters["ours_mean_us"] = mean(ours);
    state.counters["sqlite_mean_us"] = mean(theirs);
    settings.close();
    engine::setLogSink(nullptr);
}
BENCHMARK(BM_SideBySideOursAndSqlite)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The plain way, for scale: the whole file rewritten and synced twice per update.
void BM_RewriteWholeFile(benchmark::State& state) {
    std::string folder = makeFolder("rewrite");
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
