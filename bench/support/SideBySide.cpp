/*
 * Turns the times collected by SideBySide's runs into benchmark counters: each side's median and
 * mean plus the ratio of the medians, all of them 0 when there are no samples.
 */
#include "SideBySide.h"

#include <algorithm>
#include <numeric>
#include <string>

namespace bench {

double median(std::vector<double> samples) {
    if (samples.empty())
        return 0;
    // Puts only the middle element in its sorted place, which is cheaper than a full sort; an even
    // count gives the upper middle, so 1, 2, 3, 4 yields 3.
    std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2),
                     samples.end());
    return samples[samples.size() / 2];
}

namespace {

double mean(const std::vector<double>& samples) {
    return samples.empty() ? 0
                           : std::accumulate(samples.begin(), samples.end(), 0.0) / double(samples.size());
}

}  // namespace

void SideBySide::report(benchmark::State& state, const char* unit) const {
    const double oursMedian = median(m_ours);
    const double sqliteMedian = median(m_sqlite);
    state.counters[std::string("ours_median_") + unit] = oursMedian;
    state.counters[std::string("sqlite_median_") + unit] = sqliteMedian;
    state.counters[std::string("ours_mean_") + unit] = mean(m_ours);
    state.counters[std::string("sqlite_mean_") + unit] = mean(m_sqlite);
    state.counters["ours_over_sqlite"] = sqliteMedian > 0 ? oursMedian / sqliteMedian : 0;
}

}  // namespace bench
