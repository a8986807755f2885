#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// Several ways of doing the same durable operation, timed side by side: each iteration runs every row
// once, starting one row later each time, so that the disk's moods weigh on all rows alike.
class RowTimes {
public:
    using Operation = std::function<bool()>;

    // Adds a row; its counters are named after `name`.
    void add(std::string name, Operation operation);

    // Runs every row once; false when one failed. `seconds` gets the iteration's whole time.
    bool runAll(double* seconds);
    // Runs every row once per iteration of `state`, each iteration timed by hand; false, with the
    // benchmark skipped, when a row failed.
    bool runTimed(benchmark::State& state);

    // Each row's median in microseconds (0 for a row that never ran).
    double median(const std::string& name) const;
    // Counters <row>_median_us and <row>_mean_us for every row.
    void report(benchmark::State& state) const;

private:
    struct Row {
        std::string name;
        Operation operation;
        std::vector<double> microseconds;
    };
    std::vector<Row> m_rows;
    size_t m_first = 0;
};

}  // namespace bench
