// One durable update of one changed key (a 344-character value among 12 keys), our settings store
// against SQLite in WAL mode with synchronous=FULL doing the same single-row UPDATE in a transaction,
// and against rewriting the whole file (temp file, fsync, rename, fsync of the folder).
// Files go to $BINGO_BENCH_DIR, else a folder under the current one (not /tmp: it may be in memory,
// where a sync costs nothing).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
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

void BM_SqliteWalFullUpdateOneRow(benchmark::State& state) {
    std::string folder = makeFolder("sqlite");
    sqlite3* db = nullptr;
    if (sqlite3_open((folder + "/settings.db").c_str(), &db) != SQLITE_OK) {
        state.SkipWithError("cannot open the database");
        return;
    }
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "CREATE TABLE settings(key TEXT PRIMARY KEY, value TEXT NOT NULL)", nullptr, nullptr,
                 nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO settings VALUES(?, ?)", -1, &insert, nullptr);
    for (const auto& [key, value] : twelveKeys()) {
        sqlite3_bind_text(insert, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, value.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* update = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_prepare_v2(db, "BEGIN", -1, &begin, nullptr);
    sqlite3_prepare_v2(db, "UPDATE settings SET value = ? WHERE key = ?", -1, &update, nullptr);
    sqlite3_prepare_v2(db, "COMMIT", -1, &commit, nullptr);
    int variant = 0;
    for (auto _ : state) {
        std::string value = value344(++variant);
        sqlite3_step(begin);
        sqlite3_reset(begin);
        sqlite3_bind_text(update, 1, value.c_str(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(update, 2, "k3", -1, SQLITE_STATIC);
        int updated = sqlite3_step(update);
        sqlite3_reset(update);
        int committed = sqlite3_step(commit);
        sqlite3_reset(commit);
        if (updated != SQLITE_DONE || committed != SQLITE_DONE) {
            state.SkipWithError("update failed");
            break;
        }
    }
    sqlite3_finalize(begin);
    sqlite3_finalize(update);
    sqlite3_finalize(commit);
    sqlite3_close(db);
}
BENCHMARK(BM_SqliteWalFullUpdateOneRow)->Unit(benchmark::kMicrosecond)->UseRealTime();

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
