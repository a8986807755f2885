// The layout check: what it finds on made-up screens, and that no screen of the tour has a piece of text
// cut off, off its panel or the screen, running into another, laid over a ball's or a cell's number or
// too faint to read (with the program's real font rasterizer), apart from the pack's art defects listed
// below.

#include "LayoutCheck.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <vector>

#include "BuildPaths.h"
#include "engine/backend/headless/HeadlessHarness.h"
#include "engine/core/Scene.h"
#include "engine/services/Texture2D.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayerColor.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteFrame.h"
#include "engine/ui/SpriteFrameCache.h"
#include "support/BuiltPack.h"
#include "support/ChildProcess.h"
#include "support/Picture.h"

using namespace desktoptest;

namespace {

// ---------------------------------------------------------------- the check on made-up screens

struct Rgb8 {
    uint8_t r, g, b;
};

// A screen of labels on colour boxes, checked against a plain background of one colour.
class LayoutCheckTest : public ::testing::Test {
protected:
    void SetUp() override { m_harness.director().runWithScene(m_scene.get()); }

    engine::Label* label(const std::string& text, float size, engine::Vec2 at, engine::Size box = {},
                         engine::Color3B colour = {20, 20, 20}) {
        auto l = engine::Label::create(text, "Arial", size, box);
        l->setPosition(at);
        l->setColor(colour);
        m_scene->addChild(l.get());
        return l.get();
    }
    void panel(engine::Rect r, engine::Color4B colour = {240, 240, 240, 255}) {
        auto p = engine::LayerColor::create(colour, r.size.width, r.size.height);
        p->setPosition(r.origin);
        m_scene->addChild(p.get());
    }
    std::vector<LayoutDefect> check(Rgb8 under = {240, 240, 240}) {
        m_harness.runFrame();
        std::vector<uint8_t> background(960 * 640 * 4);
        for (size_t i = 0; i < background.size(); i += 4) {
            background[i] = under.r;
            background[i + 1] = under.g;
            background[i + 2] = under.b;
            background[i + 3] = 255;
        }
        return checkLayout(m_harness.lastFrame(), m_harness.director().viewport(), background, 960, 640);
    }
    static std::string kinds(const std::vector<LayoutDefect>& defects) {
        std::string all;
        for (const LayoutDefect& d : defects)
            all += (all.empty() ? "" : " ") + d.kind + ":" + d.text;
        return all;
    }

