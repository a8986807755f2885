// The bonus pool inside a real round: the round controller's daub of a diamond cell flies the diamond
// into its slot with the round's clock held until it lands.
#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/services/Settings.h"
#include "lobby/BonusPoolLayer.h"
#include "round/GameMainLayer.h"
#include "round/HeadlessRoundScreens.h"
#include "round/HeadlessRoundViews.h"
#include "support/LobbyDialogFixture.h"

namespace {

// The headless screens with the real bonus pool over the test's data.
class ScreensWithPool : public HeadlessRoundScreens {
public:
    explicit ScreensWithPool(DataCenterEx& center) : m_center(center) {}
    BonusPoolView* addBonusPool(engine::Layer& layer, int stageId,
                                BonusPoolLayerDelegate& delegate) override {
        engine::RefPtr<BonusPoolLayer> created = BonusPoolLayer::create(stageId, m_center);
        created->setDelegate(&delegate);
        layer.addChild(created.get());
        pool = created.get();
        return pool;
    }
    BonusPoolLayer* pool = nullptr;

private:
    DataCenterEx& m_center;
};

struct DiamondCell {
    int card = -1;
    int cell = -1;
    int number = -1;
};

DiamondCell findDiamond(const GameMainLayer& round) {
    for (const CardMetaEx& card : round.cards()) {
        for (const CellMetaEx& cell : card.m_cells) {
            for (const PowerupEx& powerup : cell.m_cell_powerups) {
                if (powerup.type == POWERUP_DIAMOND)
                    return {cell.m_card_index, cell.m_cell_index, cell.m_number};
            }
        }
    }
    return {};
}

using BonusPoolRoundTest = LobbyDialogFixture;

TEST_F(BonusPoolRoundTest, DaubingTheDiamondHoldsTheRoundUntilItLandsInItsSlot) {
    constexpr int kStage = 2;
    engine::Settings::shared().setBool("game_tips", false);
    ScreensWithPool screens(center());
    engine::RefPtr<GameMainLayer> round;
    DiamondCell diamond;
    // The first seed whose round hides a diamond (a fresh pool places one about every other round).
    for (long seed = 1; seed < 40 && diamond.card < 0; ++seed) {
        engine::Rand48::shared().seed(seed);
        round = GameMainLayer::create(center(), kStage, 1, 0, screens);
        diamond = findDiamond(*round);
    }
    ASSERT_GE(diamond.card, 0);
    scene().addChild(round.get());
    BonusPoolLayer* pool = screens.pool;
    ASSERT_NE(pool, nullptr);

    // Play the balls in order, daubing every number, until the diamond's number has been daubed.
    bool daubed = false;
    for (int step = 0; step < 200 && !daubed; ++step) {
        m_harness.runFrame();
        const int ball = round->currentBall();
        if (ball <= 0)
            continue;
        for (const CardMetaEx& card : round->cards()) {
            for (const CellMetaEx& cell : card.m_cells) {
                if (cell.m_number == ball && !cell.isMatched()) {
                    round->onTapCell(cell.m_card_index, cell.m_cell_index, nullptr);
                    daubed = daubed || cell.m_number == diamond.number;
                }
            }
        }
        if (!daubed && round->currentBall() == ball)
            round->onTapNextBall();
    }
    ASSERT_TRUE(daubed);
    EXPECT_EQ(center().getBonusPoolClaimedCount(kStage), 1);
    EXPECT_EQ(center().getBonusPoolLastTime(kStage), networkNow());

    // The first diamond waits on its dialog; the round's clock stands still meanwhile.
    auto* bar = dynamic_cast<HeadlessControlBar*>(round->controlBar());
    ASSERT_NE(bar, nullptr);
    m_harness.runSeconds(0.6);
    ASSERT_NE(pool->startButton(), nullptr);
    const float left = bar->clock().remaining();
    m_harness.runSeconds(10);
    EXPECT_EQ(bar->clock().remaining(), left);
    tapNode(pool->startButton());
    m_harness.runSeconds(1.2);
    EXPECT_EQ(pool->claimedSlotsShown(), 1);
    // Landed: the clock runs again.
    m_harness.runSeconds(2);
    EXPECT_LT(bar->clock().remaining(), left);
    EXPECT_EQ(pool->confirmDialog(), nullptr);
    round->removeFromParent();
    m_harness.runFrame();
}

}  // namespace
