// The engine's log reaches the platform log a host installs: every line whole, from any thread.
#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/services/Log.h"
#include "engine/services/PlatformLog.h"

namespace {

// Gathers the lines eight threads log at once and checks them on the main thread after the run.
// The sink locks its mutex around each append, and the vector is read without the lock only once
// every thread has joined. The sink is a local of the test, so it is uninstalled before its lines
// are read and before it is destroyed.
class KeptLines : public engine::PlatformLog {
public:
    void write(const std::string& line) override {
        std::lock_guard lock(mutex);
        lines.push_back(line);
    }
    std::mutex mutex;
    std::vector<std::string> lines;
};

TEST(PlatformLog, EveryLineFromEveryThreadArrivesWholeAndInEachThreadsOrder) {
    KeptLines platform;
    engine::setPlatformLog(&platform);
    constexpr int kThreads = 8, kLines = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                engine::log("thread %d line %d %s", t, i, std::string(size_t(i % 97), 'x').c_str());
        });
    for (auto& thread : threads)
        thread.join();
    engine::setPlatformLog(nullptr);
    engine::log("after: not for the platform log");

    ASSERT_EQ(platform.lines.size(), size_t(kThreads * kLines));
    std::vector<int> next(kThreads, 0);
    for (const std::string& line : platform.lines) {
        int t = -1, i = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "thread %d line %d", &t, &i), 2) << line;
        ASSERT_TRUE(t >= 0 && t < kThreads) << line;
        EXPECT_EQ(i, next[size_t(t)]++) << line;
        EXPECT_EQ(line, "thread " + std::to_string(t) + " line " + std::to_string(i) + " " +
                            std::string(size_t(i % 97), 'x'));
    }
}

}  // namespace
