/*
 * Drives LayerDialog through simulated touches on the headless backend and reads the results from
 * press counters and the log of played sounds. The fixture puts a touch-counting layer and an
 * ordinary menu in the scene, and each test lays dialogs over them with addDialog. A frame is run
 * after a dialog is added or dismissed and before the next touch, so that touches meet the updated
 * stage.
 */
#include "widgets/LayerDialog.h"

#include <gtest/gtest.h>

#include "engine/backend/headless/HeadlessHarness.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Sprite.h"
#include "support/TouchCounterLayer.h"
#include "widgets/GameButton.h"

namespace {

class LayerDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_scene = engine::Scene::create();
        m_counter = engine::makeRef<TouchCounterLayer>();
        m_scene->addChild(m_counter.get());
        // An ordinary menu under the dialogs, at the spot where the dialogs' buttons are not.
        auto below =
            GameButton::create("UI/btn_dialog_yes.png", [this](engine::MenuItem*) { ++m_belowPresses; });
        below->setPosition(100, 100);
        m_scene->addChild(engine::Menu::create({below.get()}).get());
        m_harness.director().runWithScene(m_scene.get());
        m_harness.runFrame();
    }

    // The button keeps the raw presses pointer, so the counter must outlive any tap on the dialog.
    // The returned reference keeps the dialog alive after dismiss, which lets a test still ask for
    // its parent.
    engine::RefPtr<LayerDialog> addDialog(engine::Vec2 buttonAt, int* presses) {
        auto dialog = LayerDialog::create();
        auto button =
            GameButton::create("UI/btn_dialog_yes.png", [presses](engine::MenuItem*) { ++*presses; });
        button->setPosition(buttonAt);
        dialog->addMenuItem(button.get());
        m_scene->addChild(dialog.get(), 10);
        m_harness.runFrame();
        return dialog;
    }

    engine::HeadlessHarness m_harness;
    engine::RefPtr<engine::Scene> m_scene;
    engine::RefPtr<TouchCounterLayer> m_counter;
    int m_belowPresses = 0;
};

TEST_F(LayerDialogTest, OnStageItTakesEveryTouchAndOnlyItsButtonsAct) {
    m_harness.tap(100, 100);
    EXPECT_EQ(m_belowPresses, 1);

    int presses = 0;
    auto dialog = addDialog({480, 320}, &presses);
    EXPECT_EQ(dialog->menu()->zOrder(), LayerDialog::kMenuZOrder);
    // The first tap hits the menu below and the second hits bare scene. The dialog must swallow
    // both.
    m_harness.tap(100, 100);
    m_harness.tap(800, 600);
    EXPECT_EQ(m_belowPresses, 1);
    EXPECT_EQ(m_counter->began, 0);
    m_harness.tap(480, 320);
    EXPECT_EQ(presses, 1);
    // One click comes from the menu below before the dialog opened, the other from the dialog's
    // own button. The two swallowed taps add none.
    EXPECT_EQ(m_harness.playedEffects(),
              (std::vector<std::string>{"music/click_sound.ogg", "music/click_sound.ogg"}));

    dialog->dismiss();
    EXPECT_EQ(dialog->parent(), nullptr);
    m_harness.runFrame();
    m_harness.tap(100, 100);
    EXPECT_EQ(m_belowPresses, 2);
}

TEST_F(LayerDialogTest, TheDialogThatEnteredLastTakesTouchesFirst) {
    int firstPresses = 0;
    int secondPresses = 0;
    auto first = addDialog({480, 320}, &firstPresses);
    auto second = addDialog({200, 500}, &secondPresses);
    // Both dialogs have z-order 10, so entry order decides. The second swallows this tap although
    // the first has a button there.
    m_harness.tap(480, 320);
    EXPECT_EQ(firstPresses, 0);
    m_harness.tap(200, 500);
    EXPECT_EQ(secondPresses, 1);

    second->dismiss();
    m_harness.runFrame();
    m_harness.tap(480, 320);
    EXPECT_EQ(firstPresses, 1);
}

TEST_F(LayerDialogTest, ATouchThatStartsBesideAButtonAndEndsOnItDoesNotPressIt) {
    int presses = 0;
    auto dialog = addDialog({480, 320}, &presses);
    m_harness.touchDown(800, 600);
    m_harness.touchMove(480, 320);
    m_harness.touchUp(480, 320);
    EXPECT_EQ(presses, 0);
    // ...and the next touch is not mistaken for the rest of that one.
    m_harness.tap(480, 320);
    EXPECT_EQ(presses, 1);
}

}  // namespace
