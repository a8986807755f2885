/*
 * Judges a finished run and writes it out as tables. Both checkRun and writeCsvs take the players'
 * traces and the promised odds, and both go through frequencyTests, so the printed verdicts and
 * those in the CSV use the same counts and the same limit. Chest and daily draws are pooled over
 * the players of all policies, while samples, stages, flows and milestones are grouped by policy.
 * Nothing here changes the run; promisesOf has to be called first to collect the tables it is held
 * against.
 */
#include "Report.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>

#include "data/DataCenterEx.h"

namespace economy {
namespace {

// The chance of a false alarm allowed for all frequency tables together; frequencyTests splits it
// among them.
constexpr double kSignificance = 0.01;

// The format must take exactly one double. The buffer holds 63 characters and the end mark; longer
// text is cut.
std::string format(const char* fmt, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, fmt, value);
    return buffer;
}

// Nearest-rank percentile of sorted values.
template <class T>
T percentile(const std::vector<T>& sorted, double p) {
    // No values give 0, which ends up in the CSV as a plain 0; milestones.csv relies on this when
    // no player reached a goal.
    if (sorted.empty()) {
        return T{};
    }
    // Adding 0.5 before the cut rounds to the nearest position. With 11 values p = 0.10 gives 1.5,
    // so index 1; with 4 values p = 0.50 gives 2.0, so index 2, the upper of the two middle ones.
    std::size_t rank = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(rank, sorted.size() - 1)];
}

// Takes its values by copy because it sorts them. Starts with a comma, so it continues a row that
// already has its first cells.
template <class T>
void writeBand(std::ofstream& out, std::vector<T> values) {
    std::sort(values.begin(), values.end());
    out << ',' << percentile(values, 0.10) << ',' << percentile(values, 0.50) << ','
        << percentile(values, 0.90);
}

// Names in order of first appearance, which fixes the order of the policy rows in the CSVs; a
// sorted set would reorder them.
std::vector<std::string> policiesIn(const RunOutput& run) {
    std::vector<std::string> names;
    for (const PlayerTrace& t : run.players) {
        if (std::find(names.begin(), names.end(), t.policy) == names.end()) {
            names.push_back(t.policy);
        }
    }
    return names;
}

// Writes one row per policy and sample index, with the 10th, 50th and 90th percentile of each
// amount across the players. The header has to keep the order of the writeBand calls below.
void writeSamplesCsv(std::ofstream& out, const RunOutput& run, bool days) {
    out << (days ? "policy,day" : "policy,round")
        << ",players,coins_p10,coins_p50,coins_p90,credits_p10,credits_p50,credits_p90,xp_p10,xp_p50,xp_p90,"
           "level_p10,level_p50,level_p90,out_of_credits_share\n";
    for (const std::string& policy : policiesIn(run)) {
        // Keyed by round or day in an ordered map, so the rows come out in rising order.
        std::map<int32_t, std::vector<const Sample*>> byIndex;
        for (const PlayerTrace& t : run.players) {
            if (t.policy != policy) {
                continue;
            }
            // Both sides of the choice are vectors inside the run, so no copy is made and the
            // pointers kept in byIndex stay valid as long as the run does.
            for (const Sample& s : days ? t.daySamples : t.roundSamples) {
                byIndex[s.index].push_back(&s);
            }
        }
        for (const auto& [index, samples] : byIndex) {
            std::vector<int64_t> coins;
            std::vector<int64_t> credits;
            std::vector<int64_t> xp;
            std::vector<int32_t> level;
            int64_t out_of_credits = 0;
            for (const Sample* s : samples) {
                coins.push_back(s->coins);
                credits.push_back(s->credits);
                xp.push_back(s->xp);
                level.push_back(s->level);
                out_of_credits += s->outOfCredits;
            }
            // The number of samples is written because it can differ between indexes: a player who
            // stopped earlier has no sample at the later ones, and the bands then describe fewer
            // players.
            out << policy << ',' << index << ',' << samples.size();
            writeBand(out, coins);
            writeBand(out, credits);
            writeBand(out, xp);
            writeBand(out, level);
            // The flags were summed as 0 or 1, so 3 players out of credits among 12 give 0.250000.
            // There is at least one sample here, since an index enters the map only with one.
            out << ','
                << format("%.6f", static_cast<double>(out_of_credits) / static_cast<double>(samples.size()))
                << '\n';
        }
    }
}

