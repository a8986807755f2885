// Scenes drawn by the desktop renderer into an offscreen surface: sprites with anchor, scale, rotation,
// flip, colour, opacity and blend functions; scissor clipping.
#include <gtest/gtest.h>

#include <vector>

#include "engine/services/Texture2D.h"
#include "engine/ui/ScissorNode.h"
#include "engine/ui/Sprite.h"
#include "support/DesktopTestSupport.h"
#include "support/OffscreenStage.h"
#include "support/TestColours.h"

using desktop_test::describe;
using desktop_test::near;
using desktop_test::pixelAt;
using engine::BlendFunc;
using engine::Color4B;

namespace {

using test_support::kBlue;
using test_support::kRed;

// Mid-grey makes the blends tell apart: where the sprite draws a 0 channel, normal blending leaves
// 0 while the additive and brighten blends leave 128.
constexpr Color4B kGrey{128, 128, 128, 255};

// A full-screen grey backdrop, so every blend has something known to work on.
void addBackdrop(engine::Scene* scene) {
    // One texel stretched to 960 x 640 from a bottom-left anchor covers the whole design area. The
    // order of -1 keeps it beneath sprites added with the default order.
    auto grey = engine::Sprite::createWithTexture(desktop_test::solidTexture(1, 1, kGrey).get());
    grey->setAnchorPoint({0, 0});
    grey->setScaleX(960);
    grey->setScaleY(640);
    scene->addChild(grey.get(), -1);
}

// One sprite set-up and the two colours it must show. The sample points lie 50 points either side
// of the centre at 480, in the middle of each 100-point half, so neither the seam between the
// colours nor an outer edge affects them.
struct SpriteCase {
    const char* name;
    // A fraction of the sprite's size. Anchor {0, 0} at (380, 270) covers the same rectangle as
    // {0.5, 0.5} at (480, 320), so both kinds of case share the sample points.
    engine::Vec2 anchor;
    engine::Vec2 position;
    bool flipX;
    // In degrees. A half turn swaps left and right just as flipX does, so a case with both shows
    // the plain picture again.
    float rotation;
    uint8_t opacity;
    // Multiplies the texture colour: a tint of 128 in red brings 255 down to 128 and leaves blue
    // as it was. Only r, g and b reach the sprite; opacity is its own field.
    Color4B tint;
    BlendFunc blend;
    Color4B left;   // expected at design (430, 320)
    Color4B right;  // expected at design (530, 320)
};

// The sprite is an 8 x 4 picture, red left and blue right, scaled to 200 x 100 over x 380..580, y 270..370.
const SpriteCase kSpriteCases[] = {
    {"plain", {0.5f, 0.5f}, {480, 320}, false, 0, 255, {255, 255, 255}, BlendFunc::normal(), kRed, kBlue},
    {"flipped", {0.5f, 0.5f}, {480, 320}, true, 0, 255, {255, 255, 255}, BlendFunc::normal(), kBlue, kRed},
    {"turned_half_way",
     {0.5f, 0.5f},
     {480, 320},
     false,
     180,
     255,
     {255, 255, 255},
     BlendFunc::normal(),
     kBlue,
     kRed},
    {"flipped_and_turned",
     {0.5f, 0.5f},
     {480, 320},
     true,
     180,
     255,
     {255, 255, 255},
     BlendFunc::normal(),
     kRed,
     kBlue},
    {"anchored_bottom_left",
     {0, 0},
     {380, 270},
     false,
     0,
     255,
     {255, 255, 255},
     BlendFunc::normal(),
     kRed,
     kBlue},
    {"half_opacity",
     {0.5f, 0.5f},
     {480, 320},
     false,
     0,
     128,
     {255, 255, 255},
     BlendFunc::normal(),
     {192, 64, 64, 255},
     {64, 64, 192, 255}},
    {"tinted",
     {0.5f, 0.5f},
     {480, 320},
     false,
     0,
     255,
     {128, 255, 255},
     BlendFunc::normal(),
     {128, 0, 0, 255},
     kBlue},
    {"additive",
     {0.5f, 0.5f},
     {480, 320},
     false,
     0,
     255,
     {255, 255, 255},
     BlendFunc::additive(),
     {255, 128, 128, 255},
     {128, 128, 255, 255}},
    {"brighten",
     {0.5f, 0.5f},
     {480, 320},
     false,
     0,
     255,
     {255, 255, 255},
     BlendFunc::brighten(),
     {255, 128, 128, 255},
     {128, 128, 255, 255}},
    {"brighten_flipped",
     {0.5f, 0.5f},
     {480, 320},
     true,
     0,
     255,
     {255, 255, 255},
     BlendFunc::brighten(),
     {128, 128, 255, 255},
     {255, 128, 128, 255}},
    {"brighten_turned",
     {0.5f, 0.5f},
     {480, 320},
     false,
     180,
     255,
     {255, 255, 255},
     BlendFunc::brighten(),
     {128, 128, 255, 255},
     {255, 128, 128, 255}},
};

class SpriteRender : public ::testing::TestWithParam<SpriteCase> {};

// Draws one case over the backdrop and samples a pixel in each half of the sprite, then two pixels
// beyond its edges.
TEST_P(SpriteRender, DrawsWhereAndHowTheNodeSays) {
    const SpriteCase& c = GetParam();
    desktop_test::OffscreenStage stage(960, 640);
    // The stage has no platform when ok() is false, so the case ends here instead of drawing.
    ASSERT_TRUE(stage.ok()) << stage.error();
    addBackdrop(stage.scene());
    auto sprite = engine::Sprite::createWithTexture(desktop_test::twoColourTexture(8, 4, kRed, kBlue).get());
    sprite->setAnchorPoint(c.anchor);
    sprite->setPosition(c.position.x, c.position.y);
    // 8 x 4 texels times 25 gives the 200 x 100 points that the sample positions assume.
    sprite->setScale(25);
    sprite->setFlipX(c.flipX);
    sprite->setRotation(c.rotation);
    sprite->setOpacity(c.opacity);
    sprite->setColor({c.tint.r, c.tint.g, c.tint.b});
    sprite->setBlendFunc(c.blend);
    stage.scene()->addChild(sprite.get());

    // This call both draws and reads back, so the node must be completely set up before it.
    const std::vector<uint8_t>& rgba = stage.frame();
    // 960 is also the row length handed to pixelAt below; with another width the samples would
    // come from the wrong pixels.
    ASSERT_EQ(stage.width(), 960);
    // Design y counts up from the bottom and frame rows count down from the top, hence 640 - y.
    const Color4B left = pixelAt(rgba, 960, 430, 640 - 320);
    const Color4B right = pixelAt(rgba, 960, 530, 640 - 320);
    // A tolerance of 3 leaves room for rounding in tint, opacity and blend. At opacity 128, red
    // over grey gives about 255 * 0.5 + 128 * 0.5 = 192. near() leaves alpha out.
    EXPECT_TRUE(near(left, c.left, 3)) << "left " << describe(left) << ", want " << describe(c.left);
    EXPECT_TRUE(near(right, c.right, 3)) << "right " << describe(right) << ", want " << describe(c.right);
    // Outside the sprite only the backdrop shows.
    EXPECT_TRUE(near(pixelAt(rgba, 960, 370, 640 - 320), kGrey, 0));
    // Ten points above the top edge at 370, as the sample before it is ten points left of the edge
    // at 380. Tolerance 0, because nothing may have touched the backdrop here.
    EXPECT_TRUE(near(pixelAt(rgba, 960, 480, 640 - 380), kGrey, 0));
}

// Case names become the last part of the test name, as in
// Sprites/SpriteRender.DrawsWhereAndHowTheNodeSays/flipped. They must be unique in the table and
// use only letters, digits and underscores, or googletest aborts at start-up.
INSTANTIATE_TEST_SUITE_P(Sprites, SpriteRender, ::testing::ValuesIn(kSpriteCases),
                         [](const ::testing::TestParamInfo<SpriteCase>& info) {
                             return std::string(info.param.name);
                         });

// Turned cases are sampled 50 points above and below the centre, since a quarter turn stacks the
// two halves vertically, over y 220..420.
struct TurnCase {
    const char* name;
    // Degrees, clockwise when positive, so 270 and -90 are the same turn. At 30 the upper sample,
    // 50 points above the centre, falls 50 * sin 30 = 25 points into the left half and 43 points
    // up, still within the half-height of 50.
    float rotation;
    BlendFunc blend;
    Color4B top;     // expected at design (480, 370)
    Color4B bottom;  // expected at design (480, 270)
};

// Turned clockwise a quarter, the red left half ends up on top; both through SDL and by hand.
const TurnCase kTurnCases[] = {
    {"quarter_normal", 90, BlendFunc::normal(), kRed, kBlue},
    {"three_quarters_normal", 270, BlendFunc::normal(), kBlue, kRed},
    {"quarter_brighten", 90, BlendFunc::brighten(), {255, 128, 128, 255}, {128, 128, 255, 255}},
    {"three_quarters_brighten", -90, BlendFunc::brighten(), {128, 128, 255, 255}, {255, 128, 128, 255}},
    {"slanted_normal", 30, BlendFunc::normal(), kRed, kBlue},
    {"slanted_brighten", 30, BlendFunc::brighten(), {255, 128, 128, 255}, {128, 128, 255, 255}},
};

class TurnedSprite : public ::testing::TestWithParam<TurnCase> {};

TEST_P(TurnedSprite, ShowsItsHalvesWhereTheTurnPutsThem) {
    const TurnCase& c = GetParam();
    desktop_test::OffscreenStage stage(960, 640);
    ASSERT_TRUE(stage.ok()) << stage.error();
    addBackdrop(stage.scene());
    auto sprite = engine::Sprite::createWithTexture(desktop_test::twoColourTexture(8, 4, kRed, kBlue).get());
    // No anchor is set: the expected colours rely on the default one placing the sprite's centre,
    // and so the pivot of the turn, at (480, 320).
    sprite->setPosition(480, 320);
    sprite->setScale(25);
    sprite->setRotation(c.rotation);
    sprite->setBlendFunc(c.blend);
    stage.scene()->addChild(sprite.get());
    const std::vector<uint8_t>& rgba = stage.frame();
    ASSERT_EQ(stage.width(), 960);
    const Color4B top = pixelAt(rgba, 960, 480, 640 - 370);
    const Color4B bottom = pixelAt(rgba, 960, 480, 640 - 270);
    EXPECT_TRUE(near(top, c.top, 3)) << "top " << describe(top) << ", want " << describe(c.top);
    EXPECT_TRUE(near(bottom, c.bottom, 3))
        << "bottom " << describe(bottom) << ", want " << describe(c.bottom);
    // Beyond the turned sprite's reach (its half-diagonal is 112 points).
    EXPECT_TRUE(near(pixelAt(rgba, 960, 480 + 115, 640 - 320), kGrey, 0));
}

INSTANTIATE_TEST_SUITE_P(Turns, TurnedSprite, ::testing::ValuesIn(kTurnCases),
                         [](const ::testing::TestParamInfo<TurnCase>& info) {
                             return std::string(info.param.name);
                         });

struct AtlasCase {
    const char* name;
    BlendFunc blend;
    // Kept apart from flipX because the mirroring then arrives through the node's scale, together
    // with the turn of the sheet frame.
    bool mirrored;  // a negative x scale rather than a flip
    Color4B left, right;
};

// A sheet frame stored a quarter turn clockwise (texture 4 x 8: red on top, blue below) shows the upright
// picture, red left and blue right; a sprite mirrored by its scale shows it the other way round.
const AtlasCase kAtlasCases[] = {
    {"turned_frame_normal", BlendFunc::normal(), false, kRed, kBlue},
    {"turned_frame_brighten", BlendFunc::brighten(), false, {255, 128, 128, 255}, {128, 128, 255, 255}},
    {"turned_frame_mirrored", BlendFunc::normal(), true, kBlue, kRed},
    {"turned_frame_mirrored_brighten",
     BlendFunc::brighten(),
     true,
     {128, 128, 255, 255},
     {255, 128, 128, 255}},
};

class AtlasFrame : public ::testing::TestWithParam<AtlasCase> {};

// Builds the turned sheet by hand, so that the upright result depends on how the sprite reads its
// frame and not on a loaded asset.
TEST_P(AtlasFrame, ATurnedSheetFrameIsDrawnUpright) {
    const AtlasCase& c = GetParam();
    desktop_test::OffscreenStage stage(960, 640);
    ASSERT_TRUE(stage.ok()) << stage.error();
    addBackdrop(stage.scene());
    std::vector<uint8_t> rgba(4 * 8 * 4);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 4; ++x) {
            const Color4B colour = y < 4 ? kRed : kBlue;
            // Rows are 4 texels long and a texel is 4 bytes: x 1, y 4 starts at byte (4 * 4 + 1) *
            // 4 = 68.
            uint8_t* p = &rgba[size_t(y * 4 + x) * 4];
            p[0] = colour.r;
            p[1] = colour.g;
            p[2] = colour.b;
            p[3] = colour.a;
        }
    }
    // The pixels are moved into the texture, so rgba must not be read after this line.
    auto texture = engine::Texture2D::createWithPixels(4, 8, std::move(rgba), "sheet");
    auto sprite = engine::Sprite::createWithTexture(texture.get());
    // The rectangle gives the upright size, 8 x 4, although the texture stores the frame as 4 x 8;
    // the true flag says it is turned. Without the flag the rectangle would run past the texture's
    // 4-texel width.
    sprite->setTextureRect(engine::Rect(0, 0, 8, 4), true, engine::Size(8, 4));
    sprite->setPosition(480, 320);
    // A negative scale mirrors around the centre, so the sprite still covers x 380..580 and only
    // the colours change sides.
    sprite->setScaleX(c.mirrored ? -25.0f : 25.0f);
    sprite->setScaleY(25);
    sprite->setBlendFunc(c.blend);
    stage.scene()->addChild(sprite.get());
    const std::vector<uint8_t>& frame = stage.frame();
    ASSERT_EQ(stage.width(), 960);
    const Color4B left = pixelAt(frame, 960, 430, 640 - 320);
    const Color4B right = pixelAt(frame, 960, 530, 640 - 320);
    EXPECT_TRUE(near(left, c.left, 3)) << "left " << describe(left) << ", want " << describe(c.left);
    EXPECT_TRUE(near(right, c.right, 3)) << "right " << describe(right) << ", want " << describe(c.right);
    EXPECT_TRUE(near(pixelAt(frame, 960, 370, 640 - 320), kGrey, 0));
}

