/*
 * Drives menus, menu items and a slider through simulated touches in a headless harness and checks
 * what they show and which callbacks run. Each fixture builds a scene with one control at a known
 * position and runs a frame, so tests can aim touches by plain coordinates. A touch goes to
 * handlers by priority, lower numbers first, and one that swallows it keeps it from those behind;
 * a counting layer makes this visible. Activations and slider values are collected in vectors,
 * which lets a test check order and number as well as the final state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backend/headless/HeadlessHarness.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/services/TextureCache.h"
#include "engine/ui/ControlSlider.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Sprite.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

// A picture of the given size without any texture: enough for layout and touches.
RefPtr<Sprite> picture(float width, float height) {
    // The frame's temporary reference lives until the end of this statement, so the raw pointer
    // stays valid for the whole call.
    return Sprite::createWithSpriteFrame(SpriteFrame::create(nullptr, Rect(0, 0, width, height)).get());
}

// A full-screen layer that claims every touch at the given priority and counts what it got.
class TouchCounter : public Layer {
public:
    // Mode, priority and swallowing are set before touches are enabled, so the layer is already
    // configured when it starts to listen.
    static RefPtr<TouchCounter> create(int priority, bool swallows) {
        RefPtr<TouchCounter> layer(new TouchCounter());
        layer->setTouchMode(TouchMode::OneByOne);
        layer->setTouchPriority(priority);
        layer->setSwallowsTouches(swallows);
        layer->setTouchEnabled(true);
        return layer;
    }
    // Returning true claims the touch. Together with swallowing, this keeps it from handlers
    // further back.
    bool onTouchBegan(Touch*) override {
        ++began;
        return true;
    }
    int began = 0;
};

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Scene::create();
        normal = picture(100, 50);
        pressed = picture(100, 50);
        // The grey tint gives the pressed picture a colour of its own, which the colour test needs
        // to see it combined with the item's.
        pressed->setColor({120, 120, 120});
        disabled = picture(100, 50);
        button = MenuItemSprite::create(normal.get(), pressed.get(), disabled.get(),
                                        [this](MenuItem* item) { activations.push_back(item); });
        button->setPosition(200, 200);  // touchable over x 150-250, y 175-225
        menu = Menu::create({button.get()});
        scene->addChild(menu.get());
        harness.director().runWithScene(scene.get());
        // The scene has been through one frame before a test sends its first touch.
        harness.runFrame();
    }

    // Members are destroyed in reverse order, so the harness, declared first, outlives the scene
    // and the controls.
    HeadlessHarness harness;
    RefPtr<Scene> scene;
    RefPtr<Sprite> normal, pressed, disabled;
    RefPtr<MenuItemSprite> button;
    RefPtr<Menu> menu;
    // The pointers are kept to compare identities and do not keep the items alive.
    std::vector<MenuItem*> activations;
};

TEST_F(MenuTest, TapInsideActivatesOnceAndPressShowsTheSelectedImage) {
    EXPECT_EQ(menu->position(), Vec2(0, 0));
    EXPECT_EQ(menu->touchPriority(), kMenuHandlerPriority);
    harness.touchDown(240, 220);
    EXPECT_TRUE(button->isSelected());
    EXPECT_TRUE(pressed->isVisible());
    EXPECT_FALSE(normal->isVisible());
    EXPECT_TRUE(activations.empty());  // only on release
    // The release must land on the item too; (240, 220) is just inside its upper right corner.
    harness.touchUp(240, 220);
    ASSERT_EQ(activations.size(), 1u);
    EXPECT_EQ(activations[0], button.get());
    EXPECT_FALSE(button->isSelected());
    EXPECT_TRUE(normal->isVisible());
}

TEST_F(MenuTest, ItemOpacityAndColourReachItsPicturesOnce) {
    button->setOpacity(128);
    button->setColor({255, 0, 0});
    harness.touchDown(200, 200);
    harness.runFrame();
    EXPECT_EQ(normal->opacity(), 255);            // the pictures keep their own values ...
    EXPECT_EQ(pressed->displayedOpacity(), 128);  // ... and show the item's on top
    // The colours multiply per channel: 120 x 255 / 255 = 120 for red and 0 for the other two.
    // Opacity works the same way, and applying the item's 128 twice would give about 64 instead.
    EXPECT_EQ(pressed->displayedColor(), (Color3B{120, 0, 0}));
    harness.touchUp(200, 200);
}

TEST_F(MenuTest, MovingOffTheItemCancelsAndMovingBackRestores) {
    harness.touchDown(200, 200);
    // x 300 is past the item's right edge at 250. The press is dropped for show, but the menu goes
    // on following the touch, which is why moving back to (210, 210) below selects the item again.
    harness.touchMove(300, 200);
    EXPECT_FALSE(button->isSelected());
    harness.touchUp(300, 200);
    EXPECT_TRUE(activations.empty());

    harness.touchDown(200, 200);
    harness.touchMove(300, 200);
    harness.touchMove(210, 210);
    EXPECT_TRUE(button->isSelected());
    harness.touchUp(210, 210);
    EXPECT_EQ(activations.size(), 1u);

    harness.touchDown(200, 200);
    // A cancelled touch restores the normal look without activating, even though the finger was
    // still on the item.
    harness.touchCancel(200, 200);
    EXPECT_FALSE(button->isSelected());
    EXPECT_EQ(activations.size(), 1u);
}

TEST_F(MenuTest, InertMenusAndItemsLetTouchesThrough) {
    // This layer sits behind the menu and claims whatever gets past it. Its counter therefore
    // tells a touch the menu let through from one it took without activating anything.
    auto below = TouchCounter::create(0, true);
    scene->addChild(below.get(), -1);
    struct Case {
        const char* what;
        std::function<void()> make;
        std::function<void()> undo;
    };
    // Each case makes the button inert in one way and then restores it, so the cases don't build
    // on each other. In "hidden parent" the counting layer is under the hidden scene as well and
    // still gets the tap: it is the menu that takes hidden ancestors into account, not touch
    // delivery in general.
    const std::vector<Case> cases = {
        {"disabled item", [&] { button->setEnabled(false); }, [&] { button->setEnabled(true); }},
        {"disabled menu", [&] { menu->setEnabled(false); }, [&] { menu->setEnabled(true); }},
        {"hidden menu", [&] { menu->setVisible(false); }, [&] { menu->setVisible(true); }},
        {"hidden item", [&] { button->setVisible(false); }, [&] { button->setVisible(true); }},
        {"hidden parent", [&] { scene->setVisible(false); }, [&] { scene->setVisible(true); }},
    };
    int expectedBelow = 0;
    for (const Case& c : cases) {
        c.make();
        harness.tap(200, 200);
        EXPECT_TRUE(activations.empty()) << c.what;
        // The expected count rises by one per case, so a touch delivered twice would fail as well
        // as one that was lost.
        EXPECT_EQ(below->began, ++expectedBelow) << c.what;
        c.undo();
    }
    button->setEnabled(false);
    // Disabling swaps to the third picture at once, with no touch or frame in between.
    EXPECT_TRUE(disabled->isVisible());
    EXPECT_FALSE(normal->isVisible());
    button->setEnabled(true);

    // A tap on the item is swallowed; one beside it goes to the layer below.
    harness.tap(200, 200);
    EXPECT_EQ(activations.size(), 1u);
    EXPECT_EQ(below->began, expectedBelow);
    harness.tap(600, 600);
    EXPECT_EQ(below->began, expectedBelow + 1);
}

TEST_F(MenuTest, ItemRemovedOrMenuDisabledWhilePressedDoesNothing) {
    harness.touchDown(200, 200);
    // The menu is disabled after it has claimed the touch. The next move must drop the selection,
    // and the release must not activate.
    menu->setEnabled(false);
    harness.touchMove(205, 205);
    EXPECT_FALSE(button->isSelected());
    harness.touchUp(205, 205);
    menu->setEnabled(true);

    harness.touchDown(200, 200);
    // The item stays alive after leaving the menu, so the missing activation is due to its removal
    // and not to its destruction.
    RefPtr<MenuItemSprite> keep = button;
    button->removeFromParent();
    harness.touchUp(200, 200);
    EXPECT_TRUE(activations.empty());
}

TEST_F(MenuTest, TouchesSwitchedOffWhilePressedReleaseTheButtonAndLeaveTheMenuWorking) {
    harness.touchDown(200, 200);
    EXPECT_TRUE(pressed->isVisible());
    // Switching events off ends the press at once: the pictures are back to normal before the
    // finger lifts.
    harness.director().setDispatchEvents(false);  // e.g. the round ended under the player's finger
    EXPECT_TRUE(normal->isVisible());
    EXPECT_FALSE(pressed->isVisible());
    harness.touchUp(200, 200);
    EXPECT_TRUE(activations.empty());
    harness.director().setDispatchEvents(true);
    // The release above came while events were off. A full tap working now shows that the menu is
    // not still waiting for the old touch to end.
    harness.tap(200, 200);
    EXPECT_EQ(activations.size(), 1u);
}

TEST_F(MenuTest, ModalPriorityBlocksUntilTheMenuMovesAhead) {
    // -129 comes just ahead of the menu's default priority. As the layer claims and swallows, the
    // button gets nothing.
    auto modal = TouchCounter::create(-129, true);
    scene->addChild(modal.get(), 10);
    harness.runFrame();
    harness.tap(200, 200);
    EXPECT_TRUE(activations.empty());
    EXPECT_EQ(modal->began, 1);

    // The new priority counts from the next touch, without a frame in between. The menu now comes
    // first and swallows the tap, so the modal layer's count stays at 1.
    menu->setHandlerPriority(-130);
    harness.tap(200, 200);
    EXPECT_EQ(activations.size(), 1u);
    EXPECT_EQ(modal->began, 1);
}

TEST_F(MenuTest, TopmostOverlappingItemWins) {
    auto upper = MenuItemSprite::create(picture(100, 50).get(), nullptr, nullptr,
                                        [this](MenuItem* item) { activations.push_back(item); });
    // This item covers x 170-270 and the fixture's button 150-250. They share 170-250, so 230 hits
    // both and the higher z order decides.
    upper->setPosition(220, 200);
    menu->addChild(upper.get(), 1);
    harness.tap(230, 200);
    ASSERT_EQ(activations.size(), 1u);
    EXPECT_EQ(activations[0], upper.get());
    harness.tap(160, 200);  // only the lower one reaches here
    EXPECT_EQ(activations.back(), button.get());
}

TEST_F(MenuTest, CallbackMayRemoveItsOwnMenu) {
    // A plain pointer avoids a cycle: the menu owns the item and the item its callback, so a
    // counted reference held by the callback would keep the menu alive for good.
    Menu* owner = menu.get();
    int calls = 0;
    button->setCallback([owner, &calls](MenuItem*) {
        ++calls;
        // This gives up the menu's last outside owner while its own tap is still being handled.
        // The menu and item must survive until the callback has returned.
        owner->removeFromParent();
    });
    button = nullptr;
    menu = nullptr;  // the scene alone owns the menu and its item now
    harness.tap(200, 200);
    harness.runFrame();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(scene->childrenCount(), 0u);
    harness.tap(200, 200);  // the menu is gone from the dispatcher too
    EXPECT_EQ(calls, 1);
}

TEST_F(MenuTest, ToggleCyclesItsSubItemsOnEachActivation) {
    auto on = MenuItemSprite::create(picture(60, 30).get(), nullptr);
    auto off = MenuItemSprite::create(picture(60, 30).get(), nullptr);
    std::vector<size_t> seen;
    auto toggle = MenuItemToggle::create(
        [&seen](MenuItem* item) { seen.push_back(static_cast<MenuItemToggle*>(item)->selectedIndex()); },
        {on.get(), off.get()});
    toggle->setPosition(700, 300);
    menu->addChild(toggle.get());
    EXPECT_EQ(toggle->selectedItem(), on.get());
    EXPECT_EQ(toggle->contentSize(), Size(60, 30));

    toggle->setSelectedIndex(1);  // e.g. the saved switch is off
    // The toggle has just its selected sub-item as a child; the other one is detached and has no
    // parent.
    EXPECT_EQ(on->parent(), nullptr);
    EXPECT_EQ(off->parent(), toggle.get());
    harness.tap(700, 300);
    harness.tap(700, 300);
    harness.tap(700, 300);
    // The index advances before the callback runs: from 1 the taps give 0, 1 and 0 again. Setting
    // the index by hand is not an activation and adds no entry.
    EXPECT_EQ(seen, (std::vector<size_t>{0, 1, 0}));
    EXPECT_EQ(toggle->selectedItem(), on.get());
    toggle->setSelectedIndex(7);  // ignored
    EXPECT_EQ(toggle->selectedIndex(), 0u);
}

TEST(MenuItemImageFiles, MissingPicturesGivePlaceholdersAndTheButtonStillWorks) {
    // No pictures are written to this folder, so the three paths below find nothing.
    engine_ui_test::ResourceFolder resources;
    HeadlessHarness harness;
    // Capturing has to start before the item is created, because the missing pictures are logged
    // during creation.
    engine_ui_test::LogCapture logs;
    int hits = 0;
    auto item = MenuItemImage::create("btn/ok.png", "btn/ok_down.png", "btn/ok_off.png",
                                      [&hits](MenuItem*) { ++hits; });
    EXPECT_EQ(logs.lines().size(), 3u);  // one line per missing picture
    EXPECT_EQ(item->contentSize(), Size(TextureCache::kPlaceholderSide, TextureCache::kPlaceholderSide));
    item->setPosition(300, 300);
    auto scene = Scene::create();
    // The temporary reference to the menu ends with this statement; from then on the scene keeps
    // it alive.
    scene->addChild(Menu::create({item.get()}).get());
    harness.director().runWithScene(scene.get());
    harness.runFrame();

    harness.touchDown(300, 300);
    EXPECT_TRUE(item->selectedImage()->isVisible());
    EXPECT_FALSE(item->normalImage()->isVisible());
    harness.touchUp(300, 300);
    EXPECT_EQ(hits, 1);
    EXPECT_TRUE(item->normalImage()->isVisible());

    item->setEnabled(false);
    EXPECT_TRUE(item->disabledImage()->isVisible());
    EXPECT_FALSE(item->normalImage()->isVisible());
    harness.tap(300, 300);
    EXPECT_EQ(hits, 1);
}

// A label item has no second picture to swap in, so it shows the press by its scale and must
// return to exactly 1 on release.
TEST_F(MenuTest, LabelItemGrowsWhilePressed) {
    std::vector<std::string> hits;
    auto item = MenuItemFont::create("dismiss", [&hits](MenuItem*) { hits.push_back("dismiss"); });
    item->setPosition(480, 500);
    menu->addChild(item.get());
    EXPECT_EQ(item->contentSize(), Size(135, 39));  // 0.6 x 32 x 7 by 1.2 x 32, rounded up
    harness.touchDown(480, 500);
    EXPECT_FLOAT_EQ(item->scale(), MenuItemLabel::kPressedScale);
    harness.touchUp(480, 500);
    EXPECT_FLOAT_EQ(item->scale(), 1);
    EXPECT_EQ(hits.size(), 1u);
}

class SliderTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Scene::create();
        progress = picture(200, 20);
        // The test keeps a reference to the progress sprite to read its visible width later; the
        // other two sprites are handed over as temporaries.
        slider = ControlSlider::create(picture(200, 20).get(), progress.get(), picture(30, 30).get());
        slider->setMinimumValue(0);
        slider->setMaximumValue(5);
        slider->setValue(0.8f);
        slider->setMinimumAllowedValue(0.8f);
        slider->setMaximumAllowedValue(4.2f);
        slider->setPosition(480, 320);  // track over x 380-580
        // The callback is attached after the starting value is set, so the setup leaves no entry
        // in values.
        slider->setValueChangedCallback([this](ControlSlider* s) { values.push_back(s->value()); });
        scene->addChild(slider.get());
        harness.director().runWithScene(scene.get());
        harness.runFrame();
    }
    HeadlessHarness harness;
    RefPtr<Scene> scene;
    RefPtr<Sprite> progress;
    RefPtr<ControlSlider> slider;
    std::vector<float> values;
};

TEST_F(SliderTest, DragSetsTheValueWithinTheAllowedRange) {
    EXPECT_FLOAT_EQ(slider->value(), 0.8f);
    EXPECT_NEAR(slider->thumbSprite()->position().x, 200 * 0.8f / 5, 1e-4);
    // The bar fills by cropping its texture rectangle: 0.8 of 5 on a 200-wide track shows 32.
    EXPECT_NEAR(progress->textureRect().size.width, 200 * 0.8f / 5, 1e-4);

    harness.touchDown(480, 320);  // the middle: 2.5
    EXPECT_FLOAT_EQ(slider->value(), 2.5f);
    // A value is the distance from the track's left end, scaled to the range: (540 - 380) / 200 x
    // 5 = 4.
    harness.touchMove(540, 320);
    EXPECT_FLOAT_EQ(slider->value(), 4);
    harness.touchMove(700, 320);  // past the end: held at the allowed top
    EXPECT_FLOAT_EQ(slider->value(), 4.2f);
    // The release position counts as well: x 390 would be 0.25 and is raised to 0.8. That makes
    // the fourth entry in values.
    harness.touchUp(390, 320);  // released near the start: held at the allowed bottom
    EXPECT_FLOAT_EQ(slider->value(), 0.8f);
    EXPECT_EQ(values, (std::vector<float>{2.5f, 4, 4.2f, 0.8f}));
    EXPECT_NEAR(progress->textureRect().size.width, 200 * 0.8f / 5, 1e-4);
}

TEST_F(SliderTest, StandingSliderReadsTouchesAlongItsOwnAxis) {
    slider->setRotation(90);  // minimum at the top, maximum at the bottom
    harness.touchDown(480, 420);
    EXPECT_FLOAT_EQ(slider->value(), 0.8f);  // top end (0), held at the allowed bottom
    // With the top end at y 420 and the bottom at 220, y 280 gives (420 - 280) / 200 x 5 = 3.5.
    // The x coordinate plays no part in the value.
    harness.touchMove(480, 280);
    EXPECT_FLOAT_EQ(slider->value(), 3.5f);
    harness.touchUp(480, 280);
}

TEST_F(SliderTest, LockedRangeAndDisabledSliderIgnoreDrags) {
    // The round pauses: both ends of the allowed range at the last value.
    slider->setMinimumAllowedValue(2);
    slider->setMaximumAllowedValue(2);
    slider->setValue(2);
    // The drag would run from 0.5 to 4.5, but a range with both ends at 2 leaves nowhere to go.
    harness.drag({400, 320}, {560, 320});
    EXPECT_FLOAT_EQ(slider->value(), 2);

    slider->setMinimumAllowedValue(0.8f);
    slider->setMaximumAllowedValue(4.2f);
    slider->setEnabled(false);
    // Drops anything reported while the range was being changed, so that a later entry could come
    // from the disabled slider alone.
    values.clear();
    harness.drag({400, 320}, {560, 320});
    EXPECT_FLOAT_EQ(slider->value(), 2);
    EXPECT_TRUE(values.empty());
    harness.tap(480, 500);  // off the slider: nothing either way
    EXPECT_TRUE(values.empty());
}

}  // namespace
