#include "widgets/CoverFlow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "engine/backend/headless/HeadlessHarness.h"
#include "engine/core/Scene.h"
#include "engine/ui/Sprite.h"

namespace {

class RecordingDelegate : public CoverFlowDelegate {
public:
    void onCoverSeleted(int index) override { selected.push_back(index); }
    void onCoverTapped(int index) override { tapped.push_back(index); }
    std::vector<int> selected;
    std::vector<int> tapped;
};

// Design y of a row of touches inside both carousels' touch bands.
constexpr float kTouchY = 320;

class CoverFlowTest : public ::testing::Test {
protected:
    template <class Flow>
    Flow* start(int count, int selected = -1) {
        std::vector<engine::RefPtr<engine::Sprite>> held;
        std::vector<engine::Sprite*> covers;
        for (int i = 0; i < count; ++i) {
            held.push_back(engine::Sprite::create("UI/level1.png"));
            covers.push_back(held.back().get());
        }
        auto flow = Flow::layerWithCovers(covers);
        flow->setDelegate(&m_delegate);
        if (selected >= 0)
            flow->setCoverSelected(selected);
        m_scene = engine::Scene::create();
        m_scene->addChild(flow.get());
        m_harness.director().runWithScene(m_scene.get());
        return flow.get();
    }

    // A drag through the given x positions (each a move event), released at the last one.
    void drag(std::initializer_list<float> xs) {
        auto it = xs.begin();
        m_harness.touchDown(*it, kTouchY);
        for (++it; it != xs.end(); ++it)
            m_harness.touchMove(*it, kTouchY);
        m_harness.touchUp(*(xs.end() - 1), kTouchY);
    }

    // Frames until the row stands still at its snap target (or a frame limit).
    void settle(CoverFlow* flow) {
        for (int i = 0; i < 600 && !(flow->motionState() == CoverFlow::kSnapping &&
                                     flow->scrollOffset() == flow->snapTarget());
             ++i)
            m_harness.runFrame();
        m_harness.runFrame();
    }

