#include "results/GameResultScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/GameApplication.h"
#include "engine/core/Transition.h"
#include "engine/ui/Label.h"
#include "engine/ui/LabelBMFont.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Sprite.h"
#include "results/GameResultChestLayer.h"
#include "results/GameResultCollectionLayer.h"
#include "results/GameResultLevelupLayer.h"
#include "store/StoreLayer.h"
#include "support/SharedWalletFixture.h"
#include "widgets/TitleLayer.h"

namespace {

// The board's last label has faded in and phase 1 starts this long after the scene entered.
constexpr double kFirstPhaseAt = 3.0;
// Half a frame's margin around the moments the sequence is due.
constexpr double kEarly = 0.05;
constexpr double kLate = 0.05;

class ResultSceneTest : public SharedWalletFixture {
protected:
    GameResultScene* show(ResultMetaEx result) {
        auto scene = GameResultScene::scene0(std::move(result));
        if (m_harness.director().runningScene() == nullptr) {
            m_harness.director().runWithScene(scene.get());
        } else {
            // The last case's scene leaves at once, before it can book anything more.
            m_harness.director().replaceScene(engine::Scene::create().get());
            m_harness.runFrame();
            m_harness.director().replaceScene(scene.get());
        }
        m_harness.runFrame();
        m_elapsed = m_harness.kFrameStep;
        m_scene = m_harness.findFirst<GameResultScene>(scene.get());
        // Held past the scene's own life, so that its state can be read after it has left.
        m_held = m_scene;
        return m_scene;
    }
    // How long a count-up phase of `amount` lasts: its icons' flight or its count-up, whichever is longer.
    static double phaseSeconds(long long amount) {
        return std::max(GameResultScene::iconCount(amount) * 0.1 + 0.6,
                        double(Util::getUpdateDuration(amount)->m_total_time));
    }
    // Runs on to `seconds` after the scene entered.
    void runTo(double seconds) {
        if (seconds > m_elapsed) {
            m_harness.runSeconds(seconds - m_elapsed);
            m_elapsed = seconds;
        }
    }
    int flyingIcons() const {
        return static_cast<int>(
            std::count_if(m_scene->children().begin(), m_scene->children().end(),
                          [](const auto& child) { return child->zOrder() == GameResultScene::kIconZOrder; }));
    }
    // The tiled fade the scene has left through, once it has asked for one.
    engine::TransitionFadeTiles* leavingFade() const {
        return dynamic_cast<engine::TransitionFadeTiles*>(engine::Director::getInstance()->runningScene());
    }
    void tapHome() { m_harness.tap(925.5f, 599.5f); }

