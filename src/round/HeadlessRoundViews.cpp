/*
 * Keeps the control bar's state and clock with nothing drawn. Game start asks the delegate for the
 * first ball and then starts the clock, and a tick that finds the time run out reports to the same
 * delegate. Each table points back to the bar, so a false bingo costs time on the shared clock.
 */
#include "round/HeadlessRoundViews.h"

#include <algorithm>

void HeadlessCardTable::onBingError(int) {
    if (m_bar)
        m_bar->onBingoError();
}

engine::Vec2 HeadlessCardTable::getCellPos(int, int cell) {
    // The card table's layout: column c, row r at (337 + 67c, 405.5 - 64r).
    int column = cell / 5;
    // Cells are numbered down the columns: cell 12 is column 2, row 2, the centre, at (471,
    // 277.5).
    int row = cell % 5;
    return engine::Vec2{337.0f + 67.0f * static_cast<float>(column),
                        405.5f - 64.0f * static_cast<float>(row)};
}

HeadlessControlBar::HeadlessControlBar(int cardCount, ButtonsLayerDelegate& buttons,
                                       TableLayerDelegate& tables, float durationSeconds)
    : m_buttons(buttons),
      m_tables_delegate(tables),
      m_card_count(std::clamp(cardCount, 1, kMaxCards)),
      m_clock(durationSeconds) {
    // The tables keep this bar's address, so the bar must not be copied or moved afterwards.
    for (HeadlessCardTable& table : m_tables)
        table.m_bar = this;
}

void HeadlessControlBar::addTableLayers0() {
    for (int card = 0; card < m_card_count; ++card)
        m_tables_delegate.onTapCell(card, 12, &m_tables[static_cast<std::size_t>(card)]);
}

void HeadlessControlBar::onGameStart() {
    m_buttons.onTapNextBall();
    m_clock.start();
}

void HeadlessControlBar::tick() {
    if (m_clock.tick().ranOut)
        m_buttons.onNoTimeLeft();
}

void HeadlessControlBar::onBingoError() {
    m_clock.penalty();
}

void HeadlessControlBar::onNextBall0(int number) {
    m_shown_ball = number;
    m_buttons.onShowNewBall();
}

void HeadlessControlBar::onNextBall0Error() {
    onBingoError();
}

CardTableView* HeadlessControlBar::getTableLayerBy(int card) {
    if (card < 0 || card >= m_card_count)
        return nullptr;
    return &m_tables[static_cast<std::size_t>(card)];
}

void HeadlessControlBar::updateCharging0(CharingStatus status, int count, std::span<const PowerupEx>) {
    m_charge_status = status;
    m_charge_count = count;
    // CHARGED_WAITING and NO_POWERUP leave the button as it was, so a charge stays usable while it
    // waits for the tap.
    if (status == CHARGED)
        m_powerup_enabled = true;
    else if (status == CHARGING || status == COOLDOWN)
        m_powerup_enabled = false;
}
