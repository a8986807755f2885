// The lobby's first-run tips and the card selection's tip over a plain scene.
#include "lobby/LobbyTips.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/services/Settings.h"
#include "engine/services/Texture2D.h"
#include "engine/ui/LayerColor.h"
#include "engine/ui/Sprite.h"
#include "support/LobbyDialogFixture.h"
#include "widgets/LayerDialog.h"

namespace {

using Tip = LobbyTips::Tip;

// Builds one LobbyTips over the fixture's scene for each test. The tests tap at fixed spots, run a
// frame and then ask shownTip what the scene holds.
class LobbyTipsTest : public LobbyDialogFixture {
protected:
    // The one tip on the lobby, told by its text picture.
    std::optional<std::string> shownTip() {
        std::vector<LayerDialog*> tips = m_harness.findAll<LayerDialog>(&scene());
        if (tips.size() != 1)
            return tips.empty() ? std::nullopt : std::optional<std::string>("several");
        // The stacking order is checked along the way, whenever exactly one dialog is up.
        EXPECT_EQ(tips[0]->zOrder(), LobbyTips::kZOrder);
        // Only direct children are searched, and the first sprite whose texture name contains
        // _context.png decides. A dialog without one gives "unknown", which keeps it apart from
        // nullopt, the answer when there is no dialog at all.
        for (const auto& child : tips[0]->children()) {
            auto* sprite = dynamic_cast<engine::Sprite*>(child.get());
            if (sprite && sprite->texture()) {
                const std::string& path = sprite->texture()->name();
                if (path.find("_context.png") != std::string::npos)
                    return path;
            }
        }
        return std::string("unknown");
    }
    // The default is true, so a key that was never written reads as a tip still to be shown; false
    // means it was seen.
    static bool key(const char* name) { return engine::Settings::shared().getBool(name, true); }

    void SetUp() override {
        LobbyDialogFixture::SetUp();
        m_tips = std::make_unique<LobbyTips>(scene());
    }
    LobbyTips& tips() { return *m_tips; }

