// The round's pieces one by one: balls, cells, the pager and the card switcher.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/backend/headless/HeadlessHarness.h"
#include "engine/services/AudioEngine.h"
#include "engine/ui/ControlSlider.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/SpriteBatchNode.h"
#include "round_ui/Ball.h"
#include "round_ui/CardCellSprite.h"
#include "round_ui/CardCellStates.h"
#include "round_ui/CardsControlLayer.h"
#include "round_ui/TableLayer.h"
#include "widgets/ScrollLayer.h"

namespace {

TEST(BallTest, TheBallPictureFollowsTheColumnAndTheOpacityReachesBothParts) {
    engine::HeadlessHarness harness;
    struct Case {
        int number;
        const char* picture;
    };
    // The numbers sit on the edges of the fifteen-wide columns: 1 and 15 are both ends of b, 16
    // opens i, 45 closes n, 46 opens g and 75 closes o. A division that is off by one would change
    // a picture at 15/16 or 45/46.
    const Case cases[] = {{1, "comm/current_ball_b.png"},  {15, "comm/current_ball_b.png"},
                          {16, "comm/current_ball_i.png"}, {45, "comm/current_ball_n.png"},
                          {46, "comm/current_ball_g.png"}, {75, "comm/current_ball_o.png"}};
    for (const Case& c : cases) {
        EXPECT_STREQ(Ball::ballImageFor(c.number), c.picture) << c.number;
        auto ball = Ball::create(c.number);
        ASSERT_NE(ball->getBallImage(), nullptr) << c.number;
        ASSERT_NE(ball->getNumberLabel(), nullptr);
        EXPECT_EQ(ball->number(), c.number);
        EXPECT_EQ(ball->getChildByTag(Ball::kBallImageTag), ball->getBallImage());
        EXPECT_EQ(ball->getChildByTag(Ball::kNumberLabelTag), ball->getNumberLabel());
        EXPECT_FLOAT_EQ(ball->getNumberLabel()->scale(), 0.8f);
        // The label sits 12 below half the picture's height, so a picture 80 high would put it at
        // 28. The figure is worked out from the picture, so new art of another height moves the
        // number with it.
        EXPECT_FLOAT_EQ(ball->getNumberLabel()->position().y,
                        ball->getBallImage()->contentSize().height / 2 - 12);
        // Each part draws with its own opacity, so a fade set on the ball has to be handed on to
        // picture and label alike; otherwise a number would stay solid over a fading ball.
        ball->setOpacity(51);
        EXPECT_EQ(ball->getBallImage()->opacity(), 51);
        EXPECT_EQ(ball->getNumberLabel()->opacity(), 51);
    }
    // 76 is one past the last column. The call still returns a ball, but one with no picture and
    // zero width, so code that accepts an unchecked number must test the picture before using it.
    auto none = Ball::create(76);
    EXPECT_EQ(none->getBallImage(), nullptr);
    EXPECT_EQ(none->contentSize().width, 0.0f);
}

// Gives each test a cell wired as on a table: the cell is a child of the table, while its number
// is drawn by a batch that is a sibling at z 10. The harness is declared first, so it is destroyed
// last, after the nodes that may still need it.
class CellTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::AudioEngine::shared().setDevice(nullptr);
        m_table = engine::Node::create();
        m_batch = engine::SpriteBatchNode::create("comm/numbers.png");
        m_table->addChild(m_batch.get(), 10);
        m_cell = CardCellSprite::create(nullptr, nullptr, m_batch.get());
        m_cell->setPosition(404, 341.5f);
        // The temporary pointer lets go of the sprite at the end of this statement. From then on
        // the sprite lives through references taken inside the call, which is why the tests can
        // still read it back from the cell.
        m_cell->setNormalImage(engine::Sprite::create().get());
        m_table->addChild(m_cell.get());
    }
    engine::HeadlessHarness m_harness;
    engine::RefPtr<engine::Node> m_table;
    engine::RefPtr<engine::SpriteBatchNode> m_batch;
    engine::RefPtr<CardCellSprite> m_cell;
};