    engine::HeadlessHarness m_harness;
    engine::RefPtr<engine::Scene> m_scene;
    RecordingDelegate m_delegate;
};

TEST_F(CoverFlowTest, TheTwoFactoriesSetTheirLayoutAndPlaceTheCentreCoverMidScreen) {
    struct Case {
        bool ex;
        int spacing;
        float rowY, baseScale;
        engine::Rect touch;
        int firstX;
    };
    for (const Case c : {Case{false, 450, 300, 1.2f, {0, 80, 960, 480}, -2220},
                         Case{true, 280, 340, 1.0f, {0, 150, 960, 400}, -920}}) {
        SCOPED_TRACE(c.ex ? "CoverFlowEx" : "CoverFlow");
        CoverFlow* flow =
            c.ex ? static_cast<CoverFlow*>(start<CoverFlowEx>(c.ex ? 10 : 12)) : start<CoverFlow>(12);
        EXPECT_EQ(flow->spacing(), c.spacing);
        EXPECT_EQ(flow->rowY(), c.rowY);
        EXPECT_FLOAT_EQ(flow->baseScale(), c.baseScale);
        EXPECT_EQ(flow->touchRect().origin.y, c.touch.origin.y);
        EXPECT_EQ(flow->touchRect().size.height, c.touch.size.height);
        EXPECT_EQ(flow->firstX(), c.firstX);
        EXPECT_EQ(flow->centreIndex(), flow->coverCount() / 2);
        m_harness.runFrame();
        engine::Sprite* centre = flow->covers()[static_cast<size_t>(flow->centreIndex())];
        EXPECT_FLOAT_EQ(centre->position().x, 480);
        EXPECT_EQ(centre->color().r, 255);
        EXPECT_EQ(centre->zOrder(), 100);
        EXPECT_FLOAT_EQ(centre->scale(), c.baseScale);
    }
}

TEST_F(CoverFlowTest, CoversDarkenAndShrinkWithTheirDistanceFromTheCentre) {
    CoverFlow* stages = start<CoverFlow>(12);
    m_harness.runFrame();
    engine::Sprite* neighbour = stages->covers()[7];
    EXPECT_FLOAT_EQ(neighbour->position().x, 930);
    EXPECT_EQ(neighbour->color().r, 82);
    EXPECT_FLOAT_EQ(neighbour->scale(), 1.2f - 0.45f);
    EXPECT_EQ(neighbour->zOrder(), 1);

    CoverFlow* items = start<CoverFlowEx>(10);
    m_harness.runFrame();
    EXPECT_EQ(items->covers()[6]->color().r, 147);
    EXPECT_EQ(items->covers()[7]->color().r, 40);
    // Far out the grey level is below zero: black, not a wrapped-around bright value.
    EXPECT_EQ(items->covers()[9]->color().r, 0);
}

TEST_F(CoverFlowTest, ACoversNameShowsOnTheFrontCoverOnlyAndFadesAsItLeavesTheFront) {
    CoverFlow* stages = start<CoverFlow>(12);
    std::vector<engine::Sprite*> names;
    for (engine::Sprite* cover : stages->covers()) {
        auto name = engine::Sprite::create("UI/level1_name.png");
        cover->addChild(name.get(), 0, CoverFlow::kFrontOnlyTag);
        names.push_back(name.get());
    }
    m_harness.runFrame();
    EXPECT_EQ(names[6]->opacity(), 255);  // the cover in front
    EXPECT_EQ(names[5]->opacity(), 0);
    EXPECT_EQ(names[7]->opacity(), 0);

    // A quarter of the way to the next cover the front name is fading and the next one not yet shown;
    // three quarters of the way the next one is coming in and the first is gone.
    m_harness.touchDown(480, kTouchY);
    m_harness.touchMove(480 - 112.5f, kTouchY);
    m_harness.runFrame();
    ASSERT_GT(480 - stages->covers()[6]->position().x, 50);
    EXPECT_GT(names[6]->opacity(), 0);
    EXPECT_LT(names[6]->opacity(), 255);
    EXPECT_EQ(names[7]->opacity(), 0);
    m_harness.touchMove(480 - 337.5f, kTouchY);
    m_harness.runFrame();
    ASSERT_LT(stages->covers()[7]->position().x - 480, 200);
    EXPECT_EQ(names[6]->opacity(), 0);
    EXPECT_GT(names[7]->opacity(), 0);
    EXPECT_LT(names[7]->opacity(), 255);
    EXPECT_EQ(names[5]->opacity(), 0);
}

TEST_F(CoverFlowTest, TheFirstFrameReportsTheStartingCoverUnlessItIsCoverZero) {
    struct Case {
        int selected;
        std::vector<int> reported;
    };
    for (const Case& c : {Case{4, {4}}, Case{0, {}}, Case{11, {11}}}) {
        SCOPED_TRACE(c.selected);
        m_delegate.selected.clear();
        CoverFlow* flow = start<CoverFlow>(12, c.selected);
        m_harness.runFrames(3);
        EXPECT_EQ(m_delegate.selected, c.reported);
        EXPECT_FLOAT_EQ(flow->covers()[static_cast<size_t>(c.selected)]->position().x, 480);
    }
}

TEST_F(CoverFlowTest, AFlingMovesByItsFirstSpeedThenByAtMostAHundredSlowingByFive) {
    CoverFlow* flow = start<CoverFlow>(12, 0);
    m_harness.runFrame();
    drag({100, 250});  // one move of 150 points
    ASSERT_EQ(flow->motionState(), CoverFlow::kFling);
    std::vector<float> steps;
    float before = flow->scrollOffset();
    while (flow->motionState() == CoverFlow::kFling) {
        m_harness.runFrame();
        steps.push_back(flow->scrollOffset() - before);
        before = flow->scrollOffset();
    }
    ASSERT_GE(steps.size(), 4u);
    EXPECT_EQ(steps[0], 150);
    EXPECT_EQ(steps[1], 100);
    EXPECT_EQ(steps[2], 95);
    EXPECT_EQ(steps[3], 90);
    // The last step is taken at 10 points; the speed of 5 left is below 6 and the row snaps.
    EXPECT_EQ(steps.back(), 10);
    EXPECT_EQ(steps.size(), 20u);
    EXPECT_EQ(flow->velocity(), 0);
    // No cover is reported while the row is in flight.
    EXPECT_TRUE(m_delegate.selected.empty());
}

TEST_F(CoverFlowTest, ARowComingToRestSnapsByItsDistanceFromZero) {
    struct Case {
        std::initializer_list<float> drag;  // ends with a 5-point move: the fling stops after one frame
        float rest, target;
    };
    // Drags of -195, 245 and 95 points, each followed by one fling frame of 5 more.
    const Case cases[] = {{{480, 400, 300, 290, 285}, -200, -450},
                          {{100, 200, 300, 340, 345}, 250, 450},
                          {{300, 360, 390, 395}, 100, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rest);
        CoverFlow* flow = start<CoverFlow>(12, 0);
        m_harness.runFrame();
        drag(c.drag);
        m_harness.runFrame();
        EXPECT_EQ(flow->scrollOffset(), c.rest);
        ASSERT_EQ(flow->motionState(), CoverFlow::kSnapping);
        EXPECT_EQ(flow->snapTarget(), c.target);
        settle(flow);
        EXPECT_EQ(flow->scrollOffset(), c.target);
    }
}

TEST_F(CoverFlowTest, SnappingToANeighbourReportsItOnceTheRowIsExactlyThere) {
    CoverFlow* flow = start<CoverFlow>(12, 0);
    m_harness.runFrame();
    drag({480, 400, 300, 290, 285});  // comes to rest at -200, snaps to -450: cover 1 to the centre
    m_harness.runFrames(3);
    EXPECT_TRUE(m_delegate.selected.empty()) << "reported before the row reached its target";
    settle(flow);
    EXPECT_EQ(m_delegate.selected, std::vector<int>{1});
    EXPECT_EQ(flow->currentIndex(), 1);
    EXPECT_FLOAT_EQ(flow->covers()[1]->position().x, 480);
}

TEST_F(CoverFlowTest, AfterManyTurnsEveryCoverIsStillShownOnceWithinTheRing) {
    CoverFlow* flow = start<CoverFlow>(12, 0);
    m_harness.runFrame();
    // Thirty fast drags to the left, each flung: several ring lengths (12 x 450) of travel.
    for (int turn = 0; turn < 30; ++turn) {
        drag({950, 700, 400, 100, 20});
        m_harness.runFrames(2);
    }
    settle(flow);
    ASSERT_LT(flow->scrollOffset(), -4 * 12 * 450.0f);
    std::vector<float> xs;
    for (engine::Sprite* cover : flow->covers()) {
        xs.push_back(cover->position().x);
        EXPECT_GE(cover->position().x, -2220);
        EXPECT_LE(cover->position().x, 3180);
    }
    std::sort(xs.begin(), xs.end());
    for (size_t i = 1; i < xs.size(); ++i)
        EXPECT_FLOAT_EQ(xs[i] - xs[i - 1], 450) << "covers overlap or leave a gap after many turns";
    // Exactly one cover is in the centre, and it was reported.
    int centred = 0;
    for (engine::Sprite* cover : flow->covers())
        centred += std::fabs(cover->position().x - 480) < 1 ? 1 : 0;
    EXPECT_EQ(centred, 1);
    ASSERT_FALSE(m_delegate.selected.empty());
    EXPECT_FLOAT_EQ(flow->covers()[static_cast<size_t>(m_delegate.selected.back())]->position().x, 480);
}

TEST_F(CoverFlowTest, TapsOnTheCentreReportTheCoverAndTapsBesideItMoveByAWholeStepOnly) {
    CoverFlow* flow = start<CoverFlow>(12, 3);
    m_harness.runFrame();
    m_delegate.selected.clear();

    m_harness.tap(500, kTouchY);
    EXPECT_EQ(m_delegate.tapped, std::vector<int>{3});

    // Between the centre column and one spacing: the row stays where it is.
    m_harness.tap(720, kTouchY);
    settle(flow);
    EXPECT_EQ(flow->scrollOffset(), 0);
    EXPECT_TRUE(m_delegate.selected.empty());

    // A full spacing to the right: the right-hand neighbour comes to the centre.
    m_harness.tap(940, kTouchY);
    EXPECT_EQ(flow->snapTarget(), -450);
    settle(flow);
    EXPECT_EQ(m_delegate.selected, std::vector<int>{4});
    // ... and one to the left brings the old one back.
    m_harness.tap(20, kTouchY);
    settle(flow);
    EXPECT_EQ(m_delegate.selected, (std::vector<int>{4, 3}));
    EXPECT_EQ(m_delegate.tapped, std::vector<int>{3});
}

TEST_F(CoverFlowTest, ADragThatEndsOutsideTheTouchBandLeavesTheRowWhereTheFingerLeftIt) {
    CoverFlow* flow = start<CoverFlow>(12, 0);
    m_harness.runFrame();
    m_harness.touchDown(480, kTouchY);
    m_harness.touchMove(400, kTouchY);
    m_harness.touchMove(300, kTouchY);
    m_harness.touchUp(300, 600);  // above the band (view y 40)
    m_harness.runFrames(30);
    EXPECT_EQ(flow->motionState(), CoverFlow::kStill);
    EXPECT_EQ(flow->scrollOffset(), -180);
    EXPECT_TRUE(m_delegate.selected.empty());
    EXPECT_TRUE(m_delegate.tapped.empty());
}

TEST_F(CoverFlowTest, TheItemCarouselTakesTouchesInItsViewBandAndDrawsOnlyInsideItsWindow) {
    CoverFlow* flow = start<CoverFlowEx>(10, 0);
    m_harness.runFrame();
    // View y 150..550 is design y 90..490: a tap at design y 100 (view 540) is inside, 500 (view 140) not.
    m_harness.tap(480, 500);
    EXPECT_TRUE(m_delegate.tapped.empty());
    m_harness.tap(480, 100);
    EXPECT_EQ(m_delegate.tapped, std::vector<int>{0});

    const engine::DrawList& frame = m_harness.lastFrame();
    size_t coverQuads = 0;
    for (const engine::DrawQuad& quad : frame.quads()) {
        if (quad.node == nullptr || quad.node->parent() != flow)
            continue;
        ++coverQuads;
        ASSERT_GE(quad.scissorIndex, 0) << "a cover drawn without the clipping window";
        const engine::Rect& clip = frame.scissors()[static_cast<size_t>(quad.scissorIndex)];
        EXPECT_EQ(clip.origin.x, 225);
        EXPECT_EQ(clip.origin.y, 150);
        EXPECT_EQ(clip.size.width, 495);
        EXPECT_EQ(clip.size.height, 400);
    }
    EXPECT_GT(coverQuads, 0u);
}

}  // namespace