// A key that is new to the sum starts at 0, so the two maps need not hold the same keys.
void addCounts(std::map<std::string, int64_t>& into, const std::map<std::string, int64_t>& from) {
    for (const auto& [key, count] : from) {
        into[key] += count;
    }
}

// Adds up the chest draws of all players whatever their policy, to give each stage's test as many
// draws as the run has.
std::vector<std::map<std::string, int64_t>> chestCounts(const RunOutput& run) {
    std::vector<std::map<std::string, int64_t>> counts(kStages);
    for (const PlayerTrace& t : run.players) {
        for (std::size_t s = 0; s < t.chests.size(); ++s) {
            addCounts(counts[s], t.chests[s]);
        }
    }
    return counts;
}

struct DailyCounts {
    std::map<std::string, int64_t> dealt;
    std::map<std::string, int64_t> won;
};

// Dealt and matched prizes are kept apart because each is tested against odds of its own.
DailyCounts dailyCounts(const RunOutput& run) {
    DailyCounts counts;
    for (const PlayerTrace& t : run.players) {
        addCounts(counts.dealt, t.dailyDealt);
        addCounts(counts.won, t.dailyWon);
    }
    return counts;
}

// The order matters: an outcome the table does not promise fails even when there were too few
// draws for a p-value. A p-value exactly at the limit passes.
std::string verdict(const ChiSquare& test, double alpha) {
    if (test.unexpectedOutcome) {
        return "fail";
    }
    if (!test.tested) {
        return "too_few_draws";
    }
    return test.pValue < alpha ? "fail" : "pass";
}

// The results with the limit that holds for each one of them. The limit is only final once
// frequencyTests has seen how many tables could be tested.
struct FrequencyTests {
    std::vector<std::pair<std::string, ChiSquare>> tests;  // name, result
    double alpha = kSignificance;
};

// Tests each stage's chest table and then the two daily tables. Index s of the counts and of the
// promises both mean stage s + 1, so promises.chests needs kStages entries.
FrequencyTests frequencyTests(const RunOutput& run, const Promises& promises) {
    FrequencyTests all;
    const auto chests = chestCounts(run);
    for (int s = 0; s < kStages; ++s) {
        all.tests.emplace_back(
            "chest stage " + std::to_string(s + 1),
            chiSquareTest(chests[static_cast<std::size_t>(s)], promises.chests[static_cast<std::size_t>(s)]));
    }
    const DailyCounts daily = dailyCounts(run);
    all.tests.emplace_back("daily prizes dealt", chiSquareTest(daily.dealt, promises.dailyDealt));
    all.tests.emplace_back("daily prize matched", chiSquareTest(daily.won, promises.dailyWon));
    // Tables with too few draws do not count, as they cannot raise a false alarm through their
    // p-value.
    int tested = 0;
    for (const auto& [name, test] : all.tests) {
        tested += test.tested ? 1 : 0;
    }
    // With all 14 tables tested the limit for each is 0.01 / 14, about 0.00071; with 2 tested it
    // is 0.005. The max keeps a run without any tested table from dividing by 0.
    all.alpha = kSignificance / std::max(1, tested);
    return all;
}

// Total of one flow over the given players; the caller picks them, here those of one policy.
int64_t sumFlow(const std::vector<const PlayerTrace*>& players, Currency currency, Flow flow) {
    int64_t total = 0;
    for (const PlayerTrace* t : players) {
        total += t->ledger.flow(currency, flow);
    }
    return total;
}

}  // namespace