TEST_F(CellTest, WrongTapsToggleTheInvalidMark) {
    EXPECT_EQ(m_cell->GetFSM()->CurrentState(), CardCellStatusNormal::instance());
    // The number sits 3 below the cell's centre, in the batch.
    EXPECT_FLOAT_EQ(m_cell->getNormalImage()->position().y, 341.5f - 3);
    EXPECT_EQ(m_cell->getNormalImage()->parent(), m_batch.get());
    // The states are shared single instances, so comparing pointers is enough to tell which one
    // the cell is in. The lambda mimics a player who keeps tapping a wrong cell: the first tap
    // marks it, the next one clears it.
    auto wrongTap = [this] {
        if (m_cell->GetFSM()->CurrentState() == CardCellStausInvalid::instance())
            m_cell->changeState(CardCellStatusNormal::instance());
        else
            m_cell->changeState(CardCellStausInvalid::instance());
    };
    // Three taps go normal to invalid, back to normal, and to invalid again. After the second tap
    // the mark still exists but is hidden, so leaving the invalid state must not drop the picture,
    // and visibility, not a null check, tells whether the cell is marked.
    const bool shownAfter[] = {true, false, true};
    for (bool shown : shownAfter) {
        wrongTap();
        ASSERT_NE(m_cell->getInvalidImage(), nullptr);
        EXPECT_EQ(m_cell->getInvalidImage()->isVisible(), shown);
    }
}

TEST_F(CellTest, ADaubReplacesTheNumberAndTheStartingPowerupSettlesThenFloatsAway) {
    m_cell->setPowrupTypeDefault(POWERUP_CHEST);
    engine::Sprite* picture = m_cell->getPowrupImage();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->parent(), m_table.get());
    // One below the number batch at 10, so the picture settles behind the number. It starts 150
    // above the cell, at 491.5, and 2.1 seconds later rests at 341.5, shrunk to 0.8 and with
    // opacity 102 of 255.
    EXPECT_EQ(picture->zOrder(), 9);
    EXPECT_FLOAT_EQ(picture->position().y, 341.5f + 150);
    // The cell gives up its pointer on the daub and the table later drops the child. Without this
    // extra reference the checks on the position and parent at the end would read a destroyed
    // sprite.
    engine::RefPtr<engine::Sprite> held(picture);
    // Not on the stage: step its actions by hand through a scene.
    auto scene = engine::Scene::create();
    scene->addChild(m_table.get());
    m_harness.director().runWithScene(scene.get());
    m_harness.runSeconds(2.1);
    EXPECT_FLOAT_EQ(held->position().y, 341.5f);
    EXPECT_EQ(held->opacity(), 102);
    EXPECT_FLOAT_EQ(held->scale(), 0.8f);

    // Kept just to compare addresses. The daub swaps in another sprite and may release this one,
    // so it must not be dereferenced after the state change.
    engine::Sprite* number = m_cell->getNormalImage();
    m_cell->changeState(CardCellStatusBingo::instance());
    EXPECT_NE(m_cell->getNormalImage(), number);
    EXPECT_TRUE(m_cell->getNormalImage()->isFlipX());
    EXPECT_FLOAT_EQ(m_cell->getNormalImage()->position().y, 341.5f);
    EXPECT_EQ(m_cell->getPowrupImage(), nullptr);
    // Raised from 9 to 100, the picture now floats over the numbers instead of behind them. The
    // cell has already forgotten it, so the picture has to finish by itself: it climbs 30 and then
    // leaves its parent.
    EXPECT_EQ(held->zOrder(), 100);
    const auto played = m_harness.playedEffects();
    EXPECT_EQ(std::count(played.begin(), played.end(), "music/match_powerup.ogg"), 1);
    m_harness.runSeconds(1.1);
    EXPECT_EQ(held->parent(), nullptr);
    EXPECT_FLOAT_EQ(held->position().y, 341.5f + 30);
}

TEST_F(CellTest, AFreePowerupShowsTheCellDaubedWithoutAPicture) {
    m_cell->setPowrupType(POWERUP_FREE2);
    EXPECT_EQ(m_cell->getPowrupImage(), nullptr);
    // The free powerup takes the cell straight to the daubed state with no tap. As there is no
    // picture to match, the matching sound must stay silent too.
    EXPECT_EQ(m_cell->GetFSM()->CurrentState(), CardCellStatusBingo::instance());
    const auto played = m_harness.playedEffects();
    EXPECT_EQ(std::count(played.begin(), played.end(), "music/match_powerup.ogg"), 0);
}

class RecordingPager : public ScrollLayerDelegate {
public:
    void onMove2Page(int page) override { pages.push_back(page); }
    std::vector<int> pages;
};

