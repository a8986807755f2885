/*
 * Drives ConnectErrorDlgLayer in a headless engine: how it is built, how it opens, and which
 * touches it takes. The fixture puts a touch-counting layer in the scene and the dialog above it,
 * so a touch the dialog lets through shows up in the counter. A click on the dialog's button
 * arrives at a counting observer. Tests call showDlg, run frames until the opening animation is
 * over, then tap and compare both counters.
 */
#include "app/ConnectErrorDlgLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backend/headless/HeadlessHarness.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Sprite.h"
#include "support/TouchCounterLayer.h"

namespace {

class CountingObserver : public MConnectErrorDlgObserver {
public:
    int tries = 0;
    void onTryAgainClick() override { ++tries; }
};

class ConnectErrorDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_scene = engine::Scene::create();
        m_counter = engine::makeRef<TouchCounterLayer>();
        m_scene->addChild(m_counter.get());
        m_dialog = ConnectErrorDlgLayer::create(&m_observer);
        // Order 5 puts the dialog above the counter layer, which was added with the default order.
        m_scene->addChild(m_dialog.get(), 5);
        m_harness.director().runWithScene(m_scene.get());
        m_harness.runFrame();
    }
    // Converts the middle of the button from its own coordinates to the world coordinates that tap
    // expects. Callers open the dialog and run a second first, so the box has reached full size.
    engine::Vec2 buttonCentre() const {
        engine::Node* item = m_dialog->menu()->children().front().get();
        const engine::Size size = item->contentSize();
        return item->convertToWorldSpace({size.width / 2, size.height / 2});
    }

    // Declared first and so destroyed last, after the references to the nodes below are released.
    engine::HeadlessHarness m_harness;
    CountingObserver m_observer;
    engine::RefPtr<engine::Scene> m_scene;
    engine::RefPtr<TouchCounterLayer> m_counter;
    engine::RefPtr<ConnectErrorDlgLayer> m_dialog;
};

TEST_F(ConnectErrorDialogTest, IsBuiltHiddenWithItsBoxTextsAndButton) {
    EXPECT_FALSE(m_dialog->isShowing());
    EXPECT_FALSE(m_dialog->box()->isVisible());
    // The box starts at scale 0 as well as invisible, because opening it grows it from nothing.
    EXPECT_EQ(m_dialog->box()->scale(), 0.0f);
    EXPECT_EQ(m_dialog->box()->position(), (engine::Vec2{480, 320}));
    EXPECT_FALSE(m_dialog->menu()->isEnabled());
    EXPECT_FALSE(m_dialog->isTouchEnabled());

    // Positions are relative to the parent, here the box, not to the screen. The comparison also
    // fixes the order in which the labels are found.
    std::vector<std::pair<std::string, engine::Vec2>> texts;
    for (engine::Label* label : m_harness.findAll<engine::Label>(m_dialog.get())) {
        texts.emplace_back(label->string(), label->position());
        EXPECT_EQ(label->parent(), m_dialog->box());
    }
    EXPECT_EQ(texts, (std::vector<std::pair<std::string, engine::Vec2>>{
                         {"Please connect to the internet", {360, 280}}, {"and try again", {360, 240}}}));

    ASSERT_EQ(m_dialog->menu()->children().size(), 1u);
    auto* item = dynamic_cast<engine::MenuItemSprite*>(m_dialog->menu()->children().front().get());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->position(), (engine::Vec2{360, 70}));
    // The pressed look is the button image tinted dark.
    EXPECT_EQ(item->selectedImage()->color(), (engine::Color3B{90, 90, 90}));
}

TEST_F(ConnectErrorDialogTest, ShowBouncesTheBoxToFullSize) {
    m_dialog->showDlg();
    EXPECT_TRUE(m_dialog->isShowing());
    EXPECT_TRUE(m_dialog->box()->isVisible());
    EXPECT_TRUE(m_dialog->menu()->isEnabled());
    EXPECT_EQ(m_dialog->touchPriority(), ConnectErrorDlgLayer::kTouchPriority);
    EXPECT_TRUE(m_dialog->swallowsTouches());
    // Frames times dt gives the length of each phase, so every check falls at its end: 5 x 0.05 =
    // 0.25 s, 2 x 0.05 = 0.1 s, and so on, 0.42 s in total. The last step runs another 0.5 s to
    // show that the scale then stays at 1.
    struct Step {
        int frames;
        float dt;
        float scale;
    };
    // 0.25 s to 1.2, 0.1 s to 0.8, 0.05 s to 1.1, 0.02 s to 1.0.
    for (const Step step : {Step{5, 0.05f, 1.2f}, Step{2, 0.05f, 0.8f}, Step{1, 0.05f, 1.1f},
                            Step{1, 0.02f, 1.0f}, Step{10, 0.05f, 1.0f}}) {
        for (int i = 0; i < step.frames; ++i) {
            m_harness.runFrame(step.dt);
        }
        // The tolerance allows for rounding when float frame times are added up.
        EXPECT_NEAR(m_dialog->box()->scale(), step.scale, 1e-3f);
    }
}

TEST_F(ConnectErrorDialogTest, WhileShownItTakesEveryTouchAndOnlyTheButtonActs) {
    // Shows that this spot reaches the counter while the dialog is hidden, so the unchanged count
    // later means the dialog took the touch.
    m_harness.tap(60, 600);
    EXPECT_EQ(m_counter->began, 1);

    m_dialog->showDlg();
    m_harness.runSeconds(1);
    m_harness.tap(60, 600);
    // This is the box's own position, inside it but off the button: the touch is taken, yet
    // nothing is clicked and the dialog stays open.
    m_harness.tap(480, 320);
    EXPECT_EQ(m_counter->began, 1);
    EXPECT_EQ(m_observer.tries, 0);
    EXPECT_TRUE(m_dialog->isShowing());

    // Read and kept while the box is open, since the same point is tapped again after closing has
    // set the scale back to 0.
    const engine::Vec2 button = buttonCentre();
    m_harness.tap(button.x, button.y);
    EXPECT_EQ(m_observer.tries, 1);
    EXPECT_FALSE(m_dialog->isShowing());
    EXPECT_EQ(m_dialog->box()->scale(), 0.0f);
    EXPECT_FALSE(m_dialog->menu()->isEnabled());

    // Closed, it takes nothing: the button's place is an ordinary spot again.
    m_harness.tap(button.x, button.y);
    EXPECT_EQ(m_observer.tries, 1);
    EXPECT_EQ(m_counter->began, 2);
}

TEST_F(ConnectErrorDialogTest, APressDraggedOffTheButtonDoesNotTryAgain) {
    m_dialog->showDlg();
    m_harness.runSeconds(1);
    const engine::Vec2 button = buttonCentre();
    // A press alone does not click; the release has to happen over the button too. Here it ends
    // far away, so the dialog also stays open.
    m_harness.touchDown(button.x, button.y);
    m_harness.touchMove(60, 600);
    m_harness.touchUp(60, 600);
    EXPECT_EQ(m_observer.tries, 0);
    EXPECT_TRUE(m_dialog->isShowing());
}

}  // namespace
