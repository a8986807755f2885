// bingo-economy: simulates many players from a fresh install on the game's own rules, writes a CSV per
// measure, draws the plots and checks that the economy keeps its books. See README ("Economy report").
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "data/DataCenterEx.h"
#include "engine/services/Log.h"

#include "BuildPaths.h"
#include "Report.h"
#include "Workers.h"

namespace {

void usage() {
    std::printf(
        "usage: bingo-economy [--players N] [--rounds N | --days N] [--policy perfect|slow|nopowerups|all]\n"
        "                     [--block-percent N] [--seed N] [--workers N] [--out DIR]\n"
        "                     [--sweep-rounds N] [--sessions-per-day N] [--session-rounds N]\n"
        "                     [--no-plots] [--progress|--no-progress] [--skew-chest-table STAGE]\n"
        "                     [--sealed-saves]\n");
}

bool parseNumber(const char* text, long long& value) {
    // strtoll skips leading blanks and takes a sign. The two tests after it refuse text with no
    // digits and text with anything left over: "12" passes, "12x" and "" do not. A number too
    // large for long long comes back clamped to the type's limit, so it is the caller's range
    // check that turns it away.
    char* end = nullptr;
    value = std::strtoll(text, &end, 10);
    return end != text && *end == '\0';
}

// Moves ten points of a stage's promised chest odds from its likeliest reward to its least likely one:
// a table the draws do not follow, which the frequency check has to catch.
void skewChestTable(economy::Promises& promises, int stage) {
    // Stages count from 1 and the vector from 0, so stage 1 is index 0; at() throws for a stage
    // outside the table.
    economy::Odds& odds = promises.chests.at(static_cast<std::size_t>(stage - 1));
    auto most = odds.begin();
    auto least = odds.begin();
    for (auto it = odds.begin(); it != odds.end(); ++it) {
        // The comparisons are strict, so among equal shares the first in key order is kept.
        most = it->second > most->second ? it : most;
        least = it->second < least->second ? it : least;
    }
    // The same ten points leave one share and enter the other, so the shares still add up to 1:
    // 0.40 and 0.05 become 0.30 and 0.15.
    most->second -= 0.10;
    least->second += 0.10;
}

}  // namespace