// Pages count from 1 while child tags count from 0. Page p is shown by lifting the whole stack to
// (p - 1) * 520, so page 3 needs y = 1040, which brings the layer placed at -1040 to zero. The
// position is right as soon as the call returns, with no frame run in between.
TEST(ScrollLayerTest, PagesStackDownwardsAndMovesLiftTheStack) {
    engine::HeadlessHarness harness;
    std::vector<engine::RefPtr<engine::Layer>> layers{engine::Layer::create(), engine::Layer::create(),
                                                      engine::Layer::create()};
    auto pager = ScrollLayer::layerWithLayers({layers[0].get(), layers[1].get(), layers[2].get()}, 120);
    RecordingPager delegate;
    pager->setDelegate(&delegate);
    EXPECT_EQ(pager->pageWidth(), 840);
    EXPECT_FLOAT_EQ(pager->pageHeight(), 520);
    EXPECT_EQ(pager->currentPage(), 1);
    EXPECT_EQ(pager->pageCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(layers[static_cast<std::size_t>(i)]->position().y, -520.0f * i);
        EXPECT_EQ(pager->getChildByTag(i), layers[static_cast<std::size_t>(i)].get());
    }
    pager->moveToPage(3);
    EXPECT_FLOAT_EQ(pager->position().y, 1040);
    pager->moveToPage(1);
    pager->moveToNextPage();
    EXPECT_FLOAT_EQ(pager->position().y, 520);
    pager->moveToPreviousPage();
    EXPECT_FLOAT_EQ(pager->position().y, 0);
    // Stepping to the next or previous page reports to the delegate just as a direct move does,
    // and with the page arrived at: 3, 1, then 2 and 1 from the two steps.
    EXPECT_EQ(delegate.pages, (std::vector<int>{3, 1, 2, 1}));
}

class RecordingSwitcherDelegate : public CardsControlLayerDelegate {
public:
    void slide2Card(int index) override { cards.push_back(index); }
    std::vector<int> cards;
};

TEST(CardsControlLayerTest, ButtonsShareTheColumnEquallyAndMapToSliderValues) {
    engine::HeadlessHarness harness;
    auto six = CardsControlLayer::create(6);
    // Neighbours are (480.3 - 51.7) / 5 = 85.72 apart, with card 0 at the top. The tolerance of
    // 0.06 absorbs the rounding of these figures to one decimal.
    const float expectedY[] = {480.3f, 394.6f, 308.9f, 223.1f, 137.4f, 51.7f};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(six->buttonPosition(i).y, expectedY[i], 0.06f) << i;
        EXPECT_FLOAT_EQ(six->buttonPosition(i).x, 175.5f);
        // A round trip: the value at which the thumb is parked for a card must read back as that
        // same card, or choosing a card by button would leave the slider pointing at another one.
        EXPECT_EQ(six->cardForSliderValue(six->sliderValueForCard(i)), i) << i;
    }
    // The value 4.2 means the last card whatever the count: 5 of six here, 1 of two below. The
    // bands therefore depend on the number of cards, and a value has no meaning without it.
    EXPECT_EQ(six->cardForSliderValue(4.2f), 5);
    EXPECT_TRUE(six->isVisible());
    EXPECT_FALSE(CardsControlLayer::create(1)->isVisible());

    auto two = CardsControlLayer::create(2);
    EXPECT_EQ(two->cardForSliderValue(0.8f), 0);
    EXPECT_EQ(two->cardForSliderValue(4.2f), 1);
    EXPECT_EQ(two->currentCard(), 0);
}

// While locked, even a value set from code is refused, so the thumb stays at 2.0. Unlocking does
// not replay the refused 4.0; it has to be set again, and then selects card 2 of three and tells
// the delegate.
TEST(CardsControlLayerTest, ALockedSliderKeepsItsThumb) {
    engine::HeadlessHarness harness;
    auto switcher = CardsControlLayer::create(3);
    RecordingSwitcherDelegate delegate;
    switcher->setDelegate(&delegate);
    switcher->slider()->setValue(2.0f);
    switcher->setSliderEnable(false);
    switcher->slider()->setValue(4.0f);
    EXPECT_FLOAT_EQ(switcher->slider()->value(), 2.0f);
    switcher->setSliderEnable(true);
    switcher->slider()->setValue(4.0f);
    EXPECT_FLOAT_EQ(switcher->slider()->value(), 4.0f);
    EXPECT_EQ(delegate.cards.back(), 2);
    EXPECT_EQ(switcher->currentCard(), 2);
}

}  // namespace