// Reads the odds and the level limit from the game's own data centre, so the run is held to the
// tables the game has loaded and not to a second copy of them.
Promises promisesOf(DataCenterEx& center) {
    Promises promises;
    promises.chests = chestOdds(center);
    promises.dailyDealt = dailyDealtOdds(center);
    promises.dailyWon = dailyWonOdds(center);
    promises.maxLevel = center.m_max_level;
    return promises;
}

// Collects a line for each finding and carries on after a failure, so one report shows all that is
// wrong. The balance and level checks set the result first; the frequency tests can only turn it
// to failed.
CheckResult checkRun(const RunOutput& run, const Promises& promises) {
    CheckResult result;
    int broken = 0;
    int negative = 0;
    int beyond = 0;
    for (const PlayerTrace& t : run.players) {
        // The currency number is also the index into ledger.end, so the two must keep the same
        // order.
        for (int c = 0; c < kCurrencies; ++c) {
            const auto currency = static_cast<Currency>(c);
            const int64_t expected = t.ledger.expectedEnd(currency);
            const int64_t actual = t.ledger.end[static_cast<std::size_t>(c)];
            if (expected != actual) {
                // Counts every mismatch but spells out only the first five, to keep a broken run
                // readable. The count is of player and currency pairs, so one player wrong in
                // coins and XP adds 2.
                if (++broken <= 5) {
                    result.lines.push_back("FAIL conservation: " + t.policy + " player " +
                                           std::to_string(t.player) + " " + currencyName(currency) +
                                           ": start + grants - costs = " + std::to_string(expected) +
                                           ", wallet " + std::to_string(actual));
                }
            }
        }
        // Counts players, not events: the flag is set or not however often a balance went below 0.
        negative += t.negativeBalance ? 1 : 0;
        // Levels count from 0 here, so with a maxLevel of 50 a highestLevel of 49 is the last
        // allowed and 50 is beyond.
        beyond += t.highestLevel > promises.maxLevel - 1 ? 1 : 0;
    }
    const std::string players = std::to_string(run.players.size());
    result.lines.push_back((broken == 0 ? "ok   conservation: " : "FAIL conservation: ") + players +
                           " players, coins, credits, XP and powerups: start + grants - costs = end" +
                           (broken ? " (" + std::to_string(broken) + " mismatches)" : ""));
    result.lines.push_back((negative == 0 ? "ok   " : "FAIL ") + std::string("no negative balance: ") +
                           std::to_string(negative) + " players went below 0");
    result.lines.push_back((beyond == 0 ? "ok   " : "FAIL ") + std::string("no level beyond the table: ") +
                           std::to_string(beyond) + " players beyond level " +
                           std::to_string(promises.maxLevel));
    // Must come before the frequency loop, which keeps an earlier failure and adds its own.
    result.passed = broken == 0 && negative == 0 && beyond == 0;

    const FrequencyTests frequencies = frequencyTests(run, promises);
    for (const auto& [name, test] : frequencies.tests) {
        const std::string v = verdict(test, frequencies.alpha);
        char line[256];
        // The line is cut to the buffer if a name is very long. The verdict too_few_draws is shown
        // as skip.
        std::snprintf(line, sizeof line,
                      "%s frequencies, %s: %lld draws, chi2 %.2f, %d dof, p %.4g (fails below %.4g)",
                      v == "fail" ? "FAIL" : (v == "pass" ? "ok  " : "skip"), name.c_str(),
                      static_cast<long long>(test.draws), test.statistic, test.degreesOfFreedom, test.pValue,
                      frequencies.alpha);
        result.lines.emplace_back(line);
        // Only fail counts against the run; a table with too few draws leaves the result as it
        // was.
        result.passed = result.passed && v != "fail";
    }
    return result;
}

