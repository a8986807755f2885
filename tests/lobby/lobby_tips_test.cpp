// The lobby's first-run tips and the card selection's tip over a plain scene.
#include "lobby/LobbyTips.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BuildPaths.h"
#include "engine/services/FileUtils.h"
#include "engine/services/Settings.h"
#include "engine/services/Texture2D.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayerColor.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Sprite.h"
#include "support/LobbyDialogFixture.h"
#include "widgets/LayerDialog.h"
#include "widgets/TipBox.h"
#include "widgets/TipHighlight.h"

namespace {

using Tip = LobbyTips::Tip;

// Runs the tips over a plain scene whose layer below counts the touches that get through. A test
// asks for the tips, reads which one is up by its text, taps its skip button and runs a frame so
// that the next one can take its place. Stored keys, read back after relaunch(), tell which tips
// are done.
class LobbyTipsTest : public LobbyDialogFixture {
protected:
    // The one tip on the lobby, told by its text.
    std::optional<std::string> shownTip() {
        // No tip gives an empty result. Several tips, or a tip without exactly one label, give a
        // text that matches no tip, so the comparison fails and its message says what was found.
        std::vector<LayerDialog*> tips = m_harness.findAll<LayerDialog>(&scene());
        if (tips.size() != 1)
            return tips.empty() ? std::nullopt : std::optional<std::string>("several");
        EXPECT_EQ(tips[0]->zOrder(), LobbyTips::kZOrder);
        std::vector<engine::Label*> labels = m_harness.findAll<engine::Label>(tips[0]);
        if (labels.size() != 1)
            return std::string("labels: ") + std::to_string(labels.size());
        return labels[0]->string();
    }
    // A key that was never written reads as true, meaning that the tip is still to be shown.
    static bool key(const char* name) { return engine::Settings::shared().getBool(name, true); }

    void SetUp() override {
        LobbyDialogFixture::SetUp();
        // The scene comes from the base fixture, so the tips can be made only after its SetUp has
        // run.
        m_tips = std::make_unique<LobbyTips>(scene());
    }
    LobbyTips& tips() { return *m_tips; }