// Exit status 2 means a bad command line or an output folder that cannot be created, 1 a failed
// run, CSV, plot or check, and 0 that the checks passed.
int main(int argc, char** argv) {
    economy::RunPlan plan;
    // With a round count above 0 a player's run ends by rounds and the day count is ignored. The
    // player count is per policy, so the defaults with "all" simulate 300 players.
    plan.config.rounds = 200;
    plan.players = 100;
    // hardware_concurrency may return 0 when the count is unknown; the floor keeps at least one
    // worker.
    plan.workers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    plan.progress = ::isatty(2) != 0;
    std::string policy = "all";
    std::string out = "economy-report";
    bool plots = true;
    int skewStage = 0;

    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Reads the value after the current option and advances i past it, so the loop does not
        // take it for an option. The bounds test comes first, since the value may be missing. A
        // bad value ends the process here.
        auto number = [&](long long low, long long high, long long& value) {
            if (i + 1 >= argc || !parseNumber(argv[i + 1], value) || value < low || value > high) {
                std::fprintf(stderr, "bingo-economy: %s needs a number from %lld to %lld\n", arg.c_str(), low,
                             high);
                std::exit(2);
            }
            ++i;
        };
        long long v = 0;
        if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        }
        if (arg == "--players") {
            number(1, 10'000'000, v);
            plan.players = static_cast<int>(v);
        } else if (arg == "--rounds") {
            number(1, 1'000'000'000, v);
            plan.config.rounds = v;
            // Rounds and days exclude each other, so each option clears the other and the last one
            // given wins.
            plan.config.days = 0;
        } else if (arg == "--days") {
            number(1, 3650, v);
            plan.config.days = static_cast<int>(v);
            // Without this the default of 200 rounds would still decide when a player stops.
            plan.config.rounds = 0;
        } else if (arg == "--block-percent") {
            number(0, 999, v);
            plan.config.blockPercent = static_cast<int>(v);
        } else if (arg == "--seed") {
            number(0, 0x7FFFFFFF, v);
            plan.config.seed = static_cast<long>(v);
        } else if (arg == "--workers") {
            number(1, 1024, v);
            plan.workers = static_cast<int>(v);
        } else if (arg == "--sweep-rounds") {
            number(0, 1'000'000, v);
            plan.config.sweepRounds = static_cast<int>(v);
            // 0 rounds switches the sweep off altogether.
            plan.sweep = v > 0;
        } else if (arg == "--sessions-per-day") {
            number(1, 24, v);
            plan.config.sessionsPerDay = static_cast<int>(v);
        } else if (arg == "--session-rounds") {
            number(1, 10'000, v);
            plan.config.roundsPerSession = static_cast<int>(v);
        } else if (arg == "--skew-chest-table") {
            number(1, 12, v);
            skewStage = static_cast<int>(v);
        } else if (arg == "--policy" || arg == "--out") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "bingo-economy: %s needs a value\n", arg.c_str());
                return 2;
            }
            (arg == "--policy" ? policy : out) = argv[++i];
        } else if (arg == "--sealed-saves") {
            plan.config.sealedSaves = true;
        } else if (arg == "--no-plots") {
            plots = false;
        } else if (arg == "--progress") {
            plan.progress = true;
        } else if (arg == "--no-progress") {
            plan.progress = false;
        } else {
            std::fprintf(stderr, "bingo-economy: unknown option %s (see --help)\n", arg.c_str());
            return 2;
        }
    }
    for (const std::string& name : economy::policyNames()) {
        if (policy == "all" || policy == name) {
            // Policies are added in the order of policyNames(), which also fixes the order of the
            // players in the results. An unknown name matches nothing and leaves the list empty.
            plan.policies.push_back(*economy::policyNamed(name));
        }
    }
    if (plan.policies.empty()) {
        std::fprintf(stderr, "bingo-economy: unknown policy %s (see --help)\n", policy.c_str());
        return 2;
    }
    // Done before the simulation, so a bad path fails at once. An existing folder is reused, and
    // mkdir creates only the last part of the path.
    if (::mkdir(out.c_str(), 0755) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "bingo-economy: cannot create %s: %s\n", out.c_str(), std::strerror(errno));
        return 2;
    }

    // The game's diagnostic lines would cost more than the rounds.
    engine::setLogMuted(true);
    economy::Promises promises = economy::promisesOf(*DataCenterEx::sharedCenter());
    if (skewStage > 0) {
        // Only the promises change; the plan knows nothing of the skew, so the draws stay as they
        // were.
        skewChestTable(promises, skewStage);
    }

    const economy::RunOutput run = economy::runPlan(plan);
    if (!run.ok) {
        std::fprintf(stderr, "bingo-economy: %s\n", run.error.c_str());
        return 1;
    }
    long long playerRounds = 0;
    long long sweepRounds = 0;
    for (const auto& t : run.players) {
        playerRounds += t.rounds;
    }
    for (const auto& p : run.sweep) {
        // Each of the 101 points counts its own rounds: at 200 per point the sweep adds 20,200.
        sweepRounds += p.rounds;
    }
    const double rate = static_cast<double>(playerRounds + sweepRounds) / run.seconds;
    std::printf(
        "%zu players, %lld rounds (and %lld of the block_percent sweep) in %.2f s on %d workers: %.0f "
        "rounds/s, "
        "%.0f rounds/s per worker\n",
        run.players.size(), playerRounds, sweepRounds, run.seconds, plan.workers, rate, rate / plan.workers);

    // Written before the checks, so a run that fails them still leaves its figures to look into.
    if (!economy::writeCsvs(out, run, promises)) {
        std::fprintf(stderr, "bingo-economy: cannot write the CSVs into %s\n", out.c_str());
        return 1;
    }
    const economy::CheckResult checks = economy::checkRun(run, promises);
    for (const std::string& line : checks.lines) {
        std::printf("%s\n", line.c_str());
    }
    if (plots) {
        // BINGO_ECONOMY_PLOTS has to be a string literal, as it is joined to its neighbours at
        // compile time.
        const std::string command = "/usr/bin/python3 '" BINGO_ECONOMY_PLOTS "' '" + out + "'";
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr,
                         "bingo-economy: the plots could not be drawn (python3-matplotlib installed?)\n");
            return 1;
        }
    }
    std::printf("report: %s/index.html\n", out.c_str());
    std::printf("%s\n", checks.passed ? "all checks passed" : "CHECKS FAILED");
    return checks.passed ? 0 : 1;
}
