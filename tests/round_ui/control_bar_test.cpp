// The control bar: the charge bar, the clock's warnings and penalties, the ball history.
#include <gtest/gtest.h>

#include "engine/services/Texture2D.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Sprite.h"
#include "round_ui/Ball.h"
#include "round_ui/ButtonsLayer.h"
#include "support/RoundScreenFixture.h"

namespace {

using ControlBarTest = RoundScreenFixture;

TEST_F(ControlBarTest, TheChargeBarGrowsAHundredthPerFrameTowardsTheCharge) {
    startRound(1, 1, 3);
    passCountdown();
    ButtonsLayer& b = bar();
    ASSERT_NE(b.chargeBar(), nullptr);
    // The full width of the status picture (150 in the pack, the placeholder's without it).
    const float full =
        b.chargeBar()->texture() ? static_cast<float>(b.chargeBar()->texture()->pixelsWide()) : 0.0f;
    EXPECT_FLOAT_EQ(b.chargeBar()->textureRect().size.width, 0.0f);
    // One charge step: the bar grows 0.01 a frame up to a third.
    b.updateCharging0(CHARGING, 1, {});
    for (int frame = 1; frame <= 40; ++frame) {
        m_harness.runFrame();
        const float expected = std::min(frame * 0.01f, 1.0f / 3.0f);
        ASSERT_NEAR(b.chargeProgress(), expected, 1e-4) << "frame " << frame;
        ASSERT_NEAR(b.chargeBar()->textureRect().size.width, full * expected, 1e-2) << "frame " << frame;
    }
    // Charged: full, the indicator and the powerup button.
    PowerupEx charged(POWERUP_XP);
    b.updateCharging0(CHARGED, 3, std::span<const PowerupEx>(&charged, 1));
    EXPECT_TRUE(b.powerupButton()->isEnabled());
    EXPECT_NE(b.getChildByTag(ButtonsLayer::kIndicatorTag), nullptr);
    EXPECT_EQ(effectsPlayed("music/powerup_charged"), 1);
    m_harness.runFrames(70);
    EXPECT_FLOAT_EQ(b.chargeProgress(), 1.0f);
    // Used: the cool-down shrinks it towards count / 2.
    b.onTapBtnPowerup0();
    b.updateCharging0(COOLDOWN, 1, {});
    EXPECT_EQ(b.getChildByTag(ButtonsLayer::kIndicatorTag), nullptr);
    EXPECT_FALSE(b.powerupButton()->isEnabled());
    m_harness.runFrame();
    EXPECT_NEAR(b.chargeProgress(), 0.99f, 1e-4);
    m_harness.runFrames(60);
    EXPECT_NEAR(b.chargeProgress(), 0.5f, 1e-4);
}

}  // namespace