INSTANTIATE_TEST_SUITE_P(Frames, AtlasFrame, ::testing::ValuesIn(kAtlasCases),
                         [](const ::testing::TestParamInfo<AtlasCase>& info) {
                             return std::string(info.param.name);
                         });

struct ScissorCase {
    const char* name;
    BlendFunc blend;
    Color4B inside;
};

// Colours between 0 and 255 separate the two brightening blends, which agree on pure red and blue.
// Over grey 128, additive gives 200 + 128, capped at 255, then 228 and 178; brighten gives 200 +
// 128 * (1 - 200 / 255) = 228, then 178 and 153.
const ScissorCase kScissorCases[] = {
    {"normal", BlendFunc::normal(), {200, 100, 50, 255}},
    {"additive", BlendFunc::additive(), {255, 228, 178, 255}},
    {"brighten", BlendFunc::brighten(), {228, 178, 153, 255}},
};

class ScissorRender : public ::testing::TestWithParam<ScissorCase> {};

// Clips a sprite that would fill the whole stage, so any of its colour beyond the rectangle shows
// that the scissor was not applied for that blend.
TEST_P(ScissorRender, ClipsEveryBlendToTheRectangle) {
    const ScissorCase& c = GetParam();
    desktop_test::OffscreenStage stage(960, 640);
    ASSERT_TRUE(stage.ok()) << stage.error();
    addBackdrop(stage.scene());
    auto clip = engine::ScissorNode::create(engine::Rect(100, 200, 300, 200));
    auto cover =
        engine::Sprite::createWithTexture(desktop_test::solidTexture(1, 1, {200, 100, 50, 255}).get());
    cover->setAnchorPoint({0, 0});
    cover->setScaleX(960);
    cover->setScaleY(640);
    cover->setBlendFunc(c.blend);
    clip->addChild(cover.get());
    stage.scene()->addChild(clip.get());

    const std::vector<uint8_t>& rgba = stage.frame();
    ASSERT_EQ(stage.width(), 960);
    const Color4B inside = pixelAt(rgba, 960, 250, 640 - 300);
    EXPECT_TRUE(near(inside, c.inside, 3)) << describe(inside);
    // Just outside each edge of the rectangle (100..400 x 200..400).
    for (auto [x, y] : {std::pair{98, 300}, std::pair{402, 300}, std::pair{250, 198}, std::pair{250, 402}}) {
        // Each probe is 2 points outside one edge; y 402, for instance, is row 238, where the
        // clipped rows begin at 240.
        const Color4B outside = pixelAt(rgba, 960, x, 640 - y);
        EXPECT_TRUE(near(outside, kGrey, 0)) << x << "," << y << ": " << describe(outside);
    }
    // Just inside the corners.
    for (auto [x, y] : {std::pair{101, 201}, std::pair{398, 398}}) {
        // y 201 is row 439, the last one inside, since the rectangle spans rows 240 to 439.
        const Color4B in = pixelAt(rgba, 960, x, 640 - y);
        EXPECT_TRUE(near(in, c.inside, 3)) << x << "," << y << ": " << describe(in);
    }
}

