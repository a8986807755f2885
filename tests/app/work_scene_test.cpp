/*
 * Builds the play scene for three pairs of stage and card count and checks that its only child is
 * a GameMainLayer set up with both numbers. WorkScene::scene() takes no arguments: the pair
 * travels through the shared DataCenterEx, so it has to be written there before the scene is
 * built.
 */
#include "app/WorkScene.h"

#include <gtest/gtest.h>

#include "data/DataCenterEx.h"
#include "engine/backend/headless/HeadlessHarness.h"
#include "round/GameMainLayer.h"

namespace {

TEST(WorkSceneTest, HoldsOneRoundOfTheCurrentStageAndCardCount) {
    engine::HeadlessHarness harness;
    DataCenterEx& center = *DataCenterEx::sharedCenter();
    const int32_t savedStage = center.m_current_stage;
    const int32_t savedLevel = center.m_current_inner_level;
    struct Case {
        int stage, cards;
    };
    for (const Case c : {Case{1, 1}, Case{5, 4}, Case{12, 6}}) {
        center.m_current_stage = c.stage;
        center.m_current_inner_level = c.cards;
        engine::RefPtr<engine::Scene> scene = WorkScene::scene();
        ASSERT_EQ(scene->children().size(), 1u);
        auto* round = dynamic_cast<GameMainLayer*>(scene->children().front().get());
        ASSERT_NE(round, nullptr);
        EXPECT_EQ(round->stageRecord().m_stage_id, c.stage);
        EXPECT_EQ(round->cardCount(), c.cards);
        // The scene is the round's only owner: it goes with the scene.
        EXPECT_EQ(round->referenceCount(), 1);
    }
    // The data center is shared by the whole process, so later tests would otherwise start with
    // stage 12 and 6 cards.
    center.m_current_stage = savedStage;
    center.m_current_inner_level = savedLevel;
}

}  // namespace
