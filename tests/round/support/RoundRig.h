#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/services/Clock.h"
#include "round/HeadlessRoundViews.h"
#include "round/MemoryRoundPlayerData.h"
#include "round/RoundReferee.h"

// Stage 1's constants (one card costs 1 credit, 1 XP per daub, rounds of 70 s for one card).
RoundStage stageOne(int cardCount = 1);

// A card table that records what the referee shows on it.
class RecordingTable : public CardTableView {
public:
    struct Bingo {
        int card;
        std::vector<int> patternIds;
        int bingos;
    };

    void onTapCellMatched(int card, int cell, bool showXp) override;
    void onTapCellInvalid(int card, int cell) override;
    void onBingo(int card, std::span<const BingoPattern> patterns, int bingos) override;
    void onBingError(int card) override;
    engine::Vec2 getCellPos(int card, int cell) override;

    HeadlessControlBar* bar = nullptr;
    std::vector<int> matched;         // cells shown daubed, in order
    std::vector<bool> matchedWithXp;  // the showXp of each of them
    std::vector<int> invalid;
    std::vector<Bingo> bingos;
    int falseBingos = 0;
};

// The headless control bar, recording the calls the referee makes on it.
class RecordingControlBar : public HeadlessControlBar {
public:
    struct Charge {
        CharingStatus status;
        int count;
        int chargedKind;  // -1 when nothing is charged
        bool operator==(const Charge&) const = default;
    };
    struct Placement {
        int card;
        int cell;
        POWERUP_ITEM_TYPE kind;
    };

    RecordingControlBar(int cardCount, RoundReferee& referee, float duration);
    RecordingControlBar(int cardCount, ButtonsLayerDelegate& buttons, TableLayerDelegate& tablesDelegate,
                        float duration);

    void onNextBall0(int number) override;
    void onNextBall0Error() override;
    void addExtraTime(float seconds) override;
    CardTableView* getTableLayerBy(int card) override;
    void updateCharging0(CharingStatus status, int count, std::span<const PowerupEx> charged) override;
    void placeCellPowerup(int card, int cell, const PowerupEx& powerup) override;
    void replayCurrentBall(int number) override;

    // When set, a new ball stays "on its way" until the test calls onShowNewBall().
    bool holdNewBall = false;
    std::array<RecordingTable, 6> tables;
    std::vector<int> shownBalls;
    int refusals = 0;
    std::vector<float> extraTime;
    std::vector<Charge> charges;
    std::vector<Placement> placements;
    std::vector<int> replayedBalls;
};

class RecordingBonusPool : public BonusPoolView {
public:
    void updateBonusCoins(int coins) override { bonusCoins.push_back(coins); }
    void onClaimedDiamoind(engine::Vec2 point, int n) override { diamonds.push_back({point, n}); }

    std::vector<int> bonusCoins;
    std::vector<std::pair<engine::Vec2, int>> diamonds;
};

// The layer's side, recording; "GAME_OVER" reaches the referee at once, as the notification does.
class RecordingHost : public RoundHost {
public:
    void playEffect(const char* name) override { effects.emplace_back(name); }
    void stopAllEffects() override { ++effectStops; }
    void setMultiTouchEnable(bool on) override { multiTouch.push_back(on); }
    void eventLog(const char* eventId) override { events.emplace_back(eventId); }
    void postGameOver() override;
    void showBuyTimeOffer() override { ++offers; }
    void showBuyTimeReadyGo() override { ++readyGos; }
    void showRoundOver(const ResultMetaEx& result, bool showBanner) override;

    RoundReferee* referee = nullptr;
    std::vector<std::string> effects;
    std::vector<std::string> events;
    std::vector<bool> multiTouch;
    int effectStops = 0;
    int gameOverPosts = 0;
    int offers = 0;
    int readyGos = 0;
    int roundOvers = 0;
    bool banner = false;
    ResultMetaEx shownResult;
};

// One round on a virtual clock with in-memory player data. By default the bonus pool places no
// diamond, so that handmade set-ups stay as made.
class RoundRig {
public:
    struct Options {
        long seed = 1;
        int cards = 1;
        int blockPercent = 0;
        bool diamond = false;
        RoundStage stage = stageOne(1);
    };

    explicit RoundRig(const Options& options);
    // A rig whose player data is prepared by `prepare` before the round is built.
    RoundRig(const Options& options, void (*prepare)(MemoryRoundPlayerData&));
    ~RoundRig();

    // Replaces card `card`'s numbers (cell-index order) and strips its powerups.
    void setNumbers(int card, const std::array<int, 25>& numbers);
    void clearPowerups(int card);
    void putPowerup(int card, int cell, POWERUP_ITEM_TYPE kind);
    void setBalls(const std::vector<int>& balls);
    // Marks cells as daubed directly (set-up, not play).
    void setMatched(int card, std::initializer_list<int> cells);

    // Builds the tables (the centre cells are daubed) and starts the round: the first ball.
    void start();
    // Daubs every undaubed cell of the current ball, in card and cell order.
    void daubCurrent();
    // Taps the cell holding the current ball on `card` (which must hold it).
    void daubOn(int card);
    // The clock advances by `seconds` of virtual time in 0.5 s ticks.
    void runFor(double seconds);

    const CardMetaEx& card(int index) const { return referee->cards()[static_cast<std::size_t>(index)]; }
    std::vector<int> remainingBalls() const;
    // The cell of `card` that holds `number`, or -1.
    int cellOf(int cardIndex, int number) const;

    engine::ManualClock clock;
    MemoryRoundPlayerData data;
    RecordingHost host;
    RecordingBonusPool pool;
    std::unique_ptr<RoundReferee> referee;
    std::unique_ptr<RecordingControlBar> bar;

private:
    void build(const Options& options);
};

// A card whose numbers are the column ranges in order: column c, row r holds 15c + r + 1.
std::array<int, 25> orderedCard();
