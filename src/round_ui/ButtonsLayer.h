#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Layer.h"
#include "engine/core/Ref.h"
#include "round/CardMetaEx.h"
#include "round/RoundClock.h"
#include "round/RoundDelegates.h"
#include "round/RoundViews.h"
#include "round_ui/Ball.h"
#include "round_ui/CardsControlLayer.h"
#include "widgets/ScrollLayer.h"

namespace engine {
class Animation;
class LabelBMFont;
class Label;
class Menu;
class MenuItemSprite;
class Sprite;
}  // namespace engine
class TableLayer;

// Everything of the round screen around the cards: the stage background, the current ball and the
// last five with their call-outs, the clock with its warnings, bonus and penalty animations, the
// next-ball, powerup and home buttons, the powerup charge bar and indicator, and the card tables on
// the pages of a scroll layer driven by the card switcher.
class ButtonsLayer : public engine::Layer,
                     public RoundControlView,
                     public CardsControlLayerDelegate,
                     public ScrollLayerDelegate {
public:
    static constexpr int kHistorySlots = 5;
    static constexpr int kCurrentBallTag = 1000;
    static constexpr int kIndicatorTag = 1001;
    static constexpr int kTablesZ = 10;
    static constexpr int kBarZ = 50;
    static constexpr int kMenuZ = 100;
    static constexpr float kClockX = 633.15f;
    static constexpr float kClockY = 573.03f;
    static constexpr float kChargeBarX = 855.5f;
    static constexpr float kChargeBarY = 600.0f;
    static constexpr float kIndicatorX = 784.5f;
    static constexpr float kIndicatorY = 602.0f;
    static constexpr float kCurrentBallX = 473.0f;
    static constexpr float kCurrentBallY = 573.5f;
    static constexpr float kNextBallX = 894.0f;
    static constexpr float kNextBallY = 272.0f;
    static constexpr float kPowerupX = 863.0f;
    static constexpr float kPowerupY = 552.5f;
    static constexpr float kHomeX = 44.0f;
    static constexpr float kHomeY = 576.0f;
    static constexpr int kPageOffset = 120;

    struct Options {
        int stageId = 1;
        int xpPerCell = 1;
        // The player's powerup count, read again whenever one is used.
        std::function<int64_t()> powerupsOwned;
    };

    static engine::RefPtr<ButtonsLayer> create(std::span<const CardMetaEx> cards,
                                               ButtonsLayerDelegate* delegate, TableLayerDelegate* tables,
                                               float durationSeconds, const Options& options);
    ButtonsLayer(ButtonsLayerDelegate* delegate, float durationSeconds, const Options& options);
    ~ButtonsLayer() override;

    // Builds the tables (each daubs its card's centre through the table delegate) and their pager.
    void addTableLayers0(std::span<const CardMetaEx> cards, TableLayerDelegate* tables);

    // --- RoundControlView ---
    void onNextBall0(int number) override;
    void onNextBall0Error() override;
    void addExtraTime(float seconds) override;
    void addTime(float seconds) override;
    void updateClockUI() override;
    CardTableView* getTableLayerBy(int card) override;
    void pauseTimer() override;
    void resumeTimer() override;
    void replayLast10effect() override;
    void replayCurrentBall(int number) override;
    void updateCharging0(CharingStatus status, int count, std::span<const PowerupEx> charged) override;
    void onTapBtnPowerup0() override;
    void placeCellPowerup(int card, int cell, const PowerupEx& powerup) override;

    // --- CardsControlLayerDelegate / ScrollLayerDelegate ---
    void slide2Card(int card) override;
    void onMove2Page(int page) override;

    // "GAME_START": the first ball and the clock.
    void onGameStart();
    // "ERROR_BINGO" and refused next balls: 3 s off the clock.
    void onBingoError();
    // One clock tick (every 0.5 s while the clock runs).
    void _updateClock();

    int getCurCardIndex() const { return m_card_shown; }
    TableLayer* table(int card) const;
    int tableCount() const { return static_cast<int>(m_tables.size()); }
    ScrollLayer* scroller() const { return m_scroll; }
    CardsControlLayer* cardSwitcher() const { return m_switcher; }
    const RoundClock& clock() const { return m_clock; }
    engine::LabelBMFont* clockLabel() const { return m_clock_label; }
    engine::Sprite* chargeBar() const { return m_charge_bar; }
    float chargeProgress() const { return m_charge_progress; }
    CharingStatus shownChargeStatus() const { return m_cChargeStatus; }
    engine::MenuItemSprite* nextBallButton() const { return m_next_ball; }
    // The panel of the powerup button and its charge bar.
    engine::Sprite* powerupPanel() const { return m_powerup_panel; }
    engine::MenuItemSprite* powerupButton() const { return m_powerup; }
    engine::MenuItemSprite* homeButton() const { return m_home; }
    Ball* currentBall() const;
    // The history balls by slot (nullptr for an empty slot), slot 4 next to the current ball.
    Ball* historyBall(int slot) const;
    int historySize() const;
    static engine::Vec2 historySlot(int slot);
    const std::string& lastCallOut() const { return m_call_out; }

    void onEnter() override;
    void onExit() override;

private:
    struct HistoryBall {
        engine::RefPtr<Ball> ball;
        int slot = -1;
    };

    void buildLayout();
    void updateBallBar();
    void _nextBall();
    void broadcastBallNum(int number);
    void enableNextBallLater(float delay);
    void applyClockCues(const RoundClock::Cues& cues);
    void playLast10();
    void stopLast10();
    void showClock();
    void startClockTick();
    void startProgressUpdate();
    void _updatePowerupProgress();
    void updatePowerupIndicator(POWERUP_ITEM_TYPE type);
    void prepareShowPowerupTips();
    void removeChargedDecorations();
    void playTimeAnimation(engine::Animation* animation);
    void setChargeBarTexture(const char* picture);
    void showChargeProgress();

    ButtonsLayerDelegate* m_delegate = nullptr;
    Options m_options;
    RoundClock m_clock;
    float m_initial_duration = 0;
    unsigned m_last10_sound = 0;
    bool m_last10_sound_playing = false;
    std::string m_call_out;
    unsigned m_call_out_sound = 0;
    std::array<HistoryBall, kHistorySlots> m_history{};
    engine::Vec2 m_current_spot{kCurrentBallX, kCurrentBallY};
    CharingStatus m_cChargeStatus = CHARGING;
    int m_charge_count = 0;
    float m_charge_progress = 0;
    bool m_progress_scheduled = false;
    bool m_tick_scheduled = false;
    int m_card_shown = 0;

    engine::Sprite* m_charge_bar = nullptr;
    engine::Sprite* m_powerup_panel = nullptr;
    engine::Size m_charge_bar_size;
    engine::Label* m_powerup_count = nullptr;
    engine::LabelBMFont* m_clock_label = nullptr;
    engine::MenuItemSprite* m_next_ball = nullptr;
    engine::MenuItemSprite* m_powerup = nullptr;
    engine::MenuItemSprite* m_home = nullptr;
    engine::Sprite* m_charged_animation = nullptr;
    engine::Sprite* m_powerup_hint = nullptr;
    CardsControlLayer* m_switcher = nullptr;
    ScrollLayer* m_scroll = nullptr;
    std::vector<TableLayer*> m_tables;
    engine::RefPtr<engine::Animation> m_gain_time;
    engine::RefPtr<engine::Animation> m_lose_time;
    engine::RefPtr<engine::Animation> m_charged;
};