    std::unique_ptr<LobbyTips> m_tips;
};

const engine::Vec2 kWelcomeSkip{607.5f, 46};
const engine::Vec2 kChainSkip{607.5f, 56};
const engine::Vec2 kPowerupSkip{436.5f, 124};

TEST_F(LobbyTipsTest, ANewPlayerSeesWelcomeCollectionAndBonusInTurnAndNeverAgain) {
    // With 21 powerups owned the no-powerup tip is passed over and the chain starts at the
    // welcome.
    tips().checkPowerupTips(21);
    EXPECT_EQ(shownTip(), "UI/img_tips_welcome_context.png");
    EXPECT_EQ(scene().getChildByTag(LobbyTips::kWelcomeTag), tips().welcomeTip());
    // Only the skip button reacts.
    m_harness.tap(480, 500);
    m_harness.tap(kChainSkip.x, kChainSkip.y + 60);
    // Both taps miss the skip button, the second at y 116 against the button's 46, and the tip
    // swallows them before the counter layer below.
    EXPECT_EQ(m_below->began, 0);
    EXPECT_EQ(shownTip(), "UI/img_tips_welcome_context.png");

    m_harness.tap(kWelcomeSkip.x, kWelcomeSkip.y);
    m_harness.runFrame();
    EXPECT_EQ(shownTip(), "UI/img_tips_collection_context.png");
    EXPECT_EQ(scene().getChildByTag(LobbyTips::kWelcomeTag), nullptr);
    EXPECT_EQ(m_harness.playedEffects().back(), "music/click_sound.ogg");
    m_harness.tap(kChainSkip.x, kChainSkip.y);
    m_harness.runFrame();
    EXPECT_EQ(shownTip(), "UI/img_tips_bonus_context.png");
    // The key still reads true while the bonus tip is up, so a chain seen in part does not count
    // as seen.
    EXPECT_TRUE(key(LobbyTips::kLevelTipsKey));
    m_harness.tap(kChainSkip.x, kChainSkip.y);
    m_harness.runFrame();
    EXPECT_EQ(shownTip(), std::nullopt);
    m_harness.tap(480, 320);
    // Exactly one touch: the earlier taps all stopped at a tip, and this is the first to reach the
    // layer below.
    EXPECT_EQ(m_below->began, 1);

    relaunch();
    EXPECT_FALSE(key(LobbyTips::kLevelTipsKey));
    EXPECT_TRUE(key(LobbyTips::kPowerupTipsKey));
    // A second LobbyTips has none of the first one's state, so the saved key alone must keep the
    // chain away.
    LobbyTips again(scene());
    again.checkPowerupTips(21);
    EXPECT_EQ(shownTip(), std::nullopt);
}

TEST_F(LobbyTipsTest, APlayerWithoutPowerupsSeesThatTipFirstAndItsSkipLeadsToTheWelcome) {
    tips().checkPowerupTips(0);
    EXPECT_EQ(shownTip(), "UI/img_tips_powerup_context.png");
    m_harness.tap(kPowerupSkip.x, kPowerupSkip.y);
    m_harness.runFrame();
    EXPECT_EQ(shownTip(), "UI/img_tips_welcome_context.png");
    relaunch();
    EXPECT_FALSE(key(LobbyTips::kPowerupTipsKey));
    // The welcome is up but was not skipped, so the chain's key is still unspent.
    EXPECT_TRUE(key(LobbyTips::kLevelTipsKey));
}

TEST_F(LobbyTipsTest, OwningAPowerupSkipsThatTipAndKeepsItsKey) {
    // One is the smallest count that passes the tip over, the neighbour of the 0 in the test
    // above.
    tips().checkPowerupTips(1);
    EXPECT_EQ(shownTip(), "UI/img_tips_welcome_context.png");
    EXPECT_TRUE(key(LobbyTips::kPowerupTipsKey));
}

TEST_F(LobbyTipsTest, WithTheChainSeenOnlyTheNoPowerupTipIsLeft) {
    // Marking the chain as seen beforehand leaves the powerup tip's skip with nothing to lead to.
    engine::Settings::shared().setBool(LobbyTips::kLevelTipsKey, false);
    tips().checkPowerupTips(0);
    EXPECT_EQ(shownTip(), "UI/img_tips_powerup_context.png");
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
        for (auto* layer : m_harness.findAll<engine::LayerColor>(tip.get())) {
            // A spotlight is told by its blend function alone, so other colour layers in the tip
            // do not count.
            lights += layer->blendFunc() == engine::BlendFunc::brighten() ? 1 : 0;
        }
        EXPECT_EQ(lights, c.lights);
        scene().addChild(tip.get(), LobbyTips::kZOrder);
        m_harness.runFrame();
        size_t moving = 0;
        for (auto* sprite : m_harness.findAll<engine::Sprite>(tip.get())) {
            // The actions are summed over all the tip's sprites, so a second animated sprite would
            // fail the check as well as a still arrow.
            moving += sprite->numberOfRunningActions();
        }
        EXPECT_EQ(moving, c.lights > 0 ? 1u : 0u);
        // Dismissed before the next case, because all five share one scene.
        tip->dismiss();
    }
}

TEST_F(LobbyTipsTest, TheCardTipShowsUntilSkippedOnce) {
    LayerDialog* tip = LobbyTips::checkTipsCard(scene());
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(shownTip(), "UI/img_tips_cards_context.png");
    m_harness.tap(154, 385);
    EXPECT_EQ(m_below->began, 0);
    m_harness.tap(456.5f, 124);
    m_harness.runFrame();
    EXPECT_EQ(shownTip(), std::nullopt);
    relaunch();
    EXPECT_FALSE(key(LobbyTips::kCardsTipsKey));
    // A null result means the tip was already seen; here that is known from the saved key, read
    // back after the relaunch.
    EXPECT_EQ(LobbyTips::checkTipsCard(scene()), nullptr);
}

}  // namespace
