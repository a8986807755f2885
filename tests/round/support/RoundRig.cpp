/*
 * Runs a real RoundReferee against recording views, a manual clock and in-memory player data, so
 * tests can script a round and inspect what it showed. The rig builds and connects the parts,
 * tests then adjust cards and balls, and start() draws the first ball. Daubs go directly to the
 * referee, while passing time reaches it through the bar's ticks. The clock and the random
 * generator are shared by the whole process, so only one rig should be alive at a time.
 */
#include "RoundRig.h"

#include "engine/core/Random.h"

RoundStage stageOne(int cardCount) {
    RoundStage stage;
    stage.m_stage_id = 1;
    stage.m_xp_each_cell = 1;
    stage.m_credits_each_card = 1;
    stage.m_coin_each_coin_powerup = 5;
    stage.m_xp_each_xp_powerup = 2;
    stage.m_credit_each_credit_powerup = 2;
    stage.m_one_card_credits_need = 1;
    static constexpr float kDurations[] = {70, 85, 95, 110, 135, 140};
    // Counts outside 1..6 take the nearest entry: 0 gives 70 s, 3 gives 95 s and 9 gives 140 s.
    // Only the duration depends on the card count.
    stage.m_duration = kDurations[std::clamp(cardCount, 1, 6) - 1];
    return stage;
}

void RecordingTable::onTapCellMatched(int, int cell, bool showXp) {
    matched.push_back(cell);
    matchedWithXp.push_back(showXp);
}

void RecordingTable::onTapCellInvalid(int, int cell) {
    invalid.push_back(cell);
}

// The ids are copied out because the span is only a view of the caller's patterns.
void RecordingTable::onBingo(int card, std::span<const BingoPattern> patterns, int count) {
    Bingo bingo{card, {}, count};
    for (const BingoPattern& pattern : patterns)
        bingo.patternIds.push_back(pattern.id);
    bingos.push_back(bingo);
}

// A table used without a bar only counts the false bingo; one owned by a RecordingControlBar also
// passes it on.
void RecordingTable::onBingError(int) {
    ++falseBingos;
    if (bar)
        bar->onBingoError();
}

engine::Vec2 RecordingTable::getCellPos(int, int cell) {
    return engine::Vec2{static_cast<float>(cell), 0.0f};
}

RecordingControlBar::RecordingControlBar(int cardCount, RoundReferee& referee, float duration)
    : RecordingControlBar(cardCount, referee, referee, duration) {}

RecordingControlBar::RecordingControlBar(int cardCount, ButtonsLayerDelegate& buttons,
                                         TableLayerDelegate& tablesDelegate, float duration)
    : HeadlessControlBar(cardCount, buttons, tablesDelegate, duration) {
    // The tables are members of this bar, so their back pointers stay valid only while the bar
    // lives and is not copied.
    for (RecordingTable& table : tables)
        table.bar = this;
}

void RecordingControlBar::onNextBall0(int number) {
    shownBalls.push_back(number);
    // The ball is recorded even when held, so shownBalls lists it before the base class has been
    // told of it.
    if (!holdNewBall)
        HeadlessControlBar::onNextBall0(number);
}

void RecordingControlBar::onNextBall0Error() {
    ++refusals;
    HeadlessControlBar::onNextBall0Error();
}

void RecordingControlBar::addExtraTime(float seconds) {
    extraTime.push_back(seconds);
    HeadlessControlBar::addExtraTime(seconds);
}

CardTableView* RecordingControlBar::getTableLayerBy(int card) {
    if (card < 0 || card >= cardCount())
        return nullptr;
    return &tables[static_cast<std::size_t>(card)];
}

void RecordingControlBar::updateCharging0(CharingStatus status, int count,
                                          std::span<const PowerupEx> charged) {
    // Calling front() on an empty span is undefined, hence the -1. With several charged powerups
    // only the first kind is kept.
    charges.push_back({status, count, charged.empty() ? -1 : static_cast<int>(charged.front().type)});
    HeadlessControlBar::updateCharging0(status, count, charged);
}

void RecordingControlBar::placeCellPowerup(int card, int cell, const PowerupEx& powerup) {
    placements.push_back({card, cell, powerup.type});
}

void RecordingControlBar::replayCurrentBall(int number) {
    replayedBalls.push_back(number);
}

void RecordingHost::postGameOver() {
    ++gameOverPosts;
    // The referee is called before this returns, so its game-over handling runs nested inside the
    // call that posted it. The pointer is null until build() has constructed the referee.
    if (referee)
        referee->onGameOver();
}