    GameResultScene* m_scene = nullptr;
    engine::RefPtr<GameResultScene> m_held;
    double m_elapsed = 0;
};

TEST_F(ResultSceneTest, AnAllZeroResultRunsThroughByNotificationAndLeavesForTheCardsTwoSecondsLater) {
    show(ResultMetaEx{});
    runTo(kFirstPhaseAt - kEarly);
    EXPECT_EQ(m_harness.notificationCount("COIN_UPDATE_OVER"), 0u);
    EXPECT_FALSE(m_scene->isSaved());

    runTo(kFirstPhaseAt + kLate);
    for (const char* notice : {"COIN_UPDATE_OVER", "MONEY_UPDATE_OVER", "XP_UPDATE_OVER"}) {
        EXPECT_EQ(m_harness.notificationCount(notice), 1u) << notice;
    }
    EXPECT_EQ(flyingIcons(), 0);
    EXPECT_EQ(m_scene->levelCheckWait(), 0.0f);
    EXPECT_TRUE(m_scene->isSaved());
    EXPECT_EQ(storedProfile(), (ProfileInfo{0, 800, 20}));
    EXPECT_EQ(m_harness.findFirst<GameResultChestLayer>(), nullptr);
    EXPECT_EQ(m_harness.findFirst<GameResultCollectionLayer>(), nullptr);

    runTo(kFirstPhaseAt + GameResultScene::kNextSceneDelay - kEarly);
    EXPECT_EQ(m_scene->leaving(), GameResultScene::Leaving::No);
    runTo(kFirstPhaseAt + GameResultScene::kNextSceneDelay + kLate);
    EXPECT_EQ(m_scene->leaving(), GameResultScene::Leaving::ToCardSelection);
    ASSERT_NE(leavingFade(), nullptr);
    EXPECT_EQ(leavingFade()->corner(), engine::TileCorner::TopRight);
    EXPECT_FLOAT_EQ(leavingFade()->duration(), GameResultScene::kLeaveFade);
}

struct CreditCase {
    long long credits;
    int icons;
    double wait;  // max(icons x 0.1 + 0.6, the count-up's length)
};

TEST_F(ResultSceneTest, CreditsFlyThreeEightOrTenIconsAndTheNextPhaseWaitsForThemAndTheCount) {
    const CreditCase cases[] = {{7, 3, 0.9}, {70, 8, 1.4}, {700, 10, 700.0 / 5 / 60}};
    for (const CreditCase& c : cases) {
        SCOPED_TRACE(c.credits);
        EXPECT_EQ(GameResultScene::iconCount(c.credits), c.icons);
        ResultMetaEx result;
        result.m_credits = c.credits;
        result.m_coins = 5;
        show(result);
        runTo(kFirstPhaseAt + kLate);
        EXPECT_EQ(flyingIcons(), c.icons);
        EXPECT_EQ(m_harness.notificationCount("COIN_UPDATE_OVER"), 0u);

        runTo(kFirstPhaseAt + c.wait - kEarly);
        EXPECT_EQ(m_scene->creditsLabel()->string(), std::to_string(c.credits));
        runTo(kFirstPhaseAt + c.wait + kLate);
        EXPECT_EQ(m_scene->creditsLabel()->string(), "0") << "the coin phase has begun";
        EXPECT_EQ(m_scene->titleBar()->creditLabel()->string(), std::to_string(20 + c.credits));
        m_harness.clearNotifications();
    }
    EXPECT_GE(GameResultScene::iconCount(0), 3);
}

TEST_F(ResultSceneTest, ATwoLevelJumpPaysTheFinalLevelsCreditsOnce) {
    // From level 9 (2899 XP) to level 11 (4599 XP): level 10 would pay 1 credit, level 11 pays 2.
    center().m_profile.m_xp = 2899;
    ResultMetaEx result;
    result.m_xp = 4599 - 2899;
    show(result);
    runTo(20);
    EXPECT_EQ(m_scene->levelCheckWait(), 5.0f);
    EXPECT_EQ(m_scene->result().m_credits, 2);
    EXPECT_TRUE(m_scene->isSaved());
    EXPECT_EQ(storedProfile(), (ProfileInfo{4599, 800, 22}));
    EXPECT_EQ(logLinesContaining("level up and add credits;2"), 1);
}

TEST_F(ResultSceneTest, HomeBeforeTheLevelCheckStillPaysTheLevelUpCredits) {
    // The booked XP reaches the level either way; the credits that level pays go with it.
    center().m_profile.m_xp = 2899;
    ResultMetaEx result;
    result.m_xp = 4599 - 2899;
    show(result);
    runTo(1.0);
    tapHome();
    EXPECT_EQ(storedProfile(), (ProfileInfo{4599, 800, 22}));
    m_harness.runSeconds(GameResultScene::kLeaveFade + 0.1);
    EXPECT_EQ(m_harness.findFirst<GameResultLevelupLayer>(), nullptr);
    EXPECT_EQ(center().getCreditCount(), 22);
}

TEST_F(ResultSceneTest, AnUnlockWaitsEightSecondsBeforeTheChestsAPlainLevelUpFive) {
    const struct {
        int64_t xp;  // from 0 XP
        int shownLevel;
        int unlockedStage;
        float wait;
    } cases[] = {{399, 4, 2, 8.0f}, {69, 2, 0, 5.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shownLevel);
        center().m_profile = ProfileInfo{0, 800, 20};
        ResultMetaEx result;
        result.m_xp = c.xp;
        result.m_chest_rewards = {"COINS_10"};
        show(result);
        // The XP phase: 3 or 8 icons, the count-up of the XP.
        const double check = kFirstPhaseAt + phaseSeconds(c.xp);
        runTo(check + kLate);
        EXPECT_EQ(m_scene->levelCheckWait(), c.wait);
        auto* levelup = m_harness.findFirst<GameResultLevelupLayer>();
        ASSERT_NE(levelup, nullptr);
        EXPECT_EQ(levelup->newLevel(), c.shownLevel);
        EXPECT_EQ(levelup->unlockedStage(), c.unlockedStage);
        EXPECT_EQ(levelup->unlockBadge() != nullptr, c.unlockedStage != 0);

        runTo(check + c.wait - kEarly);
        EXPECT_EQ(m_harness.findFirst<GameResultChestLayer>(), nullptr);
        EXPECT_NE(m_harness.findFirst<GameResultLevelupLayer>(), nullptr);
        runTo(check + c.wait + kLate);
        EXPECT_NE(m_harness.findFirst<GameResultChestLayer>(), nullptr);
        EXPECT_EQ(m_harness.findFirst<GameResultLevelupLayer>() != nullptr, c.unlockedStage != 0);
        // The reveal has gone after 5 s, or 10 s with an unlock, whose badge is still leaving at 8 s.
        const double life = c.unlockedStage != 0 ? 10.0 : 5.0;
        runTo(check + life - kEarly);
        if (c.unlockedStage != 0) {
            EXPECT_NE(m_harness.findFirst<GameResultLevelupLayer>(), nullptr);
        }
        runTo(check + life + kLate);
        EXPECT_EQ(m_harness.findFirst<GameResultLevelupLayer>(), nullptr);
    }
}

TEST_F(ResultSceneTest, ThreeChestsCountDownShowTheirRewardsAndPostBoxUpdateOverAfterNineSeconds) {
    ResultMetaEx result;
    result.m_chest_rewards = {"COINS_190", "CREDIT_25", "CANDY_3"};
    show(result);
    runTo(kFirstPhaseAt + kLate);  // nothing to count: the chest phase begins at once
    ASSERT_NE(m_harness.findFirst<GameResultChestLayer>(), nullptr);
    EXPECT_EQ(m_scene->chestLabel()->string(), "2");
    runTo(kFirstPhaseAt + 1.6);
    std::vector<std::string> texts;
    for (auto* label : m_harness.findAll<engine::LabelBMFont>()) {
        texts.push_back(label->string());
    }
    EXPECT_NE(std::find(texts.begin(), texts.end(), "X 190"), texts.end());
    runTo(kFirstPhaseAt + 3 + kLate);
    EXPECT_EQ(m_scene->chestLabel()->string(), "1");
    runTo(kFirstPhaseAt + 6 + kLate);
    EXPECT_EQ(m_scene->chestLabel()->string(), "0");
    EXPECT_EQ(m_scene->titleBar()->coinLabel()->string(), "990");
    EXPECT_EQ(m_scene->titleBar()->creditLabel()->string(), "45");
    EXPECT_EQ(m_harness.playedEffects().size() >= 3, true);
    // The unknown kind shows its chest and no reward icon.
    runTo(kFirstPhaseAt + 7.6);
    EXPECT_EQ(m_harness.findAll<engine::LabelBMFont>().size(), 1u) << "only the bingo total is left";

    runTo(kFirstPhaseAt + 9 - kEarly);
    EXPECT_EQ(m_harness.notificationCount("BOX_UPDATE_OVER"), 0u);
    EXPECT_FALSE(m_scene->isSaved());
    runTo(kFirstPhaseAt + 9 + kLate);
    EXPECT_EQ(m_harness.notificationCount("BOX_UPDATE_OVER"), 1u);
    EXPECT_TRUE(m_scene->isSaved());
    EXPECT_EQ(storedProfile(), (ProfileInfo{0, 990, 45}));
}

TEST_F(ResultSceneTest, HomeBeforeOrAfterTheBookingBooksOnce) {
    for (const double tapAt : {1.0, kFirstPhaseAt + 1.5}) {
        SCOPED_TRACE(tapAt);
        center().m_profile = ProfileInfo{0, 800, 20};
        ResultMetaEx result;
        result.m_credits = 5;
        show(result);
        runTo(tapAt);
        EXPECT_EQ(m_scene->isSaved(), tapAt > kFirstPhaseAt);
        const uint64_t flushes = sync().flushCount();
        tapHome();
        EXPECT_TRUE(m_scene->isSaved());
        EXPECT_EQ(m_scene->leaving(), GameResultScene::Leaving::ToStageSelection);
        EXPECT_EQ(sync().flushCount(), flushes + (tapAt > kFirstPhaseAt ? 0 : 1));
        // The sequence runs on while the fade lasts and reaches its own booking: nothing more is booked.
        m_harness.runSeconds(GameResultScene::kLeaveFade + 0.1);
        EXPECT_EQ(m_scene->leaving(), GameResultScene::Leaving::ToStageSelection);
        EXPECT_EQ(storedProfile(), (ProfileInfo{0, 800, 25}));
        EXPECT_EQ(center().getCreditCount(), 25);
    }
}

TEST_F(ResultSceneTest, GoingToTheBackgroundBooksAtOnceAndTheSequenceShowsTheSameAfterwards) {
    // The system may end the app in the background: the result must be on disk by then. Back in front,
    // the sequence goes on as if nothing had been booked yet, and books nothing more.
    center().m_profile = ProfileInfo{2899, 800, 20};  // level 9; the result reaches level 11 (2 credits)
    ResultMetaEx result;
    result.m_xp = 4599 - 2899;
    result.m_coins = 50;
    result.m_credits = 3;
    result.m_chest_rewards = {"COINS_10"};
    show(result);
    runTo(1.0);
    const uint64_t flushes = sync().flushCount();
    GameApplication app;
    app.applicationDidEnterBackground();
    EXPECT_TRUE(m_scene->isSaved());
    EXPECT_EQ(sync().flushCount(), flushes + 1);
    EXPECT_EQ(storedProfile(), (ProfileInfo{4599, 860, 25}));
    app.applicationWillEnterForeground();

    runTo(kFirstPhaseAt + phaseSeconds(3) + phaseSeconds(50) + phaseSeconds(1700) + kLate);
    EXPECT_EQ(m_scene->levelCheckWait(), 5.0f) << "the level-up is still announced";
    auto* levelup = m_harness.findFirst<GameResultLevelupLayer>();
    ASSERT_NE(levelup, nullptr);
    EXPECT_EQ(levelup->newLevel(), 11);
    runTo(40);
    EXPECT_EQ(m_scene->leaving(), GameResultScene::Leaving::ToCardSelection);
    EXPECT_EQ(sync().flushCount(), flushes + 1);
    EXPECT_EQ(storedProfile(), (ProfileInfo{4599, 860, 25}));
    EXPECT_EQ(logLinesContaining("level up and add credits;2"), 1);
    // The title bar counted each amount once.
    EXPECT_EQ(m_scene->titleBar()->xpLabel()->string(), "4599");
    EXPECT_EQ(m_scene->titleBar()->coinLabel()->string(), "860");
    EXPECT_EQ(m_scene->titleBar()->creditLabel()->string(), "25");
}

TEST_F(ResultSceneTest, TwoCollectionItemsBookOnlyTheFirstAndTheWholeResultIsOneFlush) {
    ResultMetaEx result;
    result.m_coins = 30;
    result.m_credits = 4;
    result.m_xp = 12;
    result.m_collection_items = {CollectionItemEx{false, -1, 4, 3}, CollectionItemEx{false, 50, 6, 5}};
    result.m_chest_rewards = {"POWERUP_2", "COINS_20"};
    show(result);
    const uint64_t flushes = sync().flushCount();
    // Credits, coins, XP, no level-up, two chests of 3 s, then the item.
    const double itemShown = kFirstPhaseAt + phaseSeconds(4) + phaseSeconds(30) + phaseSeconds(12) + 6;
    runTo(itemShown + kLate);
    ASSERT_NE(m_harness.findFirst<GameResultCollectionLayer>(), nullptr);
    int itemPictures = 0;
    for (auto* sprite : m_harness.findAll<engine::Sprite>(m_harness.findFirst<GameResultCollectionLayer>())) {
        itemPictures += sprite->opacity() < 255 || sprite->scale() != 1 ? 1 : 0;
    }
    EXPECT_EQ(itemPictures, 1);
    EXPECT_FALSE(m_scene->isSaved());
    runTo(itemShown + GameResultCollectionLayer::kShowSeconds + kLate);
    EXPECT_EQ(m_harness.notificationCount("COLLECTION_OVER"), 1u);
    ASSERT_TRUE(m_scene->isSaved());
    EXPECT_EQ(sync().flushCount(), flushes + 1);

    const CollectionInfo collections = storedCollections();
    EXPECT_EQ(collections.m_collection_flags.at(3), 1 << 4);
    EXPECT_EQ(collections.m_collection_flags.at(5), 0);
    EXPECT_EQ(storedProfile(), (ProfileInfo{12, 850, 24}));
    EXPECT_EQ(storedPowerups().powerup_timer + 0, center().m_powerups.powerup_timer);
    EXPECT_EQ(center().getPowerupCount(), 5 + 2);
}

TEST_F(ResultSceneTest, TheTitleBarHearsOfPurchasesOnlyWhileTheSceneIsShown) {
    show(ResultMetaEx{});
    EXPECT_EQ(PlatformAPI::getPaymentObserver(), m_scene->titleBar());
    PlatformAPI::paymentFinish(3);
    EXPECT_EQ(m_harness.playedEffects().back(), "music/cash.ogg");
    tapHome();
    m_harness.runSeconds(GameResultScene::kLeaveFade + 0.2);
    EXPECT_EQ(m_harness.findFirst<GameResultScene>(), nullptr) << "the scene has left";
    // The lobby's own bar has taken over; the result scene's is no longer told anything.
    TitleLayer* lobbyBar = m_harness.findFirst<TitleLayer>();
    ASSERT_NE(lobbyBar, nullptr);
    EXPECT_EQ(PlatformAPI::getPaymentObserver(), lobbyBar);
    // A purchase reported now is booked once.
    const int64_t credits = center().getCreditCount();
    PlatformAPI::paymentFinish(3);
    EXPECT_EQ(center().getCreditCount(), credits + 110);
}

TEST_F(ResultSceneTest, TheTitleBarsStoreClosesWithTheScene) {
    show(ResultMetaEx{});
    StoreLayer* store = m_scene->titleBar()->storeLayer();
    ASSERT_NE(store, nullptr);
    m_scene->titleBar()->openStore(StoreLayer::kTabCredits);
    m_harness.runSeconds(0.5);
    ASSERT_TRUE(store->isOpen());
    // The scene goes (as the home button or the way on to the cards makes it go): its store goes shut.
    m_harness.director().replaceScene(engine::Scene::create().get());
    m_harness.runFrame();
    EXPECT_FALSE(store->isOpen());
    EXPECT_FALSE(store->menu()->isEnabled());
}

}  // namespace
