/*
 * Sets up one six-card round over its own settings store and drives it, frame by frame, into a
 * heavy state that can then be timed. The constructor opens the store and chains sync, data center
 * and screens, each built on the one before; buildScene() puts the round on top of them. The round
 * pointer stays null until buildScene(), and makeBusy(), keepClockAlive() and holdClock() all
 * dereference it, so the order is usable(), buildScene(), run the scene, then makeBusy().
 */
#include "round/BusyRound.h"

#include <cstdlib>
#include <string>

#include "data/DataCenterEx.h"
#include "engine/backend/headless/HeadlessHarness.h"
#include "engine/core/Random.h"
#include "engine/services/FileUtils.h"
#include "engine/services/Settings.h"
#include "engine/ui/ParticleSystem.h"
#include "persist/DataSync.h"
#include "round/GameMainLayer.h"
#include "round_ui/ButtonsLayer.h"
#include "round_ui/RoundScreenSet.h"
#include "round_ui/TableLayer.h"
#include "support/BenchFolder.h"
#include "support/QuietLog.h"

namespace bench {
namespace {

constexpr int kCards = 6;
constexpr int kStage = 7;
constexpr long kSeed = 424242;

}  // namespace

// Members are destroyed from the last to the first, so the order here matters: the round goes
// before the screens, the screens before the data center, and that before the sync it was given a
// raw pointer to.
struct BusyRound::Parts {
    // The round's log lines would be timed too.
    QuietLog quiet;
    BenchFolder folder{"round_screen", "busy_round"};
    std::unique_ptr<DataSync> sync;
    std::unique_ptr<DataCenterEx> center;
    std::unique_ptr<RoundScreenSet> screens;
    engine::RefPtr<GameMainLayer> round;
};

BusyRound::BusyRound() : m_parts(std::make_unique<Parts>()) {
    // Returning here leaves `center` null, which is what usable() reports.
    if (!m_parts->folder.usable() || !engine::Settings::shared().open(m_parts->folder.path()))
        return;
    engine::Settings::shared().setBool("game_tips", false);
    m_parts->sync = std::make_unique<DataSync>("356938035643809");
    m_parts->center = std::make_unique<DataCenterEx>(m_parts->sync.get());
    m_parts->center->m_current_stage = kStage;
    m_parts->center->m_current_inner_level = kCards;
    m_parts->screens = std::make_unique<RoundScreenSet>(m_parts->center.get());
}

BusyRound::~BusyRound() {
    m_parts->round = nullptr;
    engine::Settings::shared().close();
}

bool BusyRound::usable() const {
    return m_parts->center != nullptr;
}

GameMainLayer* BusyRound::round() const {
    return m_parts->round.get();
}

engine::RefPtr<engine::Scene> BusyRound::buildScene() {
    // Seeded before the round is created, so draws from the shared generator start from the same
    // point on each run.
    engine::Rand48::shared().seed(kSeed);
    m_parts->round = GameMainLayer::create(*m_parts->center, kStage, kCards, 0, *m_parts->screens);
    auto scene = engine::Scene::create();
    scene->addChild(m_parts->round.get());
    return scene;
}

void BusyRound::keepClockAlive() {
    auto* bar = dynamic_cast<ButtonsLayer*>(m_parts->round->controlBar());
    // With 20 seconds left, 40 are added to make 60; at 30 or more the clock is left alone.
    if (bar && bar->clock().remaining() < 30.0f)
        bar->addTime(60.0f - bar->clock().remaining());
}

void BusyRound::holdClock() {
    if (auto* bar = dynamic_cast<ButtonsLayer*>(m_parts->round->controlBar()))
        bar->pauseTimer();
}

void BusyRound::makeBusy(engine::HeadlessHarness& harness) {
    GameMainLayer& round = *m_parts->round;
    auto* bar = dynamic_cast<ButtonsLayer*>(round.controlBar());
    // Through the countdown.
    harness.runSeconds(8.5);
    // Six balls: each daubed wherever it is (as the cards' own taps would), then the next one.
    for (int ball = 0; ball < 6; ++ball) {
        // Waits at most 60 frames for input to open, then goes on either way.
        for (int i = 0; i < 60 && !round.inputEnabled(); ++i)
            harness.runFrame();
        // Copied before the daubs, so the check after them can tell whether the round has already
        // moved on; asking again would then skip a ball.
        const int number = round.currentBall();
        for (int card = 0; card < kCards; ++card) {
            const CardMetaEx& meta = round.cards()[static_cast<std::size_t>(card)];
            for (std::size_t cell = 0; cell < meta.m_cells.size(); ++cell)
                if (meta.m_cells[cell].m_number == number && !meta.m_cells[cell].isMatched())
                    round.onTapCell(card, static_cast<int>(cell), bar->table(card));
        }
        if (round.currentBall() == number)
            round.onTapNextBall();
        keepClockAlive();
        harness.runSeconds(1.0);
    }
    // A bingo on every card: its first row daubed, then called.
    for (int card = 0; card < kCards; ++card) {
        for (int column = 0; column < 5; ++column) {
            // Cells are stored column by column, five to a column, so the first row is 0, 5, 10,
            // 15 and 20.
            const int cell = column * 5;
            if (!round.cards()[static_cast<std::size_t>(card)]
                     .m_cells[static_cast<std::size_t>(cell)]
                     .isMatched())
                round._updateCell2Matched(card, cell);
        }
        round.onTapBingoBtn(card, bar->table(card));
    }
    // Every card's star bursts keep going.
    for (int card = 0; card < kCards; ++card)
        for (int i = 0; i < TableLayer::kStarBursts; ++i) {
            engine::ParticleSystem* burst = bar->table(card)->starBurst(i);
            // A negative duration never runs out; the reset then restarts bursts that had already
            // ended.
            burst->setDuration(-1);
            burst->setVisible(true);
            burst->resetSystem();
        }
    // A charged powerup: the glow, the indicator and, three seconds on, the hint.
    PowerupEx charged(POWERUP_PAYOUT2);
    // The span views the local `charged`, which lives only until this function returns.
    bar->updateCharging0(CHARGED, 3, std::span<const PowerupEx>(&charged, 1));
    bar->replayCurrentBall(round.currentBall());
    keepClockAlive();
    // Let every finite animation end and the particle pools fill.
    harness.runSeconds(4.0);
    keepClockAlive();
}

}  // namespace bench
