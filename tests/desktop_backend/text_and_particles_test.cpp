// System-font labels, bitmap-font labels and particles drawn by the desktop renderer offscreen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BuildPaths.h"
#include "engine/services/FileUtils.h"
#include "engine/ui/Label.h"
#include "engine/ui/LabelBMFont.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/TrueTypeFontRasterizer.h"
#include "support/DesktopTestSupport.h"
#include "support/OffscreenStage.h"

namespace {

// The box around every pixel that is not black (x0, y0, x1, y1 in frame pixels) and how many there are.
struct Ink {
    int count = 0;
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
};

Ink inkOf(const std::vector<uint8_t>& rgba, int width, int height) {
    Ink ink;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const engine::Color4B c = desktop_test::pixelAt(rgba, width, x, y);
            if (c.r + c.g + c.b < 30)
                continue;
            ++ink.count;
            ink.x0 = std::min(ink.x0, x);
            ink.y0 = std::min(ink.y0, y);
            ink.x1 = std::max(ink.x1, x);
            ink.y1 = std::max(ink.y1, y);
        }
    }
    return ink;
}

class TextAndParticles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(stage.ok()) << stage.error();
        engine::FileUtils::shared().setResourceRoot(std::string(BINGO_BINARY_DIR "/assets"));
        engine::FontRasterizer::install(&fonts);
    }
    void TearDown() override { engine::FontRasterizer::install(nullptr); }

    desktop_test::OffscreenStage stage{960, 640};
    engine::TrueTypeFontRasterizer fonts;
};

TEST_F(TextAndParticles, ALabelShowsItsTextInsideItsBoxAndFollowsANewString) {
    auto label = engine::Label::create("Hello world", "Arial", 30);
    label->setPosition(480, 320);
    stage.scene()->addChild(label.get());
    const engine::Size first = label->contentSize();
    Ink ink = inkOf(stage.frame(), 960, 640);
    EXPECT_GT(ink.count, 300);
    // Centred on (480, 320): the ink stays inside the label's box.
    EXPECT_GE(ink.x0, 480 - int(first.width / 2) - 1);
    EXPECT_LE(ink.x1, 480 + int(first.width / 2) + 1);
    EXPECT_GE(ink.y0, 320 - int(first.height / 2) - 1);
    EXPECT_LE(ink.y1, 320 + int(first.height / 2) + 1);

    label->setString("Hi");
    const engine::Size second = label->contentSize();
    ASSERT_LT(second.width, first.width / 2);
    const Ink after = inkOf(stage.frame(), 960, 640);
    EXPECT_GT(after.count, 50);
    EXPECT_LT(after.count, ink.count / 2);  // the old picture is gone
    EXPECT_GE(after.x0, 480 - int(second.width / 2) - 1);
    EXPECT_LE(after.x1, 480 + int(second.width / 2) + 1);
}

TEST_F(TextAndParticles, ABitmapFontLabelDrawsItsGlyphsFromThePack) {
    if (!engine::FileUtils::shared().isFileExist("UI/xp.fnt"))
        GTEST_SKIP() << "no asset pack (BINGO_ASSETS=OFF)";
    auto label = engine::LabelBMFont::create("12345", "UI/xp.fnt");
    label->setPosition(480, 320);
    stage.scene()->addChild(label.get());
    const engine::Size size = label->contentSize();
    ASSERT_GT(size.width, 0);
    const Ink ink = inkOf(stage.frame(), 960, 640);
    EXPECT_GT(ink.count, 200);
    EXPECT_GE(ink.x0, 480 - int(size.width / 2) - 1);
    EXPECT_LE(ink.x1, 480 + int(size.width / 2) + 1);
}

TEST_F(TextAndParticles, AdditiveParticlesLightUpAroundTheirEmitter) {
    if (!engine::FileUtils::shared().isFileExist("comm/ps/ps_bingo_star.plist"))
        GTEST_SKIP() << "no asset pack (BINGO_ASSETS=OFF)";
    auto burst = engine::ParticleSystem::create("comm/ps/ps_bingo_star.plist");
    ASSERT_EQ(burst->blendFunc(), engine::BlendFunc::additive());
    burst->setPosition(480, 320);
    stage.scene()->addChild(burst.get());
    for (int i = 0; i < 10; ++i)
        stage.frame();
    ASSERT_GT(burst->particleCount(), 0u);
    const Ink ink = inkOf(stage.frame(), 960, 640);
    EXPECT_GT(ink.count, 20);
    // A fraction of a second after the burst everything is still near the emitter.
    EXPECT_GE(ink.x0, 480 - 300);
    EXPECT_LE(ink.x1, 480 + 300);
    // Once the burst is over and its particles have died, nothing is left lit.
    for (int i = 0; i < 120; ++i)
        stage.frame();
    EXPECT_EQ(inkOf(stage.frame(), 960, 640).count, 0);
}

}  // namespace
