// What durability costs the game thread over a real store on disk:
//  - PlayedRounds: rounds played on the save store as the game plays them (the credits paid, one
//    bonus pool save per daub, 110 daubs, then XP and coins), the store synced in the background.
//    Counters: sync_wait_per_round_us, the game thread's time inside a sync per round (target 0: it
//    never syncs outside barriers); syncs_per_round, the syncs of every thread per round (target
//    <= 10); flushes_per_round for scale. Played as fast as the store takes it (/0), and paced at a
//    daub every 10 ms (/10), where the flusher's 500 ms delay groups about 50 daubs per sync.
//  - Autoplay50DiskAndTmpfs: the bingo program's 50-round autoplay (--headless --autoplay 50 --seed 1
//    --speed 0) with its data folder on disk and on tmpfs (/dev/shm), alternating; counter
//    disk_over_tmpfs, the ratio of their median wall times (target <= 1.15), with disk_s and tmpfs_s.
// The disk folder is under $BINGO_BENCH_DIR (else the current folder; not /tmp, which may be in memory).
//
// Run: build/<dir>/bench/durable_save_bench
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/BenchFolder.h"
#include "support/QuietLog.h"

#include "BuildPaths.h"
#include "data/DataCenterEx.h"
#include "engine/services/Settings.h"
#include "engine/services/SettingsStorage.h"
#include "persist/DataSync.h"

