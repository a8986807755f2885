/*
 * Builds the promised share of each reward and measures how far drawn counts stray from it. The
 * share tables come from the game's own chest draw and daily pool; chiSquareTest sums the
 * deviations and hands the statistic to chiSquareSurvival, which picks one of two gamma expansions
 * for the p-value. chestOdds takes over the shared random generator while it runs.
 */
#include "Frequencies.h"

#include <algorithm>
#include <cmath>

#include "data/DataCenterEx.h"
#include "engine/core/Random.h"

namespace economy {
namespace {

// The regularised lower incomplete gamma P(a, x) by its series (x < a + 1) and the upper one
// Q(a, x) by its continued fraction (otherwise), as in the standard numerical recipe.
double lowerGammaSeries(double a, double x) {
    // Each term is the previous one times x / (a + n), so no factorial is ever formed. x must be
    // above 0 for the logarithm below.
    double term = 1.0 / a;
    double sum = term;
    for (int n = 1; n < 1000; ++n) {
        term *= x / (a + n);
        sum += term;
        if (std::fabs(term) < std::fabs(sum) * 1e-15) {
            break;
        }
    }
    return sum * std::exp(-x + a * std::log(x) - std::lgamma(a));
}

double upperGammaFraction(double a, double x) {
    constexpr double kTiny = 1e-300;
    double b = x + 1.0 - a;
    // Lentz's method: h gathers the product of the ratios c * d, and kTiny replaces a near-zero
    // value so that the next division stays finite.
    double c = 1.0 / kTiny;
    double d = 1.0 / b;
    double h = d;
    for (int i = 1; i < 1000; ++i) {
        const double an = -i * (i - a);
        b += 2.0;
        d = an * d + b;
        d = std::fabs(d) < kTiny ? kTiny : d;
        c = b + an / c;
        c = std::fabs(c) < kTiny ? kTiny : c;
        d = 1.0 / d;
        const double delta = d * c;
        h *= delta;
        if (std::fabs(delta - 1.0) < 1e-15) {
            break;
        }
    }
    return std::exp(-x + a * std::log(x) - std::lgamma(a)) * h;
}

}  // namespace

double chiSquareSurvival(double x, int k) {
    if (k <= 0) {
        return 1.0;
    }
    if (x <= 0) {
        return 1.0;
    }
    const double a = k / 2.0;
    const double half = x / 2.0;
    // For x = 2 and k = 2, a and half are both 1, so the series runs: 1 - 0.632 = 0.368.
    return half < a + 1.0 ? 1.0 - lowerGammaSeries(a, half) : upperGammaFraction(a, half);
}

std::vector<Odds> chestOdds(DataCenterEx& center) {
    std::vector<Odds> odds(12);
    engine::Rand48& generator = engine::Rand48::shared();
    for (int stage = 1; stage <= 12; ++stage) {
        for (long roll = 0; roll < 100; ++roll) {
            // With the roll fixed, a reward that 7 of the 100 rolls lead to ends at 0.07.
            generator.setOverride([roll] { return roll; });
            const int reward = center.getRewardWhenOpenChest(stage);
            const auto key = center.m_reward_keys.find(static_cast<REWARDS>(reward));
            odds[static_cast<std::size_t>(stage - 1)]
                [key != center.m_reward_keys.end() ? key->second : "?"] += 0.01;
        }
    }
    // The generator is shared: an override left behind would feed 99 to later draws.
    generator.setOverride(nullptr);
    return odds;
}

Odds dailyDealtOdds(const DataCenterEx& center) {
    Odds odds;
    for (const std::string& key : center.m_daily_bonus_pool) {
        odds[key] = 1.0 / static_cast<double>(center.m_daily_bonus_pool.size());
    }
    return odds;
}

Odds dailyWonOdds(const DataCenterEx& center) {
    return dailyDealtOdds(center);
}

ChiSquare chiSquareTest(const std::map<std::string, int64_t>& observed, const Odds& odds) {
    ChiSquare test;
    for (const auto& [key, count] : observed) {
        test.draws += count;
        if (count > 0 && odds.count(key) == 0) {
            test.unexpectedOutcome = true;
        }
    }
    if (test.draws == 0) {
        return test;
    }
    double smallestExpected = 1e300;
    // Walking the odds rather than the counts lets an outcome that never came up add its full
    // expected count. With share 0.25 and 40 draws, 10 are expected, so 14 seen add 16 / 10 = 1.6.
    for (const auto& [key, share] : odds) {
        const double expected = share * static_cast<double>(test.draws);
        smallestExpected = std::min(smallestExpected, expected);
        const auto seen = observed.find(key);
        const double count = seen != observed.end() ? static_cast<double>(seen->second) : 0.0;
        test.statistic += (count - expected) * (count - expected) / expected;
    }
    test.degreesOfFreedom = static_cast<int>(odds.size()) - 1;
    test.tested = smallestExpected >= 5.0;
    test.pValue = chiSquareSurvival(test.statistic, test.degreesOfFreedom);
    return test;
}

}  // namespace economy