INSTANTIATE_TEST_SUITE_P(Blends, ScissorRender, ::testing::ValuesIn(kScissorCases),
                         [](const ::testing::TestParamInfo<ScissorCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace

namespace {

// A scissor is in design points: letterboxed and scaled, it lands where the design area does.
TEST(ScissorInLetterbox, FollowsTheScaleAndTheBars) {
    // The scale is the smaller of 480 / 960 and 480 / 640, so the design area takes 480 x 320
    // pixels and the remaining 160 rows split into two bars.
    desktop_test::OffscreenStage stage(480, 480);  // scale 0.5, bars of 80 pixels above and below
    ASSERT_TRUE(stage.ok()) << stage.error();
    addBackdrop(stage.scene());
    auto clip = engine::ScissorNode::create(engine::Rect(100, 200, 300, 200));
    auto cover =
        engine::Sprite::createWithTexture(desktop_test::solidTexture(8, 8, {200, 100, 50, 255}).get());
    cover->setAnchorPoint({0, 0});
    // 8 * 120 makes a 960-point square, taller than the 640-point design area. Unclipped, it would
    // reach into the upper bar: row 40 stands for design y 720.
    cover->setScale(120);
    clip->addChild(cover.get());
    stage.scene()->addChild(clip.get());
    const std::vector<uint8_t>& rgba = stage.frame();
    ASSERT_EQ(stage.width(), 480);
    // Design x 100..400 -> pixels 50..200; design y 200..400 -> pixel rows 200..300.
    EXPECT_TRUE(near(pixelAt(rgba, 480, 125, 250), {200, 100, 50, 255}, 0));
    // These are frame pixels already, rows from the top, so there is no 640 - y here. Row = 80 +
    // (640 - y) / 2 puts y 400 at row 200 and y 200 at row 300; each probe is 3 pixels outside.
    for (auto [x, y] : {std::pair{47, 250}, std::pair{203, 250}, std::pair{125, 197}, std::pair{125, 303}})
        EXPECT_TRUE(near(pixelAt(rgba, 480, x, y), kGrey, 0)) << x << "," << y;
    // The bar carries the backdrop on (it covers the design area), not the clipped sprite.
    EXPECT_TRUE(near(pixelAt(rgba, 480, 125, 40), kGrey, 0));
}

}  // namespace
