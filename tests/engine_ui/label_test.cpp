/*
 * Checks two kinds of label: a system label measured with fixed font metrics, and a bitmap label
 * laid out from a .fnt file. Sizes, lines and glyph quads can be read straight after creation, so
 * the layout tests run no frame. The drawing tests put the label in a scene, run a headless frame
 * and pick out the quads whose node is that label. The bitmap tests share a fixture that writes
 * the font file before a label asks for it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/backend/headless/HeadlessHarness.h"
#include "engine/core/Scene.h"
#include "engine/services/Texture2D.h"
#include "engine/ui/Label.h"
#include "engine/ui/LabelBMFont.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

TEST(SystemLabel, SizeFollowsTheFixedMetrics) {
    struct Case {
        const char* text;
        float fontSize;
        Size expected;
    };
    const std::vector<Case> cases = {
        {"Hello", 20, {60, 24}},
        {"ab\ncde", 10, {18, 24}},
        {"", 30, {0, 36}},
        {"\xC3\xA9t\xC3\xA9", 10, {18, 12}},  // three characters, six bytes
    };
    for (const Case& c : cases) {
        auto label = Label::create(c.text, "Arial", c.fontSize);
        EXPECT_EQ(label->contentSize(), c.expected) << c.text;
        EXPECT_EQ(label->string(), c.text);
    }
}

TEST(SystemLabel, WrapsAndAlignsWithinItsDimensions) {
    auto label = Label::create("aaa bbb ccc", "Arial", 10, Size(50, 0), TextHAlignment::Right);
    // At 6 per character the whole text needs 66, more than 50, while "aaa bbb" needs 42 and fits.
    // The space at the break belongs to neither line.
    ASSERT_EQ(label->lines().size(), 2u);
    EXPECT_EQ(label->lines()[0].text, "aaa bbb");
    EXPECT_EQ(label->lines()[1].text, "ccc");
    EXPECT_FLOAT_EQ(label->lines()[0].x, 50 - 42);
    EXPECT_FLOAT_EQ(label->lines()[1].x, 50 - 18);
    // Line positions count down from the top, so the second line sits one line height lower.
    EXPECT_FLOAT_EQ(label->lines()[1].y, 12);
    EXPECT_EQ(label->contentSize(), Size(50, 24));

    label->setHorizontalAlignment(TextHAlignment::Center);
    EXPECT_FLOAT_EQ(label->lines()[1].x, 16);
    label->setDimensions(Size(50, 40));
    label->setVerticalAlignment(TextVAlignment::Center);
    // Two lines take 24 of the 40, and half of the remaining 16 goes above them.
    EXPECT_FLOAT_EQ(label->lines()[0].y, 8);
    EXPECT_EQ(label->contentSize(), Size(50, 40));
}

TEST(SystemLabel, DrawsItsTextAsOneTintedQuad) {
    HeadlessHarness harness;
    auto scene = Scene::create();
    auto label = Label::create("42", "Arial", 20);
    label->setPosition(100, 100);
    label->setColor({0, 0, 0});
    scene->addChild(label.get());
    harness.director().runWithScene(scene.get());
    harness.runFrame();

    ASSERT_EQ(harness.quadsDrawnBy(label.get()), 1u);
    const std::vector<std::string> texts = harness.drawnTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "42"), texts.end());
    ASSERT_NE(label->texture(), nullptr);
    EXPECT_EQ(label->texture()->pixelsWide(), 24);
    EXPECT_EQ(label->texture()->pixelsHigh(), 24);
    // The fixed-metrics rasteriser inks each character's cell.
    EXPECT_EQ(label->texture()->pixelAt(6, 12).a, 255);
    // Row 1 lies outside the inked part of the cell, so it stays transparent.
    EXPECT_EQ(label->texture()->pixelAt(6, 1).a, 0);

    const DrawQuad* quad = nullptr;
    for (const DrawQuad& q : harness.lastFrame().quads()) {
        if (q.node == label.get())
            quad = &q;
    }
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->color, (Color4B{0, 0, 0, 255}));
    EXPECT_EQ(quad->vertices[0].position, Vec2(88, 88));  // centred on its position
    EXPECT_EQ(quad->vertices[2].position, Vec2(112, 112));

    // A new string must also replace the texture: one character at size 20 is 12 wide, where the
    // old picture was 24.
    label->setString("7");
    harness.runFrame();
    EXPECT_EQ(label->contentSize(), Size(12, 24));
    EXPECT_EQ(label->texture()->pixelsWide(), 12);
}

class BitmapLabelTest : public ::testing::Test {
protected:
    void SetUp() override { folder.write("UI/test.fnt", engine_ui_test::kernedFont()); }
    engine_ui_test::ResourceFolder folder;
};

TEST_F(BitmapLabelTest, PlacesGlyphsWithOffsetsAndKerning) {
    auto label = LabelBMFont::create("AV", "UI/test.fnt");
    ASSERT_TRUE(label->hasFont());
    ASSERT_EQ(label->glyphs().size(), 2u);
    // A: x offset 1; 20-high line, glyph 12 high, 4 below the top -> bottom at 4.
    EXPECT_EQ(label->glyphs()[0].quad, Rect(1, 4, 10, 12));
    EXPECT_EQ(label->glyphs()[0].rect, Rect(0, 0, 10, 12));
    // V: A's advance 11, kerning -2.
    EXPECT_EQ(label->glyphs()[1].quad, Rect(9, 4, 10, 12));
    // V starts at 9 and is 10 wide, which gives 19.
    EXPECT_EQ(label->contentSize(), Size(19, 20));
}

TEST_F(BitmapLabelTest, SkipsMissingGlyphsAndAlignsLines) {
    auto label = LabelBMFont::create("AZB", "UI/test.fnt");
    ASSERT_EQ(label->glyphs().size(), 2u);  // no Z in the font
    EXPECT_EQ(label->glyphs()[1].code, uint32_t{'B'});
    // The missing Z takes no room: B starts at 11, right after A's advance.
    EXPECT_FLOAT_EQ(label->glyphs()[1].quad.minX(), 11);

    label->setAlignment(TextHAlignment::Center);
    label->setString("A\nAB");
    ASSERT_EQ(label->glyphs().size(), 3u);
    EXPECT_EQ(label->contentSize(), Size(21, 40));
    EXPECT_EQ(label->glyphs()[0].quad, Rect(1 + 5, 24, 10, 12));  // first line centred in 21
    EXPECT_EQ(label->glyphs()[1].quad, Rect(1, 4, 10, 12));
}

TEST_F(BitmapLabelTest, DrawsOneQuadPerGlyphWithTheLabelsColour) {
    HeadlessHarness harness;
    auto scene = Scene::create();
    auto label = LabelBMFont::create("BAB", "UI/test.fnt");
    label->setColor({255, 0, 0});
    label->setOpacity(128);
    scene->addChild(label.get());
    harness.director().runWithScene(scene.get());
    harness.runFrame();
    EXPECT_EQ(harness.quadsDrawnBy(label.get()), 3u);
    const std::vector<std::string> texts = harness.drawnTexts();
    // The label is reported as one text although it is drawn as three quads.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "BAB"), texts.end());
    for (const DrawQuad& quad : harness.lastFrame().quads()) {
        if (quad.node == label.get()) {
            EXPECT_EQ(quad.color, (Color4B{255, 0, 0, 128}));
        }
    }
}

TEST_F(BitmapLabelTest, MissingFontLogsOnceAndShowsNothing) {
    engine_ui_test::LogCapture logs;
    auto first = LabelBMFont::create("12", "UI/missing.fnt");
    auto second = LabelBMFont::create("34", "UI/missing.fnt");
    second->setString("56");
    EXPECT_FALSE(first->hasFont());
    EXPECT_EQ(first->contentSize(), Size(0, 0));
    EXPECT_TRUE(second->glyphs().empty());
    // Two labels and a later setString ask for the same missing font, yet the log gets a single
    // line.
    EXPECT_EQ(logs.lines().size(), 1u);
    EXPECT_TRUE(logs.contains("UI/missing.fnt"));
}

}  // namespace
