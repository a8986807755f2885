// Complete 6-card rounds played by the round bot on the virtual clock: rounds per second on one
// core, and heap allocations per round (counted by the benchmarks' replaced global operator new).
#include <benchmark/benchmark.h>

#include "support/AllocationCount.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "round/MemoryRoundPlayerData.h"
#include "round/RoundBot.h"

namespace {

RoundStage stageTwelveSixCards() {
    RoundStage stage;
    stage.m_stage_id = 12;
    stage.m_xp_each_cell = 12;
    stage.m_credits_each_card = 10;
    stage.m_coin_each_coin_powerup = 5;
    stage.m_xp_each_xp_powerup = 24;
    stage.m_credit_each_credit_powerup = 6;
    stage.m_one_card_credits_need = 10;
    stage.m_duration = 140.0f;
    return stage;
}

void playRounds(benchmark::State& state, int powerupsOfEachKind, int blockPercent) {
    const RoundStage stage = stageTwelveSixCards();
    // Seeds count up from 1, one per round, so runs with equal iteration counts play the same
    // seeds.
    long seed = 1;
    long long balls = 0;
    long long allocationsBefore = bench::allocationCount();
    for (auto _ : state) {
        // Fresh for each round, so powerups spent in one cannot change the next; its setup is
        // inside the timed loop and its allocations count too.
        MemoryRoundPlayerData data;
        for (int kind = 0; kind < MemoryRoundPlayerData::kKinds; ++kind)
            data.setPowerupCount(static_cast<POWERUP_ITEM_TYPE>(kind), powerupsOfEachKind);
        RoundBotReport report =
            RoundBot(stage, data, {.seed = seed++, .cardCount = 6, .blockPercent = blockPercent}).play();
        balls += report.ballsDrawn;
        benchmark::DoNotOptimize(report.result.m_xp);
    }
    // Taken before the counters are filled in, since adding their entries can allocate.
    long long allocations = bench::allocationCount() - allocationsBefore;
    double rounds = static_cast<double>(state.iterations());
    // One item is one round, so the reported items per second are rounds per second.
    state.SetItemsProcessed(state.iterations());
    state.counters["allocs_per_round"] = static_cast<double>(allocations) / rounds;
    // A mean over all rounds: 50 balls over 2 rounds would give 25.
    state.counters["balls_per_round"] = static_cast<double>(balls) / rounds;
}

void BM_SixCardRound(benchmark::State& state) {
    playRounds(state, 3, 0);
}
// Same stage, seeds and powerups as BM_SixCardRound; only the block percentage differs.
void BM_SixCardRoundWithholding321(benchmark::State& state) {
    playRounds(state, 3, 321);
}
// A count of zero is still set for each kind, so the setup loop runs as in the other two.
void BM_SixCardRoundNoPowerups(benchmark::State& state) {
    playRounds(state, 0, 0);
}

BENCHMARK(BM_SixCardRound);
BENCHMARK(BM_SixCardRoundWithholding321);
BENCHMARK(BM_SixCardRoundNoPowerups);

}  // namespace

BENCHMARK_MAIN();