    engine::HeadlessHarness m_harness;
    engine::RefPtr<engine::Scene> m_scene = engine::Scene::create();
};

TEST_F(LayoutCheckTest, TextWellInsideItsPanelAndDarkOnLightPasses) {
    panel({100, 100, 300, 100});
    label("Plenty of room", 20, {250, 150});
    EXPECT_EQ(kinds(check()), "");
}

TEST_F(LayoutCheckTest, FindsTextOffItsPanelCutOffOrOffTheScreen) {
    // 0.6 x 20 = 12 points a character in the tests' fixed metrics.
    panel({90, 80, 120, 100});
    label("Far too long for it", 20, {150, 130});  // 228 points on a 120-point panel
    EXPECT_EQ(kinds(check()), "overflows-panel:Far too long for it");

    m_scene->removeAllChildren();
    label("Unbreakable", 20, {300, 400}, {60, 0});  // one word of 132 points in a 60-point box
    EXPECT_EQ(kinds(check()), "cut-off:Unbreakable");

    m_scene->removeAllChildren();
    label("Edge", 20, {950, 400});
    EXPECT_EQ(kinds(check()), "leaves-design-area:Edge");
}

TEST_F(LayoutCheckTest, FindsTextRunningIntoOtherTextUnlessAPanelLiesBetween) {
    label("First line", 20, {300, 300});
    label("Second line", 20, {300, 290});
    EXPECT_EQ(kinds(check()), "overlaps:Second line");

    // A box drawn over the first (a dialog on the screen): the first is hidden, nothing runs into it.
    m_scene->removeAllChildren();
    label("Underneath", 20, {300, 300});
    panel({150, 250, 300, 100});
    label("On the box", 20, {300, 290});
    EXPECT_EQ(kinds(check()), "");
}

TEST_F(LayoutCheckTest, FindsFaintTextWithTheLargeTextAllowance) {
    // Grey 150 on white: 2.96 : 1, too faint at any size. Grey 118 on white: 4.54 : 1 passes.
    label("Faint", 20, {300, 500}, {}, {150, 150, 150});
    label("Fine", 20, {300, 300}, {}, {118, 118, 118});
    EXPECT_EQ(kinds(check({255, 255, 255})), "low-contrast:Faint");

    // White on grey 130 (3.9 : 1): too faint at 20 points, enough at 30.
    m_scene->removeAllChildren();
    label("Small", 20, {300, 500}, {}, {255, 255, 255});
    label("Large", 30, {300, 300}, {}, {255, 255, 255});
    EXPECT_EQ(kinds(check({130, 130, 130})), "low-contrast:Small");
}

TEST_F(LayoutCheckTest, TextBehindADimmedDialogIsNotReadThere) {
    label("Faint and behind", 20, {300, 500}, {}, {230, 230, 230});
    auto dim = engine::LayerColor::create({0, 0, 0, 180});
    m_scene->addChild(dim.get());
    EXPECT_EQ(kinds(check()), "");
}

TEST_F(LayoutCheckTest, FindsTextLaidOverABallsNumberUnlessSomethingHidesTheNumber) {
    auto sheet = engine::Texture2D::createPlaceholder(120, 60, "comm/numbers.png");
    auto number = engine::SpriteFrame::create(sheet.get(), engine::Rect(0, 0, 60, 60));
    auto daub = engine::SpriteFrame::create(sheet.get(), engine::Rect(60, 0, 60, 60));
    engine::SpriteFrameCache::shared().addSpriteFrame(number.get(), "66.png");
    engine::SpriteFrameCache::shared().addSpriteFrame(daub.get(), "ball_powerup.png");
    auto ball = [&](engine::SpriteFrame* frame, engine::Vec2 at) {
        auto sprite = engine::Sprite::createWithSpriteFrame(frame);
        sprite->setPosition(at);
        m_scene->addChild(sprite.get());
    };
    ball(number.get(), {300, 300});
    label("1000", 20, {305, 298});
    EXPECT_EQ(kinds(check()), "covers-number:1000");

    // Text beside the number, over another picture of the sheet, or with a plate between: nothing hidden.
    m_scene->removeAllChildren();
    ball(number.get(), {300, 300});
    label("1000", 20, {300, 360});
    ball(daub.get(), {500, 300});
    label("+2 XP", 20, {500, 300});
    ball(number.get(), {700, 300});
    panel({660, 260, 80, 80});
    label("Over", 20, {700, 300});
    EXPECT_EQ(kinds(check()), "");

    // An announcement over the whole screen dimmed: the numbers under it are set back, not hidden.
    m_scene->removeAllChildren();
    ball(number.get(), {300, 300});
    auto dim = engine::LayerColor::create({0, 0, 0, 100});
    m_scene->addChild(dim.get());
    label("ready?", 20, {300, 300}, {}, {255, 255, 255});
    EXPECT_EQ(kinds(check({60, 60, 60})), "");
}

TEST(ContrastRatio, MatchesTheKnownValues) {
    const uint8_t black[3] = {0, 0, 0}, white[3] = {255, 255, 255}, grey[3] = {118, 118, 118};
    EXPECT_NEAR(contrastRatio(black, white), 21.0, 1e-6);
    EXPECT_NEAR(contrastRatio(white, white), 1.0, 1e-6);
    EXPECT_NEAR(contrastRatio(grey, white), 4.54, 0.01);
}

// ---------------------------------------------------------------- every stop of the tour

// Overlaps the screens' fixed positions make on purpose, which no art can mend: each is matched on the
// defect's kind, the text and the picture under it, and fails here as stale once it is no longer found.
struct KnownArtDefect {
    const char* kind;
    const char* text;     // a regular expression for the whole text
    const char* picture;  // the picture the text is on
    const char* why;
};
// None at present: the chest reveal's count, which rises where the result's counters are, shows on a
// plate of its own.
const std::vector<KnownArtDefect> kKnownArtDefects = {};

TEST(LayoutOfTheTour, NoStopHasTextCutOffOffItsPanelOverlappingOrTooFaint) {
    if (!packBuilt())
        GTEST_SKIP() << "the layout is checked on the generated pack; this build has none";
    ScopedTempDir work("bingo-layout");
    const std::string report = work.path() + "/layout.txt";
    std::string output;
    const std::optional<int> code =
        runProgram(BINGO_PROGRAM,
                   {"--headless", "--data-dir", work.path() + "/data", "--seed", "7", "--screenshot-tour",
                    work.path() + "/tour", "--layout-check", report},
                   240.0, output);
    ASSERT_EQ(code, 0) << output;

    std::ifstream in(report);
    ASSERT_TRUE(in) << "no report";
    std::set<size_t> used;
    std::vector<std::string> found;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream split(line);
        for (std::string field; std::getline(split, field, '\t');)
            fields.push_back(field);
        ASSERT_EQ(fields.size(), 4u) << line;
        bool known = false;
        for (size_t k = 0; k < kKnownArtDefects.size(); ++k) {
            const KnownArtDefect& art = kKnownArtDefects[k];
            if (fields[1] == art.kind && std::regex_match(fields[2], std::regex(art.text)) &&
                fields[3].find("\"" + std::string(art.picture) + "\"") != std::string::npos) {
                known = true;
                used.insert(k);
            }
        }
        if (!known)
            found.push_back(line);
    }
    std::string all;
    for (const std::string& f : found)
        all += "\n  " + f;
    EXPECT_TRUE(found.empty()) << found.size() << " layout defects (stop, kind, text, detail):" << all;
    for (size_t k = 0; k < kKnownArtDefects.size(); ++k) {
        EXPECT_TRUE(used.count(k)) << "no longer found, take it off the list: " << kKnownArtDefects[k].why;
    }
    // The tour pictured (and so checked) its stops.
    EXPECT_GT(tourPictures(output).size(), 40u);
}

}  // namespace