    std::unique_ptr<LobbyTips> m_tips;
};

const engine::Vec2 kWelcomeSkip{607.5f, 46};
const engine::Vec2 kChainSkip{607.5f, 56};
const engine::Vec2 kPowerupSkip{436.5f, 124};

// With 21 powerups the tip about having none is passed over and the chain of three starts at once.
// Each skip leads to the next tip, and only the last one clears the chain's key.
TEST_F(LobbyTipsTest, ANewPlayerSeesWelcomeCollectionAndBonusInTurnAndNeverAgain) {
    tips().checkPowerupTips(21);
    EXPECT_EQ(shownTip(), LobbyTips::textOf(Tip::Welcome));
    EXPECT_EQ(scene().getChildByTag(LobbyTips::kWelcomeTag), tips().welcomeTip());
    // Only the skip button reacts.
    m_harness.tap(480, 500);
    m_harness.tap(kChainSkip.x, kChainSkip.y + 60);
    // The tip swallows touches outside its button: the layer below saw neither of the two taps.
    EXPECT_EQ(m_below->began, 0);
    EXPECT_EQ(shownTip(), LobbyTips::textOf(Tip::Welcome));

    m_harness.tap(kWelcomeSkip.x, kWelcomeSkip.y);
    m_harness.runFrame();
    EXPECT_EQ(shownTip(), LobbyTips::textOf(Tip::Collection));
    EXPECT_EQ(scene().getChildByTag(LobbyTips::kWelcomeTag), nullptr);
    EXPECT_EQ(m_harness.playedEffects().back(), "music/click_sound.ogg");
    m_harness.tap(kChainSkip.x, kChainSkip.y);
    m_harness.runFrame();
    EXPECT_EQ(shownTip(), LobbyTips::textOf(Tip::Bonus));
    // With the third tip still up the chain is not yet marked as seen, so a player who leaves here
    // keeps the key set.
    EXPECT_TRUE(key(LobbyTips::kLevelTipsKey));
    m_harness.tap(kChainSkip.x, kChainSkip.y);
    m_harness.runFrame();
    EXPECT_EQ(shownTip(), std::nullopt);
    m_harness.tap(480, 320);
    // With the last tip gone the same layer gets its first touch.
    EXPECT_EQ(m_below->began, 1);

    relaunch();
    EXPECT_FALSE(key(LobbyTips::kLevelTipsKey));
    EXPECT_TRUE(key(LobbyTips::kPowerupTipsKey));
    // A second object on the relaunched scene has only the stored keys to go by, so showing
    // nothing proves that the chain's end was saved.
    LobbyTips again(scene());
    again.checkPowerupTips(21);
    EXPECT_EQ(shownTip(), std::nullopt);
}

// The two keys are cleared apart: skipping this tip clears its own, while the welcome it leads to
// has not been skipped and leaves the chain's key set.
TEST_F(LobbyTipsTest, APlayerWithoutPowerupsSeesThatTipFirstAndItsSkipLeadsToTheWelcome) {
    tips().checkPowerupTips(0);
    EXPECT_EQ(shownTip(), LobbyTips::textOf(Tip::NoPowerup));
    m_harness.tap(kPowerupSkip.x, kPowerupSkip.y);
    m_harness.runFrame();
    EXPECT_EQ(shownTip(), LobbyTips::textOf(Tip::Welcome));
    relaunch();
    EXPECT_FALSE(key(LobbyTips::kPowerupTipsKey));
    EXPECT_TRUE(key(LobbyTips::kLevelTipsKey));
}

// One powerup is enough to pass the tip over. Its key stays set, as a tip that was not shown does
// not count as seen.
TEST_F(LobbyTipsTest, OwningAPowerupSkipsThatTipAndKeepsItsKey) {
    tips().checkPowerupTips(1);
    EXPECT_EQ(shownTip(), LobbyTips::textOf(Tip::Welcome));
    EXPECT_TRUE(key(LobbyTips::kPowerupTipsKey));
}

// The skip normally leads on to the welcome; with the chain's key already cleared it must lead to
// nothing.
TEST_F(LobbyTipsTest, WithTheChainSeenOnlyTheNoPowerupTipIsLeft) {
    engine::Settings::shared().setBool(LobbyTips::kLevelTipsKey, false);
    tips().checkPowerupTips(0);
    EXPECT_EQ(shownTip(), LobbyTips::textOf(Tip::NoPowerup));
    m_harness.tap(kPowerupSkip.x, kPowerupSkip.y);
    m_harness.runFrame();
    EXPECT_EQ(shownTip(), std::nullopt);
}

TEST_F(LobbyTipsTest, SpotlitTipsBrightenTheirSpotThroughTheDarkAndBobTheirArrow) {
    struct Case {
        Tip tip;
        int lights;
    };
    for (const Case c : {Case{Tip::Welcome, 0}, Case{Tip::Collection, 2}, Case{Tip::Bonus, 2},
                         Case{Tip::NoPowerup, 2}, Case{Tip::Cards, 0}}) {
        SCOPED_TRACE(static_cast<int>(c.tip));
        auto tip = LobbyTips::createTip(c.tip, nullptr);
        int lights = 0;
        for (auto* sprite : m_harness.findAll<engine::Sprite>(tip.get())) {
            // The lights are told from the tip's other sprites by their blend mode alone.
            lights += sprite->blendFunc() == engine::BlendFunc::brighten() ? 1 : 0;
        }
        EXPECT_EQ(lights, c.lights);
        scene().addChild(tip.get(), LobbyTips::kZOrder);
        // The actions are counted once the tip is on the scene and has had a frame. The sum over
        // all its sprites must be exactly 1, so the arrow moves and nothing else does.
        m_harness.runFrame();
        size_t moving = 0;
        for (auto* sprite : m_harness.findAll<engine::Sprite>(tip.get())) {
            moving += sprite->numberOfRunningActions();
        }
        EXPECT_EQ(moving, c.lights > 0 ? 1u : 0u);
        tip->dismiss();
    }
}

TEST_F(LobbyTipsTest, EveryTipKeepsItsTextInsideTheBubbleClearOfTheBadgeWithTheButtonOnTheBubble) {
    // The pictures' real sizes (the generated pack; a build without one has only placeholders).
    const std::filesystem::path pack = std::filesystem::path(BINGO_BINARY_DIR) / "assets";
    std::error_code error;
    // With an error code given, a path that cannot be looked up counts as absent instead of
    // throwing, and the test is skipped.
    if (!std::filesystem::exists(pack / "manifest", error))
        GTEST_SKIP() << "no generated pack in this build";
    engine::FileUtils::shared().setResourceRoot(pack.string());
    // The resource root is shared by the whole process. A destructor puts it back even when an
    // assertion below leaves the test early.
    struct ResetRoot {
        ~ResetRoot() { engine::FileUtils::shared().setResourceRoot(std::string()); }
    } resetRoot;
    for (Tip which : {Tip::Welcome, Tip::Collection, Tip::Bonus, Tip::NoPowerup, Tip::Cards}) {
        SCOPED_TRACE(LobbyTips::textOf(which));
        auto tip = LobbyTips::createTip(which, nullptr);
        scene().addChild(tip.get(), LobbyTips::kZOrder);
        m_harness.runFrame();
        // The bubble, drawn in bands of its picture.
        std::optional<engine::Rect> bubble;
        for (auto* sprite : m_harness.findAll<engine::Sprite>(tip.get())) {
            if (sprite->texture() && sprite->texture()->name() == TipBox::kBubble) {
                // Each band covers only part of the bubble, so their bounds are joined into one
                // box; the first band starts it.
                const engine::Rect band = TipHighlight::worldBoundsOf(*sprite);
                bubble = bubble ? TipHighlight::unite(*bubble, band) : band;
            }
        }
        ASSERT_TRUE(bubble.has_value());
        const engine::Rect box = *bubble;
        std::vector<engine::Label*> labels = m_harness.findAll<engine::Label>(tip.get());
        ASSERT_EQ(labels.size(), 1u);
        const engine::Rect text = TipHighlight::worldBoundsOf(*labels[0]);
        // The y axis points up: the badge's band lies along the bubble's top and the button near
        // its bottom, with the text between them. Half a unit is allowed for rounding.
        EXPECT_GE(text.minX(), box.minX() + TipBox::kPadding - 0.5f);
        EXPECT_LE(text.maxX(), box.maxX() - TipBox::kPadding + 0.5f);
        EXPECT_LE(text.maxY(), box.maxY() - TipBox::kBadgeBand + 0.5f) << "the text reaches the badge's band";
        // The label's bounds are those of its box and do not show a line that sticks out of it; a
        // negative x does.
        for (const engine::TextLine& line : labels[0]->lines())
            EXPECT_GE(line.x, 0) << "a line wider than the box: " << line.text;
        std::vector<engine::MenuItem*> items = m_harness.findAll<engine::MenuItem>(tip.get());
        ASSERT_EQ(items.size(), 1u);
        const engine::Rect skip = TipHighlight::worldBoundsOf(*items[0]);
        EXPECT_GE(skip.minY(), box.minY()) << "the button hangs below the bubble";
        EXPECT_GE(skip.minX(), box.minX());
        EXPECT_LE(skip.maxX(), box.maxX());
        EXPECT_GE(text.minY(), skip.maxY()) << "the text runs into the button";
        tip->dismiss();
        m_harness.runFrame();
    }
}

// The control's rectangle must arrive at the glow unchanged, with no margin added.
TEST_F(LobbyTipsTest, TheSpotlightGlowsOnTheControlTheLobbyNames) {
    const engine::Rect control{300, 400, 90, 70};
    auto tip = LobbyTips::createTip(Tip::Collection, nullptr, control);
    std::vector<TipHighlight*> glows = m_harness.findAll<TipHighlight>(tip.get());
    ASSERT_EQ(glows.size(), 1u);
    EXPECT_EQ(glows[0]->bounds().origin, control.origin);
    EXPECT_EQ(glows[0]->bounds().size, control.size);
    // Without a control the glow goes where the layout puts it: 280 x 80 around (330, 470).
    auto unplaced = LobbyTips::createTip(Tip::Collection, nullptr);
    glows = m_harness.findAll<TipHighlight>(unplaced.get());
    ASSERT_EQ(glows.size(), 1u);
    // Half of 280 x 80 is 140 x 40, so the corner lies at 330 - 140 = 190 and 470 - 40 = 430.
    EXPECT_EQ(glows[0]->bounds().origin, engine::Vec2(190, 430));
}

// The card tip has its own key. checkTipsCard returns the tip it put up, or null once that key is
// cleared, and the last check relies on the cleared key surviving a relaunch.
TEST_F(LobbyTipsTest, TheCardTipShowsUntilSkippedOnce) {
    LayerDialog* tip = LobbyTips::checkTipsCard(scene());
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(shownTip(), LobbyTips::textOf(Tip::Cards));
    m_harness.tap(154, 385);
    EXPECT_EQ(m_below->began, 0);
    m_harness.tap(456.5f, 124);
    m_harness.runFrame();
    EXPECT_EQ(shownTip(), std::nullopt);
    relaunch();
    EXPECT_FALSE(key(LobbyTips::kCardsTipsKey));
    EXPECT_EQ(LobbyTips::checkTipsCard(scene()), nullptr);
}

}  // namespace
