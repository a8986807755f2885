#pragma once

#include <benchmark/benchmark.h>

#include <string>

namespace bench {

// A fresh folder for one benchmark under $BINGO_BENCH_DIR/<group> (else ./<group>; not /tmp, which may
// be in memory, where a sync costs nothing), removed when the benchmark ends.
class BenchFolder {
public:
    BenchFolder(const char* group, const char* name);
    ~BenchFolder();
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    bool usable() const { return !m_path.empty(); }
    const std::string& path() const { return m_path; }
    bool inMemory() const;
    // Says in the benchmark's label when the folder is on tmpfs, where the figures are not durable ones.
    void label(benchmark::State& state) const;

private:
    std::string m_path;
};

}  // namespace bench