void RecordingHost::showRoundOver(const ResultMetaEx& result, bool showBanner) {
    ++roundOvers;
    banner = showBanner;
    shownResult = result;
}

RoundRig::RoundRig(const Options& options) {
    build(options);
}

RoundRig::RoundRig(const Options& options, void (*prepare)(MemoryRoundPlayerData&)) {
    // Must come before build(), which hands the data to the referee's constructor. build() then
    // applies options.diamond, so a bonus pool placement forced here is replaced.
    prepare(data);
    build(options);
}

void RoundRig::build(const Options& options) {
    engine::setClock(&clock);
    // Seeding has to precede the referee, whose constructor already deals the 75 balls; seeding
    // later would leave the deal unrepeatable.
    engine::Rand48::shared().seed(options.seed);
    data.forceBonusPoolPlacement(options.diamond);
    referee = std::make_unique<RoundReferee>(options.stage, options.cards, options.blockPercent, data, host,
                                             /*diagnostics=*/false);
    host.referee = referee.get();
    bar = std::make_unique<RecordingControlBar>(options.cards, *referee, options.stage.m_duration);
    referee->attachViews(bar.get(), &pool);
}

RoundRig::~RoundRig() {
    // The shared clock pointer is cleared before the clock member is destroyed, so it cannot
    // dangle.
    engine::setClock(nullptr);
}

// Daubed marks are kept; only numbers and powerups change.
void RoundRig::setNumbers(int cardIndex, const std::array<int, 25>& numbers) {
    CardMetaEx& target = referee->cardForSetup(cardIndex);
    for (std::size_t i = 0; i < 25; ++i) {
        target.m_cells[i].m_number = numbers[i];
        target.m_cells[i].m_cell_powerups.clear();
    }
}

void RoundRig::clearPowerups(int cardIndex) {
    for (CellMetaEx& cell : referee->cardForSetup(cardIndex).m_cells)
        cell.m_cell_powerups.clear();
}

void RoundRig::putPowerup(int cardIndex, int cell, POWERUP_ITEM_TYPE kind) {
    referee->cardForSetup(cardIndex).m_cells[static_cast<std::size_t>(cell)].m_cell_powerups.push_back(
        PowerupEx(kind));
}

void RoundRig::setBalls(const std::vector<int>& balls) {
    referee->setBallsForSetup(balls);
}

void RoundRig::setMatched(int cardIndex, std::initializer_list<int> cells) {
    for (int cell : cells)
        referee->cardForSetup(cardIndex).m_cells[static_cast<std::size_t>(cell)].m_status = CELL_MATCHED;
}

void RoundRig::start() {
    bar->addTableLayers0();
    bar->onGameStart();
}

void RoundRig::daubCurrent() {
    int ball = referee->currentBall();
    for (const CardMetaEx& each : referee->cards()) {
        int cell = cellOf(each.m_index, ball);
        if (cell >= 0 && !each.m_cells[static_cast<std::size_t>(cell)].isMatched())
            referee->onTapCell(each.m_index, cell, nullptr);
        // A daub can bring the next ball. The remaining cards were to be searched for the old
        // number, so the loop stops there.
        if (referee->currentBall() != ball)
            return;
    }
}

void RoundRig::daubOn(int cardIndex) {
    referee->onTapCell(cardIndex, cellOf(cardIndex, referee->currentBall()), nullptr);
}

void RoundRig::runFor(double seconds) {
    // Time is rounded up to whole ticks: 1.2 s runs three ticks, or 1.5 s. Zero runs none.
    for (double passed = 0; passed < seconds; passed += 0.5) {
        clock.advance(0.5);
        bar->tick();
    }
}

std::vector<int> RoundRig::remainingBalls() const {
    std::vector<int> balls;
    for (std::size_t i = 0; i < referee->balls().size(); ++i)
        balls.push_back(referee->balls()[i]);
    return balls;
}

int RoundRig::cellOf(int cardIndex, int number) const {
    const CardMetaEx& target = card(cardIndex);
    for (std::size_t i = 0; i < target.m_cells.size(); ++i)
        if (target.m_cells[i].m_number == number)
            return static_cast<int>(i);
    return -1;
}

std::array<int, 25> orderedCard() {
    std::array<int, 25> numbers{};
    // Cells run down the columns: column 1, row 4 is cell 9 and holds 15 + 4 + 1 = 20. The centre,
    // cell 12, gets 33 like an ordinary cell.
    for (int column = 0; column < 5; ++column)
        for (int row = 0; row < 5; ++row)
            numbers[static_cast<std::size_t>(column * 5 + row)] = 15 * column + row + 1;
    return numbers;
}
