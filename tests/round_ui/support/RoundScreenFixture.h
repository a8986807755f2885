#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/DesktopPlatformHost.h"
#include "data/DataCenterEx.h"
#include "engine/backend/headless/HeadlessHarness.h"
#include "engine/core/Scene.h"
#include "persist/DataSync.h"
#include "persist/support/TempSaveStore.h"
#include "round/GameMainLayer.h"
#include "round_ui/RoundScreenSet.h"

class ButtonsLayer;
class TableLayer;
class CardCellSprite;

// One call the screens made to the round controller, as a line ("cell 0 14", "bingo 2", "next",
// "shown", "powerup", "time-up", "buy-yes", "buy-no", "resume").
using CallLog = std::vector<std::string>;

// The real screens, with every call they make to the controller written to a log on its way.
class LoggingScreens : public RoundScreens {
public:
    LoggingScreens(RoundScreens& real, CallLog& log);
    ~LoggingScreens() override;

    RoundControlView* addControlBar(engine::Layer& layer, std::span<const CardMetaEx> cards,
                                    ButtonsLayerDelegate& buttons, TableLayerDelegate& tables,
                                    float durationSeconds) override;
    BonusPoolView* addBonusPool(engine::Layer& layer, int stageId, BonusPoolLayerDelegate& delegate) override;
    void showGameTips(GameMainLayer& round) override;
    void addReadyGo(engine::Layer& layer) override;
    void showBuyTimeOffer(engine::Layer& layer, BuyTimeDialogLayerDelegate& delegate) override;
    void showBuyTimeReadyGo(engine::Layer& layer, BuyTimeAndReadyGoLayerDelegate& delegate) override;
    void showRoundOver(engine::Layer& layer, const ResultMetaEx& result, bool showBanner) override;

private:
    class Proxies;
    RoundScreens& m_real;
    std::unique_ptr<Proxies> m_proxies;
};

// A round on the real screens over its own save store, played through touches at design points.
// A second data centre, read from the same first-run records, can replay what the screens asked of
// the controller, on the controller alone.
class RoundScreenFixture : public TempSaveStore {
protected:
    static constexpr const char* kIdentifier = "356938035643809";

    void SetUp() override;
    void TearDown() override;

    // A round of `stage` and `cards` with the shared generator seeded with `seed`, on the stage.
    GameMainLayer& startRound(int stage, int cards, long seed = 1, bool tips = false);
    // Through the countdown until the first ball is shown and taps count.
    void passCountdown();
    // Until the ball in play is shown and taps count (at most `limit` seconds).
    void waitForBall(double limit = 2.0);

    ButtonsLayer& bar() const;
    TableLayer& table(int card) const;
    CardCellSprite& cell(int card, int cellIndex) const;
    // Taps a cell of the card on show at its screen position.
    void tapCell(int cellIndex);
    void tapBingo();
    void tapNextBall();
    void tapPowerup();
    void tapCardButton(int card);
    // Daubs the ball in play on every card, switching cards by their buttons as a player would,
    // and coming back to `homeCard`. Returns how many cells were daubed.
    int daubCurrentBallEverywhere(int homeCard = 0);
    // The cells of `card` holding `number` and not daubed yet.
    std::vector<int> openCellsOf(int card, int number) const;

    // Replays `log` on a controller alone built the same way (same records, seed and rules), and
    // returns its result.
    ResultMetaEx replayOnController(int stage, int cards, long seed, const CallLog& log);

    int effectsPlayed(const std::string& name) const;
    std::vector<std::string> effects() const { return m_harness.playedEffects(); }

    engine::HeadlessHarness m_harness;
    DesktopPlatformHost m_platform;
    std::unique_ptr<DataSync> m_sync;
    std::unique_ptr<DataCenterEx> m_center;
    std::unique_ptr<DataCenterEx> m_replay_center;
    std::unique_ptr<RoundScreenSet> m_screens;
    std::unique_ptr<LoggingScreens> m_logging;
    CallLog m_calls;
    engine::RefPtr<GameMainLayer> m_layer;
    engine::RefPtr<engine::Scene> m_scene;
};
