#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <utility>

#include "round/BallOrder.h"
#include "round/CardMetaEx.h"
#include "round/CharingStatus.h"
#include "round/FixedList.h"
#include "round/ResultMetaEx.h"
#include "round/RoundDelegates.h"
#include "round/RoundPlayerData.h"
#include "round/RoundStage.h"
#include "round/RoundViews.h"

// The referee of one round: owns the cards and the ball order, draws balls (with the bingo
// withholding rule), judges taps and bingo calls, runs powerup charging and effects and the
// buy-time path, and scores the round. It draws nothing: it talks to the control bar and card
// tables through RoundControlView / CardTableView, and to its host layer through RoundHost.
// Plain C++, so a round runs without the engine's scene graph.
class RoundReferee : public TableLayerDelegate,
                     public ButtonsLayerDelegate,
                     public BonusPoolLayerDelegate,
                     public BuyTimeDialogLayerDelegate,
                     public BuyTimeAndReadyGoLayerDelegate {
public:
    static constexpr int kMaxCards = 6;
    static constexpr int kCentreCell = bingo_patterns::kCentreCell;
    // The charge steps of a full charge.
    static constexpr int kChargeSteps = 3;
    static constexpr float kTimerPowerupSeconds = 10.0f;
    static constexpr float kBoughtSeconds = 5.0f;
    // Ball numbers 1..75 index the per-number tables directly.
    static constexpr std::size_t kNumberSlots = 76;

    // Builds the round (ball order, cards, collection item, bonus-pool diamond) with draws from the
    // process-wide generator. `blockPercent` is the remote configuration's "block_percent".
    // The card count is clamped to 1..6. `diagnostics` switches the round's log lines on or off
    // (the bot and the benchmark run without them).
    RoundReferee(const RoundStage& stage, int cardCount, int blockPercent, RoundPlayerData& data,
                 RoundHost& host, bool diagnostics = true);

    // The screens, once they exist (they are built from a copy of the cards). The bonus pool view
    // is optional.
    void attachViews(RoundControlView* controlBar, BonusPoolView* bonusPool);

    // --- TableLayerDelegate ---
    void onTapBingoBtn(int card, CardTableView* table) override;
    void onTapCell(int card, int cell, CardTableView* table) override;
    // --- ButtonsLayerDelegate ---
    void onTapNextBall() override;
    void onTapPowerup() override;
    void onNoTimeLeft() override;
    int getNumber() override { return m_current_ball; }
    void onShowNewBall() override { m_input_enabled = true; }
    // --- BonusPoolLayerDelegate ---
    void pauseRound() override { pauseGame(); }
    void resumeRound() override;
    // --- BuyTimeDialogLayerDelegate ---
    void onBuyTimeSuccess() override;
    void onBuyTimeFail() override;
    // --- BuyTimeAndReadyGoLayerDelegate ---
    void prepareBegin() override {}
    void prepareEnd() override;

    // "GAME_OVER" arrived: pause, score the cards, hand the result to the host. Runs once.
    void onGameOver();

    // --- the rules, public so they can be checked one by one ---
    static bool isBlackout(const CardMetaEx& card) { return card.m_bingos > 3; }
    bool _isContainUnmatched(int number) const;
    void _updateCell2Matched(int card, int cell);
    // Would `number` give `card` one more pattern that is still to be withheld? Looks at the card's
    // cells with the number daubed (without changing them); on a withhold, decrements the counter
    // of the round's own card with that index.
    bool needBlockBingo(const CardMetaEx& card, int number);
    void pauseGame();
    void resumeGame();

    // Powerups.
    using StartingPowerups = FixedList<PowerupEx, bingo_patterns::kCellsPerCard - 1>;
    StartingPowerups randDefaultPowerups(int n) const;
    void checkAndPlaceBonusPoolPowerup();
    void onPowerupCharging();
    void claimAndPlacePowerup();
    void onInstantWin(int card, int cell);
    void resetInstantWinPowerupInLine(std::span<const int> pattern, int card);
    static bool isContainCellInLine(std::span<const int> pattern, int cell) {
        return bingo_patterns::containsCell(pattern, cell);
    }
    void onClaimedBonusPowerup(engine::Vec2 point);

    // --- state, read by the screens, the bot and tests ---
    std::span<const CardMetaEx> cards() const { return {m_cards.begin(), m_cards.size()}; }
    const BallOrder& balls() const { return m_balls; }
    int currentBall() const { return m_current_ball; }
    CharingStatus chargeStatus() const { return m_charge_status; }
    int chargeCount() const { return m_charge_count; }
    std::span<const PowerupEx> charged() const { return m_charged.span(); }
    bool timeOffered() const { return m_time_offered; }
    bool showRoundOver() const { return m_show_round_over; }
    bool inputEnabled() const { return m_input_enabled; }
    bool withholdEnabled() const { return m_withhold_enabled; }
    const RoundStage& stage() const { return m_stage; }
    int cardCount() const { return m_card_count; }
    // The round has ended ("GAME_OVER" is posted, or due at the end of the daub in progress): it
    // takes no more input.
    bool isOver() const { return m_game_over_posted; }
    bool isScored() const { return m_scored; }
    const ResultMetaEx& result() const { return m_result; }
    // Hands the scored result over without copying its lists; result() is empty afterwards.
    ResultMetaEx takeResult() { return std::exchange(m_result, ResultMetaEx()); }

    // The daubed cells of a round's card as a bit set (bit i = cell i).
    unsigned matchedMaskOf(int card) const;
    // Whether a round's card has a complete pattern that no bingo call has claimed yet.
    bool hasUncalledPattern(int card) const;
    // Whether what the rules keep up to date along the way (daubed cells, powerup cells, patterns,
    // open cells per number) still agrees with the cards themselves. For checks.
    bool cachesAgreeWithCards() const;

    // Test set-up: change a card or the ball order after construction (before play resumes).
    CardMetaEx& cardForSetup(int card) {
        m_caches_stale = true;
        return m_cards[static_cast<std::size_t>(card)];
    }
    void setBallsForSetup(std::span<const int> balls) { m_balls.assign(balls); }

private:
    void initGameData();
    void drawNextBall();
    void postGameOver();
    // A daub in progress (with the instant win, bingo call and round end it may set off) finishes
    // before "GAME_OVER" goes out, so the result counts everything that daub earned.
    class DaubScope;
    bool validCell(int card, int cell) const;
    CardTableView* tableOf(int card, CardTableView* given) const;
    void showCharging();
    bool allBlackedOut() const;
    void markMatched(int card, int cell);
    // After a cell's powerups changed.
    void notePowerups(int card, int cell);
    // A card has just blacked out: its open cells no longer hold anything back.
    void noteBlackout(int card);
    void refreshCaches() const;
    bool isOwnCard(const CardMetaEx& card) const;

    RoundPlayerData& m_data;
    RoundHost& m_host;
    RoundControlView* m_buttons = nullptr;
    BonusPoolView* m_bonus_pool_layer = nullptr;

    int m_stage_no = 0;
    int m_card_count = 1;
    RoundStage m_stage;
    FixedList<CardMetaEx, kMaxCards> m_cards;
    BallOrder m_balls;
    int m_current_ball = -1;
    CharingStatus m_charge_status = CHARGING;
    int m_charge_count = 0;
    FixedList<PowerupEx, 1> m_charged;
    bool m_time_offered = false;
    bool m_show_round_over = true;
    int m_withhold[3] = {0, 0, 0};
    bool m_withhold_enabled = false;
    bool m_input_enabled = true;

    // What the rules ask for on every ball and every tap, kept up to date with every daub,
    // placement and blackout (rebuilt after a set-up change): each card's daubed cells and cells
    // carrying powerups as bit sets, and how many undaubed cells of cards still in play hold each
    // number (index = number).
    mutable std::array<unsigned, kMaxCards> m_matched_masks{};
    mutable std::array<unsigned, kMaxCards> m_powered_masks{};
    // Each card's complete and claimed patterns (bit id - 1).
    mutable std::array<unsigned, kMaxCards> m_complete_patterns{};
    mutable std::array<unsigned, kMaxCards> m_claimed_patterns{};
    mutable std::array<uint8_t, kNumberSlots> m_open_holders{};
    mutable bool m_caches_stale = true;

    bool m_game_over_posted = false;
    bool m_game_over_due = false;
    int m_daub_depth = 0;
    bool m_scored = false;
    bool m_log_enabled = true;
    ResultMetaEx m_result;
};