// Each file has its own block, so its stream is closed before the next one opens. Existing files
// of the same names are replaced.
bool writeCsvs(const std::string& folder, const RunOutput& run, const Promises& promises) {
    bool ok = true;
    // Opens one file and remembers a failure in ok, which never turns back to true. After a failed
    // open the writes to that stream do nothing and the other files are still tried.
    auto open = [&](const char* name) {
        std::ofstream out(folder + "/" + name);
        ok = ok && static_cast<bool>(out);
        return out;
    };
    {
        std::ofstream out = open("rounds.csv");
        writeSamplesCsv(out, run, false);
    }
    {
        std::ofstream out = open("days.csv");
        writeSamplesCsv(out, run, true);
    }
    {
        std::ofstream out = open("stages.csv");
        out << "policy,stage,rounds,cards,bingos,credits_spent,credits_won,coins_won\n";
        for (const std::string& policy : policiesIn(run)) {
            // Sums over the players of one policy, index 0 for stage 1. Stages nobody played keep
            // their zeros and still get a row.
            std::array<StageTally, kStages> sums{};
            for (const PlayerTrace& t : run.players) {
                if (t.policy != policy) {
                    continue;
                }
                for (std::size_t s = 0; s < sums.size(); ++s) {
                    sums[s].rounds += t.stages[s].rounds;
                    sums[s].cards += t.stages[s].cards;
                    sums[s].bingos += t.stages[s].bingos;
                    sums[s].creditsSpent += t.stages[s].creditsSpent;
                    sums[s].creditsWon += t.stages[s].creditsWon;
                    sums[s].coinsWon += t.stages[s].coinsWon;
                }
            }
            for (std::size_t s = 0; s < sums.size(); ++s) {
                out << policy << ',' << s + 1 << ',' << sums[s].rounds << ',' << sums[s].cards << ','
                    << sums[s].bingos << ',' << sums[s].creditsSpent << ',' << sums[s].creditsWon << ','
                    << sums[s].coinsWon << '\n';
            }
        }
    }
    {
        std::ofstream out = open("block_percent.csv");
        out << "block_percent,rounds,cards,bingos,bingos_per_card\n";
        // Rows follow the order of run.sweep. A point without cards gets 0 for its ratio instead
        // of a division by 0.
        for (const SweepPoint& p : run.sweep) {
            out << p.blockPercent << ',' << p.rounds << ',' << p.cards << ',' << p.bingos << ','
                << format("%.6f",
                          p.cards ? static_cast<double>(p.bingos) / static_cast<double>(p.cards) : 0.0)
                << '\n';
        }
    }
    // Computed once, ahead of the files, from the same function checkRun uses, so
    // frequency_tests.csv agrees with the printed lines.
    const FrequencyTests frequencies = frequencyTests(run, promises);
    {
        std::ofstream out = open("chests.csv");
        out << "stage,key,draws,observed_share,expected_share\n";
        const auto counts = chestCounts(run);
        for (int s = 0; s < kStages; ++s) {
            const auto& observed = counts[static_cast<std::size_t>(s)];
            int64_t total = 0;
            for (const auto& [key, count] : observed) {
                total += count;
            }
            // The union of promised and drawn keys: a promised reward that never came shows 0
            // draws, and a drawn one that was not promised shows an expected share of 0. The set
            // also removes duplicates and sorts the rows.
            std::set<std::string> keys;
            for (const auto& [key, share] : promises.chests[static_cast<std::size_t>(s)]) {
                keys.insert(key);
            }
            for (const auto& [key, count] : observed) {
                keys.insert(key);
            }
            for (const std::string& key : keys) {
                const auto seen = observed.find(key);
                const int64_t count = seen != observed.end() ? seen->second : 0;
                const auto promised = promises.chests[static_cast<std::size_t>(s)].find(key);
                const double expected =
                    promised != promises.chests[static_cast<std::size_t>(s)].end() ? promised->second : 0.0;
                // Shares are within the stage: 30 draws of a key among 120 give 0.250000. A stage
                // without draws gets 0 for each key.
                out << s + 1 << ',' << key << ',' << count << ','
                    << format("%.6f", total ? static_cast<double>(count) / static_cast<double>(total) : 0.0)
                    << ',' << format("%.6f", expected) << '\n';
            }
        }
    }
    {
        std::ofstream out = open("frequency_tests.csv");
        out << "table,draws,chi2,dof,p_value,alpha,verdict\n";
        for (const auto& [name, test] : frequencies.tests) {
            out << name << ',' << test.draws << ',' << format("%.4f", test.statistic) << ','
                << test.degreesOfFreedom << ',' << format("%.6g", test.pValue) << ','
                << format("%.6g", frequencies.alpha) << ',' << verdict(test, frequencies.alpha) << '\n';
        }
    }
    {
        std::ofstream out = open("daily.csv");
        out << "key,dealt,dealt_share,expected_dealt_share,won,won_share,expected_won_share\n";
        const DailyCounts daily = dailyCounts(run);
        // Separate totals, because dealt prizes and matched prizes are different counts and each
        // share needs its own base.
        int64_t dealtTotal = 0;
        int64_t wonTotal = 0;
        for (const auto& [key, count] : daily.dealt) {
            dealtTotal += count;
        }
        for (const auto& [key, count] : daily.won) {
            wonTotal += count;
        }
        // Rows follow the promised dealt keys. Each of them must also be in promises.dailyWon,
        // since the at() below throws for a missing key.
        for (const auto& [key, share] : promises.dailyDealt) {
            const int64_t dealt = daily.dealt.count(key) ? daily.dealt.at(key) : 0;
            const int64_t won = daily.won.count(key) ? daily.won.at(key) : 0;
            out << key << ',' << dealt << ','
                << format("%.6f",
                          dealtTotal ? static_cast<double>(dealt) / static_cast<double>(dealtTotal) : 0.0)
                << ',' << format("%.6f", share) << ',' << won << ','
                << format("%.6f", wonTotal ? static_cast<double>(won) / static_cast<double>(wonTotal) : 0.0)
                << ',' << format("%.6f", promises.dailyWon.at(key)) << '\n';
        }
    }
    {
        std::ofstream out = open("flows.csv");
        out << "policy,currency,flow,direction,amount,per_round\n";
        for (const std::string& policy : policiesIn(run)) {
            std::vector<const PlayerTrace*> players;
            // The rounds of the whole policy, the base for per_round: an amount of 5000 over 2000
            // rounds gives 2.5000.
            int64_t rounds = 0;
            for (const PlayerTrace& t : run.players) {
                if (t.policy == policy) {
                    players.push_back(&t);
                    rounds += t.rounds;
                }
            }
            for (int c = 0; c < kCurrencies; ++c) {
                for (int f = 0; f < kFlows; ++f) {
                    const int64_t amount = sumFlow(players, static_cast<Currency>(c), static_cast<Flow>(f));
                    // Most pairs of currency and flow may not occur at all; only those with an
                    // amount get a row.
                    if (amount == 0) {
                        continue;
                    }
                    out << policy << ',' << currencyName(static_cast<Currency>(c)) << ','
                        << flowName(static_cast<Flow>(f)) << ','
                        << (isCost(static_cast<Flow>(f)) ? "sink" : "source") << ',' << amount << ','
                        << format("%.4f",
                                  rounds ? static_cast<double>(amount) / static_cast<double>(rounds) : 0.0)
                        << '\n';
                }
            }
        }
    }
    {
        std::ofstream out = open("milestones.csv");
        out << "policy,players,rounds_p50,level10_reached_share,rounds_to_level10_p10,rounds_to_level10_p50,"
               "rounds_to_level10_p90,stage5_reached_share,rounds_to_stage5_p10,rounds_to_stage5_p50,"
               "rounds_to_stage5_p90,out_of_credits_day1_share,out_of_credits_by_day7_share,days_p50\n";
        for (const std::string& policy : policiesIn(run)) {
            // Holds only the players who reached the goal, so the percentiles are among them and
            // the share column tells how many they are. If 4 of 10 got there, the share is
            // 0.400000 and the percentiles rest on 4 values.
            std::vector<int32_t> level10;
            std::vector<int32_t> stage5;
            std::vector<int64_t> rounds;
            std::vector<int32_t> days;
            int players = 0;
            int day1 = 0;
            int day7 = 0;
            int livedDay1 = 0;
            int livedDay7 = 0;
            for (const PlayerTrace& t : run.players) {
                if (t.policy != policy) {
                    continue;
                }
                ++players;
                rounds.push_back(t.rounds);
                days.push_back(t.days);
                // Skips the -1 of a player who never got there, which would otherwise pull the
                // percentiles down.
                if (t.roundsToLevel10 >= 0) {
                    level10.push_back(t.roundsToLevel10);
                }
                if (t.roundsToStage5 >= 0) {
                    stage5.push_back(t.roundsToStage5);
                }
                // Stays true once any day so far ended a session out of credits, so the day 7
                // figure means by day 7 and not on day 7. This needs the samples in day order.
                bool stuck = false;
                for (const Sample& s : t.daySamples) {
                    stuck = stuck || s.outOfCredits != 0;
                    if (s.index == 1) {
                        ++livedDay1;
                        day1 += s.outOfCredits;
                    }
                    // Only players with a sample for day 7 count in the base, so a run of 5 days
                    // gives a share of 0 and does not count its players as having lived that day.
                    if (s.index == 7) {
                        ++livedDay7;
                        day7 += stuck ? 1 : 0;
                    }
                }
            }
            auto share = [](std::size_t part, int whole) {
                return format("%.6f", whole ? static_cast<double>(part) / whole : 0.0);
            };
            // percentile expects sorted values, and unlike writeBand nothing sorts them on the
            // way.
            std::sort(level10.begin(), level10.end());
            std::sort(stage5.begin(), stage5.end());
            std::sort(rounds.begin(), rounds.end());
            std::sort(days.begin(), days.end());
            out << policy << ',' << players << ',' << percentile(rounds, 0.5) << ','
                << share(level10.size(), players) << ',' << percentile(level10, 0.1) << ','
                << percentile(level10, 0.5) << ',' << percentile(level10, 0.9) << ','
                << share(stage5.size(), players) << ',' << percentile(stage5, 0.1) << ','
                << percentile(stage5, 0.5) << ',' << percentile(stage5, 0.9) << ','
                << share(static_cast<std::size_t>(day1), livedDay1) << ','
                << share(static_cast<std::size_t>(day7), livedDay7) << ',' << percentile(days, 0.5) << '\n';
        }
    }
    {
        std::ofstream out = open("players.csv");
        out << "policy,player,rounds,days,coins,credits,xp,powerups,level,pools_won,pools_expired,items_"
               "found,"
               "items_bought,daily_games,time_bought,balls_missed\n";
        for (const PlayerTrace& t : run.players) {
            // The level of the last day sampled; a player without a day sample is put at 1, the
            // lowest level as shown.
            const int32_t level = t.daySamples.empty() ? 1 : t.daySamples.back().level;
            // The four end values are written in the order of the header: coins, credits, XP,
            // powerups. This depends on the order of the currencies in the ledger.
            out << t.policy << ',' << t.player << ',' << t.rounds << ',' << t.days << ',' << t.ledger.end[0]
                << ',' << t.ledger.end[1] << ',' << t.ledger.end[2] << ',' << t.ledger.end[3] << ',' << level
                << ',' << t.poolsWon << ',' << t.poolsExpired << ',' << t.itemsFound << ',' << t.itemsBought
                << ',' << t.dailyGames << ',' << t.timeBought << ',' << t.ballsMissed << '\n';
        }
    }
    return ok;
}

}  // namespace economy
