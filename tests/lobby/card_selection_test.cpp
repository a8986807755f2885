/*
 * Checks the screen where the player buys cards for a round: its prices, the payment, the ways out
 * and the first-visit tip. Tests set the balance in the data centre, open the screen for a stage
 * with showCardSelection and tap at scene coordinates. A purchase or the home button leads on
 * through a tile transition, which is itself the running scene until it ends. Frames therefore
 * have to run before the next layer can be looked up.
 */
#include <gtest/gtest.h>

#include "engine/core/Transition.h"
#include "engine/services/Settings.h"
#include "engine/ui/Label.h"
#include "engine/ui/MenuItem.h"
#include "lobby/SelectCardSceneLayer.h"
#include "lobby/SelectLevelSceneLayer.h"
#include "round/GameMainLayer.h"
#include "store/StoreLayer.h"
#include "support/LobbyFixture.h"
#include "widgets/LayerDialog.h"
#include "widgets/TitleLayer.h"

namespace {

class CardSelectionTest : public LobbyFixture {
protected:
    void SetUp() override {
        LobbyFixture::SetUp();
        // The tip is covered by its own test; the others see the screen without it.
        engine::Settings::shared().setBool("cards_tips", false);
    }

    // Takes the first label directly under the item. An item without one gives an empty text,
    // which matches no price.
    std::string priceShownOn(engine::MenuItem* item) {
        for (const auto& child : item->children()) {
            if (auto* label = dynamic_cast<engine::Label*>(child.get()))
                return label->string();
        }
        return "";
    }
};

TEST_F(CardSelectionTest, EachCountShowsItsPriceAtTheCurrentStage) {
    for (int stage : {1, 5, 12}) {
        SCOPED_TRACE(stage);
        SelectCardSceneLayer* layer = showCardSelection(stage);
        ASSERT_NE(layer, nullptr);
        const int32_t p = center().m_stages[stage].m_credits_each_card;
        // A price of 0 would make all six expected prices 0 and the comparison worthless.
        ASSERT_GT(p, 0);
        ASSERT_EQ(layer->cardItems().size(), 6u);
        for (int k = 1; k <= 6; ++k) {
            EXPECT_EQ(priceShownOn(layer->cardItems()[static_cast<size_t>(k - 1)]), std::to_string(k * p))
                << k;
            // priceOf takes no stage, so it answers for the one showCardSelection has just made
            // current.
            EXPECT_EQ(SelectCardSceneLayer::priceOf(k), k * p);
        }
    }
}

TEST_F(CardSelectionTest, ABalanceEqualToThePricePaysItAndStartsTheRound) {
    const int stage = 5;
    // Throws if the stage is missing, which the unchecked operator[] on the next line would not
    // report.
    center().m_stages.at(stage);
    const int32_t price = center().m_stages[stage].m_inner_levels[3].m_credits_need;
    // The smallest balance that can pay, so exactly 0 is left.
    center().m_profile.m_credit = price;
    showCardSelection(stage);
    const engine::Vec2 at = SelectCardSceneLayer::itemPosition(3);
    harness().tap(at.x, at.y);
    harness().runFrame();
    EXPECT_EQ(center().getCreditCount(), 0);
    EXPECT_EQ(center().m_current_inner_level, 3);
    EXPECT_EQ(m_host.count("umenOnEvent:BTN_SELECT_3_CARD"), 1);
    auto* transition = dynamic_cast<engine::TransitionFadeTiles*>(harness().director().runningScene());
    ASSERT_NE(transition, nullptr);
    EXPECT_EQ(transition->corner(), engine::TileCorner::BottomLeft);
    // A second tap during the transition pays nothing more.
    harness().tap(at.x, at.y);
    harness().runSeconds(0.7);
    auto* round = running<GameMainLayer>();
    ASSERT_NE(round, nullptr);
    EXPECT_EQ(round->cardCount(), 3);
    EXPECT_EQ(round->stageRecord().m_stage_id, stage);
}

// A refusal leaves the balance, the chosen count and the screen as they were and reports no
// selection event. One credit short is enough to cause it.
TEST_F(CardSelectionTest, TooFewCreditsPlayTheVoiceAndTakeNothing) {
    const int stage = 4;
    const int32_t price = center().m_stages[stage].m_inner_levels[6].m_credits_need;
    center().m_profile.m_credit = price - 1;
    // A value other than 6, so a refused purchase that still stored its card count would be
    // noticed.
    center().m_current_inner_level = 2;
    SelectCardSceneLayer* layer = showCardSelection(stage);
    const engine::Vec2 at = SelectCardSceneLayer::itemPosition(6);
    harness().tap(at.x, at.y);
    harness().runSeconds(1.0);
    EXPECT_EQ(center().getCreditCount(), price - 1);
    EXPECT_EQ(center().m_current_inner_level, 2);
    EXPECT_EQ(running<SelectCardSceneLayer>(), layer);
    ASSERT_FALSE(harness().playedEffects().empty());
    EXPECT_EQ(harness().playedEffects().back(), "music/no-money-voice.ogg");
    EXPECT_EQ(m_host.count("umenOnEvent:BTN_SELECT_6_CARD"), 0);
    // The title bar's store, on its credits page.
    ASSERT_NE(layer->titleBar(), nullptr);
    EXPECT_EQ(layer->titleBar()->requestedStorePage(), 1);
    ASSERT_NE(layer->titleBar()->storeLayer(), nullptr);
    EXPECT_TRUE(layer->titleBar()->storeLayer()->isOpen());
}

TEST_F(CardSelectionTest, HomeGoesBackToTheLobbyTowardTheTopRight) {
    showCardSelection(1);
    harness().tap(925, 604);
    harness().runFrame();
    auto* transition = dynamic_cast<engine::TransitionFadeTiles*>(harness().director().runningScene());
    ASSERT_NE(transition, nullptr);
    EXPECT_EQ(transition->corner(), engine::TileCorner::TopRight);
    harness().runSeconds(0.7);
    EXPECT_NE(running<SelectLevelSceneLayer>(), nullptr);
}

TEST_F(CardSelectionTest, TheTipShowsOnTheFirstVisitOnlyAndHoldsTheCardsBackWhileOpen) {
    engine::Settings::shared().setBool("cards_tips", true);
    // Gives a tap that got through the tip something to take.
    center().m_profile.m_credit = 100;
    SelectCardSceneLayer* layer = showCardSelection(1);
    ASSERT_NE(layer->tipDialog(), nullptr);
    // Under the tip the cards do not react.
    const engine::Vec2 one = SelectCardSceneLayer::itemPosition(1);
    harness().tap(one.x, one.y);
    EXPECT_EQ(center().getCreditCount(), 100);
    harness().tap(456.5f, 124);
    harness().runFrame();
    EXPECT_EQ(layer->tipDialog(), nullptr);
    EXPECT_EQ(harness().findFirst<LayerDialog>(), nullptr);
    // The default passed is true, so false can come only from a stored value.
    EXPECT_FALSE(engine::Settings::shared().getBool("cards_tips", true));
    // Stored durably: a reopened store still says so.
    engine::Settings::shared().close();
    ASSERT_TRUE(engine::Settings::shared().open(m_folder));
    EXPECT_FALSE(engine::Settings::shared().getBool("cards_tips", true));
    SelectCardSceneLayer* again = showCardSelection(1);
    EXPECT_EQ(again->tipDialog(), nullptr);
}

}  // namespace