namespace {

class RecordingTableDelegate : public TableLayerDelegate {
public:
    void onTapBingoBtn(int card, CardTableView*) override { bingos.push_back(card); }
    // Packs card and cell into one number, so card 2, cell 12 becomes 212. With 25 cells to a card
    // the two parts cannot run into each other.
    void onTapCell(int card, int cell, CardTableView*) override { cells.push_back(card * 100 + cell); }
    std::vector<int> bingos;
    std::vector<int> cells;
};

// Builds a card column by column: i / 5 is the column and i % 5 the row. Cell 0 gets 1, cell 5
// gets 16, the centre cell 12 gets 33 and cell 24 gets 65, so each number lies in its own column's
// range of fifteen.
CardMetaEx dealtCard(int index) {
    CardMetaEx card;
    card.m_index = index;
    for (int i = 0; i < 25; ++i) {
        CellMetaEx cell;
        cell.m_number = (i / 5) * 15 + 1 + i % 5;
        cell.m_card_index = index;
        cell.m_cell_index = i;
        card.m_cells.push_back(cell);
    }
    return card;
}

TEST(TableLayerTest, TheCentreIsDaubedAtOnceAndAHiddenItemShowsLargeThenFaintly) {
    engine::HeadlessHarness harness;
    engine::AudioEngine::shared().setDevice(nullptr);
    RecordingTableDelegate delegate;
    CardMetaEx card = dealtCard(2);
    CollectionItemEx item;
    item.m_stage_id = 3;
    item.m_item_id = 7;
    card.m_card_items.push_back(item);
    card.m_cells[4].m_cell_powerups.push_back(PowerupEx(POWERUP_COIN, 4));
    auto table = TableLayer::create(&delegate, 2);
    table->addCard0(card);
    // The free centre goes through the same delegate call as a tapped cell, so whoever listens
    // hears of it during addCard0 and must be ready by then.
    EXPECT_EQ(delegate.cells, (std::vector<int>{212}));
    EXPECT_EQ(table->cellAt(12)->GetFSM()->CurrentState(), CardCellStatusBingo::instance());
    EXPECT_NE(table->cellAt(4)->getPowrupImage(), nullptr);
    EXPECT_EQ(table->numberBatch()->zOrder(), TableLayer::kNumberBatchZ);
    // The layout follows the column-first indexes: cell 13 is column 2, row 3, at x = 337 + 134 =
    // 471 and y = 405.5 - 192 = 213.5. A lookup by card and cell must agree with the static
    // formula.
    for (int i = 0; i < 25; ++i) {
        const engine::Vec2 at = TableLayer::cellPosition(i);
        EXPECT_FLOAT_EQ(table->cellAt(i)->position().x, 337.0f + 67.0f * static_cast<float>(i / 5));
        EXPECT_FLOAT_EQ(table->cellAt(i)->position().y, 405.5f - 64.0f * static_cast<float>(i % 5));
        EXPECT_EQ(table->getCellPos(2, i), at);
    }
    // Another card's cells are not this table's.
    EXPECT_EQ(table->getCellPos(1, 3), engine::Vec2{});

    auto scene = engine::Scene::create();
    scene->addChild(table.get());
    harness.director().runWithScene(scene.get());
    // Finds the item pictures by their z order of 1, so another direct child of the table at that
    // depth would be counted, and wrongly cast, as one. The search is repeated each time because
    // the large picture is replaced by a different sprite.
    auto items = [&] {
        std::vector<engine::Sprite*> found;
        for (const auto& child : table->children())
            if (child->zOrder() == 1)
                found.push_back(static_cast<engine::Sprite*>(child.get()));
        return found;
    };
    ASSERT_EQ(items().size(), 1u);
    EXPECT_FLOAT_EQ(items()[0]->scale(), 3.0f);
    harness.runSeconds(1.0);
    EXPECT_FLOAT_EQ(items()[0]->scale(), 1.0f);
    harness.runSeconds(0.3);
    ASSERT_EQ(items().size(), 2u);  // the big one fading, the faint one coming
    harness.runSeconds(0.6);
    ASSERT_EQ(items().size(), 1u);
    // At 1.9 seconds the large picture is gone and the faint one has reached about a quarter of
    // full opacity. The long run afterwards shows that it stays and that no further copies appear.
    EXPECT_EQ(items()[0]->opacity(), 63);
    harness.runSeconds(10.0);
    EXPECT_EQ(items().size(), 1u);

    // A blackout: its own sound, and the button and table change pictures at their old sizes.
    const engine::Size button = table->bingoButton()->boundingBox().size;
    table->onBingo(2, {}, 4);
    const auto played = harness.playedEffects();
    EXPECT_EQ(std::count(played.begin(), played.end(), "music/blackoutbingo.ogg"), 1);
    EXPECT_FLOAT_EQ(table->bingoButton()->boundingBox().size.width, button.width);
    EXPECT_FLOAT_EQ(table->bingoButton()->boundingBox().size.height, button.height);
    // A false call stops the last bad-bingo sound before it plays again, and posts "ERROR_BINGO".
    table->onBingError(2);
    table->onBingError(2);
    EXPECT_EQ(harness.notificationCount("ERROR_BINGO"), 2u);
    const auto log = harness.soundLog();
    int stops = 0;
    for (const auto& event : log)
        stops += event.kind == engine::RecordingAudioDevice::Kind::StopEffect ? 1 : 0;
    EXPECT_GE(stops, 1);
}

}  // namespace