namespace {

using Clock = std::chrono::steady_clock;

// The real file system, counting syncs and timing those made on one thread (the game's).
struct SyncCounts {
    std::thread::id gameThread;
    std::atomic<long> syncs{0};
    std::atomic<long long> gameThreadNanos{0};
};

class CountingFile final : public engine::SettingsFile {
public:
    CountingFile(std::unique_ptr<engine::SettingsFile> file, SyncCounts& counts)
        : m_file(std::move(file)), m_counts(counts) {}
    bool writeAt(uint64_t offset, std::string_view bytes) override { return m_file->writeAt(offset, bytes); }
    bool sync() override {
        const auto start = Clock::now();
        const bool synced = m_file->sync();
        m_counts.syncs++;
        if (std::this_thread::get_id() == m_counts.gameThread) {
            m_counts.gameThreadNanos += std::chrono::nanoseconds(Clock::now() - start).count();
        }
        return synced;
    }

private:
    std::unique_ptr<engine::SettingsFile> m_file;
    SyncCounts& m_counts;
};

class CountingStorage final : public engine::SettingsStorage {
public:
    explicit CountingStorage(SyncCounts& counts)
        : m_real(engine::makePosixSettingsStorage()), m_counts(counts) {}
    bool createFolder(const std::string& path) override { return m_real->createFolder(path); }
    ReadResult readFile(const std::string& path, std::string& contents) override {
        return m_real->readFile(path, contents);
    }
    std::unique_ptr<engine::SettingsFile> openForWriting(const std::string& path, bool truncate) override {
        auto file = m_real->openForWriting(path, truncate);
        return file ? std::make_unique<CountingFile>(std::move(file), m_counts) : nullptr;
    }
    bool rename(const std::string& from, const std::string& to) override { return m_real->rename(from, to); }
    bool syncFolder(const std::string& path) override {
        const auto start = Clock::now();
        const bool synced = m_real->syncFolder(path);
        m_counts.syncs++;
        if (std::this_thread::get_id() == m_counts.gameThread) {
            m_counts.gameThreadNanos += std::chrono::nanoseconds(Clock::now() - start).count();
        }
        return synced;
    }

private:
    std::unique_ptr<engine::SettingsStorage> m_real;
    SyncCounts& m_counts;
};

constexpr int kDaubsPerRound = 110;

// state.range(0): milliseconds between daubs (0: as fast as the store takes them).
void BM_PlayedRounds(benchmark::State& state) {
    const auto pause = std::chrono::milliseconds(state.range(0));
    bench::QuietLog quiet;
    bench::BenchFolder folder("durable_save", "rounds");
    if (!folder.usable()) {
        state.SkipWithError("no bench folder");
        return;
    }
    SyncCounts counts;
    counts.gameThread = std::this_thread::get_id();
    engine::Settings& settings = engine::Settings::shared();
    settings.useStorage(std::make_unique<CountingStorage>(counts));
    settings.setSyncMode(engine::Settings::SyncMode::Background);
    if (!settings.open(folder.path())) {
        state.SkipWithError("cannot open the store");
        return;
    }
    DataSync sync("356938035643809");
    DataCenterEx center(&sync);
    center.addCredit(1'000'000);
    // What opening the store cost (its first compaction) is not a round's.
    const long syncsBefore = counts.syncs.load();
    const long long waitBefore = counts.gameThreadNanos.load();
    const uint64_t flushesBefore = settings.writtenFlushes();
    long rounds = 0;
    for (auto _ : state) {
        center.subCredit(4);
        for (int daub = 0; daub < kDaubsPerRound; ++daub) {
            center.addBonusPoolBonus(static_cast<int>(rounds % 3), 1);
            if (pause.count() > 0) {
                std::this_thread::sleep_for(pause);
            }
        }
        center.addXP(30);
        center.addCoins(rounds % 7);
        ++rounds;
    }
    const double waitMicros = static_cast<double>(counts.gameThreadNanos.load() - waitBefore) / 1000.0;
    const double flushes = static_cast<double>(settings.writtenFlushes() - flushesBefore);
    // Closing waits for the last records' sync: a round's share of it counts.
    settings.close();
    const long syncs = counts.syncs.load() - syncsBefore;
    settings.useStorage(nullptr);
    folder.label(state);
    const double perRound = rounds > 0 ? 1.0 / static_cast<double>(rounds) : 0;
    state.counters["sync_wait_per_round_us"] = waitMicros * perRound;
    state.counters["syncs_per_round"] = static_cast<double>(syncs) * perRound;
    state.counters["flushes_per_round"] = flushes * perRound;
}
BENCHMARK(BM_PlayedRounds)->Arg(0)->Iterations(200)->Unit(benchmark::kMillisecond);
// Paced: a daub every 10 ms, a round in about a second (the flusher's delay is half of that).
BENCHMARK(BM_PlayedRounds)->Arg(10)->Iterations(5)->Unit(benchmark::kMillisecond);

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// One 50-round autoplay of the bingo program over `dataFolder`, in seconds; negative when it failed.
double autoplaySeconds(const std::string& dataFolder) {
    std::filesystem::remove_all(dataFolder);
    const std::string command = "'" BINGO_PROGRAM
                                "' --headless --autoplay 50 --seed 1 --speed 0 --data-dir '" +
                                dataFolder + "' > /dev/null 2>&1";
    const auto start = Clock::now();
    const bool ok = std::system(command.c_str()) == 0;
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::filesystem::remove_all(dataFolder);
    return ok ? seconds : -1;
}

void BM_Autoplay50DiskAndTmpfs(benchmark::State& state) {
    bench::BenchFolder folder("durable_save", "autoplay");
    if (!folder.usable() || folder.inMemory()) {
        state.SkipWithError("the bench folder is not on a disk (set BINGO_BENCH_DIR)");
        return;
    }
    const std::string memory = "/dev/shm/bingo-durable-save-bench-" + std::to_string(::getpid());
    std::vector<double> disk;
    std::vector<double> tmpfs;
    for (auto _ : state) {
        const double onDisk = autoplaySeconds(folder.path() + "/data");
        const double inMemory = autoplaySeconds(memory);
        if (onDisk < 0 || inMemory < 0) {
            state.SkipWithError("the program did not finish its fifty rounds");
            return;
        }
        disk.push_back(onDisk);
        tmpfs.push_back(inMemory);
        state.SetIterationTime(onDisk + inMemory);
    }
    const double diskSeconds = median(disk);
    const double tmpfsSeconds = median(tmpfs);
    state.counters["disk_s"] = diskSeconds;
    state.counters["tmpfs_s"] = tmpfsSeconds;
    state.counters["disk_over_tmpfs"] = tmpfsSeconds > 0 ? diskSeconds / tmpfsSeconds : 0;
}
BENCHMARK(BM_Autoplay50DiskAndTmpfs)->Iterations(3)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
