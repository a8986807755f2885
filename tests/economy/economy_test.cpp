/*
 * Checks the economy simulation from its statistics up to whole runs. The chi-square tests feed
 * hand-picked counts to the test function and confirm that the chest odds taken from the game's
 * data add up. The run tests build a small plan, execute it with runPlan, and either compare the
 * written text of two runs or pass the output to checkRun with the promises derived from the same
 * data centre. The log sink is process-wide state, so code that replaces it has to put it back.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "data/DataCenterEx.h"
#include "engine/services/Log.h"

#include "Frequencies.h"
#include "Report.h"
#include "Workers.h"

namespace economy {
namespace {

// The seed is fixed and only the worker count varies, so two plans from here should give
// comparable runs. Two policies with three players each make six traces.
RunPlan smallPlan(int workers) {
    RunPlan plan;
    plan.config.seed = 3;
    plan.config.rounds = 40;
    plan.config.sweepRounds = 3;
    plan.policies = {*policyNamed("perfect"), *policyNamed("slow")};
    plan.players = 3;
    plan.workers = workers;
    return plan;
}

// Flattens a run to one string, traces first and sweep points after, so one comparison covers
// everything they write, including their order.
std::string textOf(const RunOutput& run) {
    std::ostringstream out;
    for (const PlayerTrace& t : run.players) {
        t.write(out);
    }
    for (const SweepPoint& p : run.sweep) {
        p.write(out);
    }
    return out.str();
}

class EconomyRun : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogSink([](const std::string&) {});
    }
    void TearDown() override { engine::setLogSink(nullptr); }
};

// The critical values are rounded to three decimals, hence the tolerance of 5e-4 rather than an
// exact match.
TEST(ChiSquare, SurvivalMatchesTheTablesCriticalValues) {
    struct Case {
        double x;
        int k;
        double p;
    };
    for (const Case c : {Case{6.635, 1, 0.01}, Case{3.841, 1, 0.05}, Case{23.209, 10, 0.01},
                         Case{29.141, 14, 0.01}, Case{14.0, 14, 0.4497}}) {
        EXPECT_NEAR(chiSquareSurvival(c.x, c.k), c.p, 5e-4) << c.x << " with " << c.k << " dof";
    }
}

// With 10000 draws the odds expect 5000, 3000 and 2000, so the fair counts give a statistic of 0
// and a p-value of 1. The skewed ones give 1000²/5000 + 0 + 1000²/2000 = 700. "D" has no entry in
// the odds, which must be flagged whatever the counts.
TEST(ChiSquare, CountsOnTheOddsPassAndSkewedCountsFail) {
    const Odds odds{{"A", 0.5}, {"B", 0.3}, {"C", 0.2}};
    const ChiSquare fair = chiSquareTest({{"A", 5000}, {"B", 3000}, {"C", 2000}}, odds);
    EXPECT_TRUE(fair.tested);
    EXPECT_NEAR(fair.pValue, 1.0, 1e-9);
    const ChiSquare skewed = chiSquareTest({{"A", 4000}, {"B", 3000}, {"C", 3000}}, odds);
    EXPECT_LT(skewed.pValue, 1e-6);
    EXPECT_TRUE(chiSquareTest({{"A", 10}, {"D", 1}}, odds).unexpectedOutcome);
    EXPECT_FALSE(chiSquareTest({{"A", 3}, {"B", 2}}, odds).tested);  // too few draws to judge
}

TEST(ChiSquare, ChestOddsComeFromTheGamesOwnDraw) {
    // This test does not use the EconomyRun fixture, so it silences and restores the log itself.
    engine::setLogSink([](const std::string&) {});
    const std::vector<Odds> odds = chestOdds(*DataCenterEx::sharedCenter());
    engine::setLogSink(nullptr);
    ASSERT_EQ(odds.size(), 12u);
    EXPECT_NEAR(odds[0].at("POWERUP_1"), 0.23, 1e-9);
    EXPECT_NEAR(odds[0].at("CREDIT_1"), 0.10, 1e-9);
    EXPECT_NEAR(odds[11].at("CREDIT_5"), 0.01, 1e-9);
    EXPECT_NEAR(odds[11].at("POWERUP_4"), 0.23, 1e-9);  // slots 3 and 4 share the key
    for (const Odds& stage : odds) {
        double total = 0;
        for (const auto& [key, share] : stage) {
            total += share;
        }
        EXPECT_NEAR(total, 1.0, 1e-9);
    }
}

// Output must not depend on how the work is split, so the texts of one and three workers have to
// match character for character.
TEST_F(EconomyRun, PlayersKeepTheirBooksAndWorkerCountChangesNothing) {
    const RunOutput one = runPlan(smallPlan(1));
    const RunOutput three = runPlan(smallPlan(3));
    ASSERT_TRUE(one.ok) << one.error;
    ASSERT_TRUE(three.ok) << three.error;
    ASSERT_EQ(one.players.size(), 6u);
    EXPECT_EQ(textOf(one), textOf(three));

    const Promises promises = promisesOf(*DataCenterEx::sharedCenter());
    const CheckResult checks = checkRun(one, promises);
    EXPECT_TRUE(checks.passed);
    for (const PlayerTrace& t : one.players) {
        EXPECT_EQ(t.rounds, 40);
        EXPECT_EQ(t.ledger.start[0], 800);  // a fresh install each
        EXPECT_EQ(t.ledger.start[1], 20);
        for (int c = 0; c < kCurrencies; ++c) {
            EXPECT_EQ(t.ledger.expectedEnd(static_cast<Currency>(c)),
                      t.ledger.end[static_cast<std::size_t>(c)]);
        }
        EXPECT_GT(t.ledger.flow(Currency::Credits, Flow::Cards), 0);
    }
}

TEST_F(EconomyRun, KeepingTheSaveInMemoryChangesNoResult) {
    // The report's players keep their records unencrypted in memory; through the game's encrypted
    // store they must play and book exactly the same.
    RunPlan plan = smallPlan(1);
    plan.sweep = false;
    const RunOutput memory = runPlan(plan);
    plan.config.sealedSaves = true;
    const RunOutput sealed = runPlan(plan);
    ASSERT_TRUE(memory.ok) << memory.error;
    ASSERT_TRUE(sealed.ok) << sealed.error;
    EXPECT_EQ(textOf(memory), textOf(sealed));
}

TEST_F(EconomyRun, ABrokenLedgerAndASkewedChestTableFailTheChecks) {
    RunPlan plan = smallPlan(2);
    plan.policies = {*policyNamed("perfect")};
    plan.players = 6;
    plan.config.rounds = 100;
    plan.sweep = false;
    RunOutput run = runPlan(plan);
    ASSERT_TRUE(run.ok) << run.error;
    Promises promises = promisesOf(*DataCenterEx::sharedCenter());
    // The untouched run has to pass first; otherwise the failures below would prove nothing about
    // the tampering.
    ASSERT_TRUE(checkRun(run, promises).passed);

    // Stage 4's table (where these players open most chests) promising ten points less of its
    // likeliest reward and ten more of its rarest.
    Promises skewed = promises;
    // Moving the same 0.10 from one key to the other keeps the table's total unchanged, so only
    // the distribution is wrong.
    skewed.chests[3]["COINS_50"] -= 0.10;
    skewed.chests[3]["CREDIT_2"] += 0.10;
    EXPECT_FALSE(checkRun(run, skewed).passed);

    // Works on a copy and checks it against the unskewed promises, leaving the ledger as the only
    // thing that can fail.
    RunOutput leaky = run;
    leaky.players[2].ledger.end[0] += 1;  // one coin that no grant explains
    EXPECT_FALSE(checkRun(leaky, promises).passed);
}

}  // namespace
}  // namespace economy
