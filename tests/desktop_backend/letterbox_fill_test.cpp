// The margins show-all leaves on screens of another shape: the background runs on to the screen's edges,
// mirrored at the design area's edge, while the design area itself keeps its place.
#include <gtest/gtest.h>

#include "engine/render/LetterboxFill.h"
#include "engine/services/Texture2D.h"
#include "engine/ui/LayerColor.h"
#include "engine/ui/Sprite.h"
#include "support/DesktopTestSupport.h"
#include "support/OffscreenStage.h"

using desktop_test::near;
using desktop_test::pixelAt;
using engine::Color4B;

namespace {

// Draws a four-coloured background through an offscreen stage at several screen shapes and reads
// pixels back to see what reaches the margins. The fixture's SetUp builds the stage and adds the
// background; a test body may add more nodes and then calls frame(), whose buffer the at() helper
// reads. Sample positions are worked out from the director's viewport, so the same checks serve
// screens with side margins, with top and bottom margins, or with none. The last test needs no
// stage: it gives hand-built quads to the predicate that decides which ones cover the design area.
const Color4B kQuarterRed{220, 40, 40, 255}, kQuarterBlue{40, 60, 220, 255}, kQuarterGreen{40, 200, 60, 255},
    kQuarterYellow{230, 210, 40, 255};

// A 4 x 4 picture in four single-coloured quarters: top left red, top right blue, bottom left green,
// bottom right yellow; stretched over the design area, the quarter a margin mirrors tells which edge it is.
engine::RefPtr<engine::Texture2D> quarters() {
    // Four bytes per texel, rows from the top: texel (2, 1) starts at byte (1 * 4 + 2) * 4 = 24
    // and is blue.
    std::vector<uint8_t> rgba(4 * 4 * 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const Color4B c =
                y < 2 ? (x < 2 ? kQuarterRed : kQuarterBlue) : (x < 2 ? kQuarterGreen : kQuarterYellow);
            uint8_t* p = &rgba[size_t(y * 4 + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
    return engine::Texture2D::createWithPixels(4, 4, std::move(rgba), "quarters");
}

// Show-all scales the 960 x 640 area by the smaller of width / 960 and height / 640. 2340 x 1080
// gives min(2.4375, 1.6875), so the area is 1620 pixels wide with 360 left over on each side; 1280
// x 960 leaves about 53 pixels above and below.
struct Screen {
    const char* name;
    int width, height;
};

// 4:3 to 21:9, the phone and tablet shapes players have.
const Screen kScreens[] = {
    {"phone_2340x1080", 2340, 1080},    {"hd_1920x1080", 1920, 1080},        {"tablet_2560x1600", 2560, 1600},
    {"four_three_1280x960", 1280, 960}, {"ultrawide_2520x1080", 2520, 1080}, {"design_960x640", 960, 640},
};

class LetterboxFillTest : public ::testing::TestWithParam<Screen> {
protected:
    void SetUp() override {
        m_stage = std::make_unique<desktop_test::OffscreenStage>(GetParam().width, GetParam().height);
        // A fatal failure in SetUp keeps the test body from running, so the bodies can use the
        // stage and the background without checking them.
        ASSERT_TRUE(m_stage->ok()) << m_stage->error();
        m_background = engine::Sprite::createWithTexture(m_picture.get());
        m_background->setPosition(480, 320);
        // 4 texels * 240 = 960 and 4 * 160 = 640: centred on (480, 320), the picture covers the
        // design area exactly.
        m_background->setScaleX(240);
        m_background->setScaleY(160);
        m_stage->scene()->addChild(m_background.get());
    }
    Color4B at(int x, int y) const { return pixelAt(*m_rgba, GetParam().width, x, y); }

    engine::RefPtr<engine::Texture2D> m_picture = quarters();
    std::unique_ptr<desktop_test::OffscreenStage> m_stage;
    engine::RefPtr<engine::Sprite> m_background;
    // Points at the stage's own frame buffer and is null until a test body sets it, so at() must
    // not be called before that.
    const std::vector<uint8_t>* m_rgba = nullptr;
};

TEST_P(LetterboxFillTest, TheBackgroundReachesEveryEdgeMirroredAtTheDesignArea) {
    const Screen& screen = GetParam();
    m_rgba = &m_stage->frame();
    const engine::Viewport& v = m_stage->harness().director().viewport();
    const int left = int(v.viewportPx.origin.x), top = int(v.viewportPx.origin.y);
    const int right = int(v.viewportPx.maxX()), bottom = int(v.viewportPx.maxY());
    // On 2340 x 1080 the area spans x 360 to 1980, so these are the rows 270 and 810 and the
    // columns 765 and 1575, each in the middle of a quarter.
    const int quarterY = top + (bottom - top) / 4, threeQuarterY = top + (bottom - top) * 3 / 4;
    const int quarterX = left + (right - left) / 4, threeQuarterX = left + (right - left) * 3 / 4;

    // No column or row at the screen's edge is pure black.
    auto blackColumn = [&](int x) {
        // A single pixel that is not opaque black makes the whole column count as filled; the
        // colours are checked separately below.
        for (int y = 0; y < screen.height; ++y)
            if (!near(at(x, y), {0, 0, 0, 255}, 0))
                return false;
        return true;
    };
    auto blackRow = [&](int y) {
        for (int x = 0; x < screen.width; ++x)
            if (!near(at(x, y), {0, 0, 0, 255}, 0))
                return false;
        return true;
    };
    EXPECT_FALSE(blackColumn(0));
    EXPECT_FALSE(blackColumn(screen.width - 1));
    EXPECT_FALSE(blackRow(0));
    EXPECT_FALSE(blackRow(screen.height - 1));

    // Each margin mirrors the quarters beside it, out to the screen's edge.
    if (left > 0) {
        // The outer edge, the middle and the last pixel before the design area. With left = 360
        // these are x = 0, 180 and 359, and width - 1 - x gives their partners 2339, 2159 and 1980
        // on the right.
        for (int x : {0, left / 2, left - 1}) {
            SCOPED_TRACE(x);
            EXPECT_TRUE(near(at(x, quarterY), kQuarterRed, 8));
            EXPECT_TRUE(near(at(x, threeQuarterY), kQuarterGreen, 8));
            EXPECT_TRUE(near(at(screen.width - 1 - x, quarterY), kQuarterBlue, 8));
            EXPECT_TRUE(near(at(screen.width - 1 - x, threeQuarterY), kQuarterYellow, 8));
        }
    }
    if (top > 0) {
        for (int y : {0, top / 2, top - 1}) {
            SCOPED_TRACE(y);
            EXPECT_TRUE(near(at(quarterX, y), kQuarterRed, 8));
            EXPECT_TRUE(near(at(threeQuarterX, y), kQuarterBlue, 8));
            EXPECT_TRUE(near(at(quarterX, screen.height - 1 - y), kQuarterGreen, 8));
            EXPECT_TRUE(near(at(threeQuarterX, screen.height - 1 - y), kQuarterYellow, 8));
        }
    }
    // The design area itself is untouched.
    EXPECT_TRUE(near(at(quarterX, quarterY), kQuarterRed, 8));
    EXPECT_TRUE(near(at(threeQuarterX, threeQuarterY), kQuarterYellow, 8));
}

TEST_P(LetterboxFillTest, ADimmingOverTheDesignAreaDimsTheMarginsTooButASmallPanelStaysInside) {
    // Added after the background and before the panel, so it darkens the first and leaves the
    // second pure white.
    auto dim = engine::LayerColor::create({0, 0, 0, 180});
    m_stage->scene()->addChild(dim.get());
    auto panel = engine::LayerColor::create({255, 255, 255, 255}, 960, 100);
    panel->setPosition(0, 270);  // the full width, but not the full height: not a background
    m_stage->scene()->addChild(panel.get());
    m_rgba = &m_stage->frame();
    const engine::Viewport& v = m_stage->harness().director().viewport();
    const int left = int(v.viewportPx.origin.x);
    // The panel spans y 270 to 370 in design points, so its middle is the area's middle, 320; the
    // quarter row lies well clear of it.
    const int midY = int(v.viewportPx.origin.y + v.viewportPx.size.height / 2);
    const int quarterY = int(v.viewportPx.origin.y + v.viewportPx.size.height / 4);
    // Black at alpha 180 leaves 75/255 of what is under it: 220 * 75 / 255 = 64 and 40 * 75 / 255
    // = 11.
    const Color4B dimRed{uint8_t(kQuarterRed.r * 75 / 255), uint8_t(kQuarterRed.g * 75 / 255),
                         uint8_t(kQuarterRed.b * 75 / 255), 255};
    EXPECT_TRUE(near(at(left + 5, quarterY), dimRed, 4));
    EXPECT_TRUE(near(at(left + 5, midY), {255, 255, 255, 255}, 0));
    if (left > 0) {
        EXPECT_TRUE(near(at(left / 2, quarterY), dimRed, 4)) << "the dimming reaches the margin";
        EXPECT_FALSE(near(at(left / 2, midY), {255, 255, 255, 255}, 60)) << "the panel does not";
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, LetterboxFillTest, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                             // GoogleTest needs names that are unique in the suite and made of
                             // letters, digits and underscores only.
                             return std::string(info.param.name);
                         });

TEST(LetterboxFill, OnlyUprightUnclippedQuadsOverTheWholeDesignAreaAreCarriedOut) {
    const engine::Size design{960, 640};
    // Corners run round the quad from (x0, y0), so swapping x0 and x1 gives a mirrored quad that
    // covers the same area.
    auto quad = [](float x0, float y0, float x1, float y1) {
        engine::DrawQuad q;
        q.vertices[0].position = {x0, y0};
        q.vertices[1].position = {x1, y0};
        q.vertices[2].position = {x1, y1};
        q.vertices[3].position = {x0, y1};
        q.color = {255, 255, 255, 255};
        return q;
    };
    // The accepted slack lies between 0.3 of a point, which still covers, and a whole point, which
    // does not.
    const struct {
        const char* name;
        engine::DrawQuad quad;
        bool covers;
    } cases[] = {
        {"exact", quad(0, 0, 960, 640), true},
        {"a fraction short", quad(0.3f, 0, 960, 639.7f), true},
        {"larger", quad(-50, -20, 1100, 700), true},
        {"mirrored", quad(960, 0, 0, 640), true},
        {"a point short", quad(0, 0, 959, 640), false},
        {"a band", quad(-100, 100, 1100, 500), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine::LetterboxFill::coversDesignArea(c.quad, design), c.covers);
    }
    engine::DrawQuad clipped = quad(0, 0, 960, 640);
    // Index 0 already names a scissor, so it must not be taken for "unclipped".
    clipped.scissorIndex = 0;
    EXPECT_FALSE(engine::LetterboxFill::coversDesignArea(clipped, design));
    engine::DrawQuad clear = quad(0, 0, 960, 640);
    clear.color.a = 0;
    EXPECT_FALSE(engine::LetterboxFill::coversDesignArea(clear, design));
    engine::DrawQuad turned = quad(0, 0, 960, 640);
    // Moving one corner by 10 points slopes an edge, so the quad is no longer an upright
    // rectangle.
    turned.vertices[1].position = {960, 10};
    EXPECT_FALSE(engine::LetterboxFill::coversDesignArea(turned, design));
}

}  // namespace
