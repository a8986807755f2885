#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace bench {

// The middle one of `samples` (0 for none).
double median(std::vector<double> samples);

// Our store and SQLite doing the same durable operation in one loop, one each per iteration, so that
// whatever else the disk is doing at the time weighs on both alike. Who goes first alternates, so that
// neither always follows the other's sync. Reports each side's median and mean.
class SideBySide {
public:
    // Times are kept in microseconds divided by `microsecondsPerUnit` (1000 for milliseconds).
    explicit SideBySide(double microsecondsPerUnit = 1) : m_scale(microsecondsPerUnit) {}

    // Runs both operations (each returns false on failure) and times each; false when one failed.
    // Returns the iteration's whole time in seconds through `seconds`, for manual timing.
    template <class Ours, class Sqlite>
    bool run(Ours&& ours, Sqlite&& sqlite, double* seconds = nullptr) {
        const auto start = Clock::now();
        const bool oursFirst = m_oursFirst;
        m_oursFirst = !m_oursFirst;
        const bool done = oursFirst ? timed(ours, m_ours) && timed(sqlite, m_sqlite)
                                    : timed(sqlite, m_sqlite) && timed(ours, m_ours);
        if (seconds)
            *seconds = std::chrono::duration<double>(Clock::now() - start).count();
        return done;
    }

    // Counters ours_/sqlite_ median_/mean_<unit>, and ours_over_sqlite of the medians.
    void report(benchmark::State& state, const char* unit) const;

private:
    using Clock = std::chrono::steady_clock;

    template <class Operation>
    bool timed(Operation& operation, std::vector<double>& times) {
        const auto start = Clock::now();
        const bool done = operation();
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() / m_scale);
        return done;
    }

    double m_scale;
    bool m_oursFirst = true;
    std::vector<double> m_ours;
    std::vector<double> m_sqlite;
};

}  // namespace bench
