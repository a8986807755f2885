#pragma once

#include <string>

#include "engine/core/Layer.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "round/ResultMetaEx.h"

namespace engine {
class Label;
}  // namespace engine
class TitleLayer;

// The scene after every round: the result on a board, then each amount flown into the title bar in a
// fixed order of phases (credits, coins, XP, level check, chests, collection item), the booking of the
// whole result exactly once, and the way back to the card-count selection 2 s later. The home button
// leaves early for the stage selection, booking first if the sequence has not. Going to the background
// books at once too (the system may end the app there); the sequence then goes on as it would.
class GameResultScene : public engine::Layer {
public:
    static constexpr int kMenuZOrder = 1000;
    static constexpr int kTitleZOrder = 1000;
    static constexpr int kIconZOrder = 1001;
    static constexpr int kChestZOrder = 1002;
    static constexpr int kLevelupZOrder = 10002;
    static constexpr float kNextSceneDelay = 2.0f;
    static constexpr float kLeaveFade = 0.6f;

    enum class Leaving { No, ToCardSelection, ToStageSelection };

    static engine::RefPtr<engine::Scene> scene0(ResultMetaEx result);

    explicit GameResultScene(ResultMetaEx result);
    ~GameResultScene() override;

    void onEnter() override;
    void onExit() override;

    // The phases, in the order they run.
    void onCalcResultOver0(ResultMetaEx result);
    void beginUpdateResult();
    void _begionUpdateBingo();
    void _begionUpdateMoney();
    void _begionUpdateXp();
    void _endUpdateXp();
    void _begionUpdateBox();
    void _endUpdateBox();
    void _beginUpdateCollection();
    void _endUpdateCollection();
    void endUpdateResult();

    void saveToDataCenter();
    // Books the result unless that is done (the app is going to the background).
    void saveNow();
    void go2CardSelectScene();
    void onTapHomeBtn();

    // For tests and the screenshot tour.
    const ResultMetaEx& result() const { return m_result; }
    bool isSaved() const { return m_saved; }
    Leaving leaving() const { return m_leaving; }
    TitleLayer* titleBar() const { return m_titleBar; }
    engine::Label* creditsLabel() const { return m_creditsLabel; }
    engine::Label* coinsLabel() const { return m_coinsLabel; }
    engine::Label* xpLabel() const { return m_xpLabel; }
    engine::Label* chestLabel() const { return m_chestLabel; }
    // Seconds from the level check to the chests (0, 5, or 8 with a stage unlock); -1 before the check.
    float levelCheckWait() const { return m_levelCheckWait; }

    // The number of icons that fly for an amount: 3 up to 10, 8 up to 100, else 10.
    static int iconCount(long long amount);

private:
    // Phases 1 to 3: count `amount` into the title bar with flying icons, or post `zeroNotice`.
    void countUpPhase(long long amount, const char* icon, engine::Vec2 from, engine::Vec2 to,
                      const char* zeroNotice, void (GameResultScene::*counter)(long long, float*),
                      void (GameResultScene::*next)());
    void countCredits(long long amount, float* duration);
    void countCoins(long long amount, float* duration);
    void countXp(long long amount, float* duration);
    void addLevelupCredits();
    void leave(Leaving where, engine::RefPtr<engine::Scene> (*nextScene)());

    ResultMetaEx m_result;
    TitleLayer* m_titleBar = nullptr;
    engine::Label* m_creditsLabel = nullptr;
    engine::Label* m_coinsLabel = nullptr;
    engine::Label* m_xpLabel = nullptr;
    engine::Label* m_chestLabel = nullptr;
    bool m_saved = false;
    // The player's XP before the result: the level check and its reveal count from it, booked or not.
    int64_t m_xpBefore = 0;
    bool m_boardBuilt = false;
    bool m_levelupCreditsAdded = false;
    int m_levelupCredits = 0;  // added to the result by the level check
    Leaving m_leaving = Leaving::No;
    float m_levelCheckWait = -1;
};
