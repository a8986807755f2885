#pragma once

#include <array>

#include "round/RoundClock.h"
#include "round/RoundDelegates.h"
#include "round/RoundViews.h"

class HeadlessControlBar;

// A card table without a screen: it reports a false bingo call to the bar (the "ERROR_BINGO"
// penalty) and knows the cells' design positions.
class HeadlessCardTable : public CardTableView {
public:
    void onTapCellMatched(int, int, bool) override { ++m_daubs_shown; }
    void onTapCellInvalid(int, int) override {}
    void onBingo(int, std::span<const BingoPattern>, int) override {}
    void onBingError(int card) override;
    engine::Vec2 getCellPos(int card, int cell) override;

    // How many daubs the table has shown (taps, free daubs, instant wins; not the centre).
    int daubsShown() const { return m_daubs_shown; }

private:
    friend class HeadlessControlBar;
    HeadlessControlBar* m_bar = nullptr;
    int m_daubs_shown = 0;
};

// The control bar's rules without a screen: the round clock, the refused-ball and false-bingo
// penalties, the charge display state and the card tables. A new ball is shown at once. It runs on
// whatever clock engine::clock() reads; call tick() every 0.5 s of that clock.
class HeadlessControlBar : public RoundControlView {
public:
    static constexpr int kMaxCards = 6;

    HeadlessControlBar(int cardCount, ButtonsLayerDelegate& buttons, TableLayerDelegate& tables,
                       float durationSeconds);

    // Builds the tables: each marks its card's centre cell, as the real tables do when built.
    void addTableLayers0();
    // "GAME_START": the first ball and the clock.
    void onGameStart();
    // One clock tick; calls onNoTimeLeft() when the time is up.
    void tick();
    // "ERROR_BINGO": the 3 s penalty.
    void onBingoError();

    // --- RoundControlView ---
    void onNextBall0(int number) override;
    void onNextBall0Error() override;
    void addExtraTime(float seconds) override { m_clock.addTime(seconds); }
    void addTime(float seconds) override { m_clock.addTime(seconds); }
    void updateClockUI() override {}
    CardTableView* getTableLayerBy(int card) override;
    void pauseTimer() override { m_clock.pause(); }
    void resumeTimer() override { m_clock.resume(); }
    void replayLast10effect() override { m_clock.replayLast10(); }
    void replayCurrentBall(int) override {}
    void updateCharging0(CharingStatus status, int count, std::span<const PowerupEx> charged) override;
    void onTapBtnPowerup0() override {}
    void placeCellPowerup(int, int, const PowerupEx&) override {}

    const RoundClock& clock() const { return m_clock; }
    // The table of a card (0 .. cardCount - 1).
    const HeadlessCardTable& headlessTable(int card) const {
        return m_tables[static_cast<std::size_t>(card)];
    }
    int cardCount() const { return m_card_count; }
    int shownBall() const { return m_shown_ball; }
    CharingStatus chargeStatus() const { return m_charge_status; }
    int chargeCount() const { return m_charge_count; }
    // The powerup button is enabled from CHARGED until the powerup is used.
    bool powerupButtonEnabled() const { return m_powerup_enabled; }

private:
    ButtonsLayerDelegate& m_buttons;
    TableLayerDelegate& m_tables_delegate;
    int m_card_count = 1;
    RoundClock m_clock;
    std::array<HeadlessCardTable, kMaxCards> m_tables;
    int m_shown_ball = -1;
    CharingStatus m_charge_status = CHARGING;
    int m_charge_count = 0;
    bool m_powerup_enabled = false;
};
