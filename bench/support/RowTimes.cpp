/*
 * Collects one timing sample per row and iteration, then turns the samples into benchmark
 * counters. runTimed drives runAll once per iteration, and runAll appends to the rows' sample
 * lists that median and report read afterwards.
 */
#include "RowTimes.h"

#include <algorithm>
#include <numeric>

namespace bench {

void RowTimes::add(std::string name, Operation operation) {
    m_rows.push_back(Row{std::move(name), std::move(operation), {}});
}

bool RowTimes::runAll(double* seconds) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    bool done = true;
    for (size_t i = 0; i < m_rows.size() && done; ++i) {
        // With three rows and m_first at 1 the order is 1, 2, 0. A failing row ends the round,
        // though its own time is still recorded.
        Row& row = m_rows[(m_first + i) % m_rows.size()];
        const auto rowStart = Clock::now();
        done = row.operation();
        row.microseconds.push_back(
            std::chrono::duration<double, std::micro>(Clock::now() - rowStart).count());
    }
    // The max keeps the modulo from dividing by zero when no rows were added.
    m_first = (m_first + 1) % std::max<size_t>(m_rows.size(), 1);
    if (seconds)
        *seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return done;
}

bool RowTimes::runTimed(benchmark::State& state) {
    for (auto _ : state) {
        double seconds = 0;
        if (!runAll(&seconds)) {
            state.SkipWithError("a write failed");
            return false;
        }
        state.SetIterationTime(seconds);
    }
    return true;
}

double RowTimes::median(const std::string& name) const {
    for (const Row& row : m_rows) {
        if (row.name == name && !row.microseconds.empty()) {
            // nth_element reorders its input, so it works on a copy.
            std::vector<double> samples = row.microseconds;
            std::nth_element(samples.begin(),
                             samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2),
                             samples.end());
            // An even count gives the upper middle value: of 4 samples, index 2, the third
            // smallest.
            return samples[samples.size() / 2];
        }
    }
    return 0;
}

void RowTimes::report(benchmark::State& state) const {
    for (const Row& row : m_rows) {
        const double mean = row.microseconds.empty()
                                ? 0
                                : std::accumulate(row.microseconds.begin(), row.microseconds.end(), 0.0) /
                                      double(row.microseconds.size());
        state.counters[row.name + "_median_us"] = median(row.name);
        state.counters[row.name + "_mean_us"] = mean;
    }
}

}  // namespace bench
