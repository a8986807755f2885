// The ES 2.0 renderer draws what the desktop renderer draws: each scene below is one frame of the
// engine, drawn by both from the same draw list and compared pixel by pixel.
//
// Tolerance: a pixel matches when every colour channel is within kChannelTolerance of the desktop
// picture (8-bit integer blending against float blending, rounding of texel centres), and at most
// kEdgeShare of the pixels may differ by more (the two rasterisers may give a pixel on a turned quad's
// edge to different sides).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/backend/headless/HeadlessHarness.h"
#include "engine/core/Scene.h"
#include "engine/services/Texture2D.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayerColor.h"
#include "engine/ui/ScissorNode.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteFrame.h"
#include "support/GlTestSupport.h"

using engine::BlendFunc;
using engine::Color4B;
using engine::RefPtr;
using engine::Texture2D;

namespace {

constexpr int kChannelTolerance = 6;
// Compared with difference.beyond, a share of the frame rather than a count. At 960 x 640 there
// are 614,400 pixels, so up to 2,457 may lie beyond the channel tolerance before a scene fails.
constexpr double kEdgeShare = 0.004;

// Pictures the scenes share, built once per test (the scenes keep them alive).
struct Pictures {
    RefPtr<Texture2D> opaque = gles2_test::patternTexture(64, 48, 1, false);
    RefPtr<Texture2D> translucent = gles2_test::patternTexture(40, 40, 2, true);
    RefPtr<Texture2D> odd = gles2_test::patternTexture(37, 19, 3, true);        // not a power of two
    RefPtr<Texture2D> large = gles2_test::patternTexture(2100, 300, 4, false);  // wider than an atlas page
    RefPtr<Texture2D> sheet = gles2_test::patternTexture(128, 96, 5, true);     // holds a turned frame
};

// Order -10 puts the layer behind the children a scene adds without an order of their own. The
// default colour is opaque, so translucent sprites blend over a known colour.
void backdrop(engine::Scene* scene, Color4B colour = {90, 60, 140, 255}) {
    auto layer = engine::LayerColor::create(colour);
    scene->addChild(layer.get(), -10);
}

// The position is the picture's centre: a 960 x 640 sprite at (480, 320) covers the whole design
// area. The caller must still add the sprite to a node, because the returned reference is the only
// one kept here.
RefPtr<engine::Sprite> spriteOf(Texture2D* texture, float x, float y) {
    auto s = engine::Sprite::createWithTexture(texture);
    s->setPosition(x, y);
    return s;
}

using SceneBuilder = std::function<void(engine::Scene*, Pictures&)>;

// The name, joined with the frame size, labels both the failure trace and the kept pictures, so no
// two cases may share one.
struct SceneCase {
    const char* name;
    SceneBuilder build;
};

const SceneCase kScenes[] = {
    {"sprites_scaled_tinted_faded",
     [](engine::Scene* s, Pictures& p) {
         backdrop(s);
         auto a = spriteOf(p.opaque.get(), 200, 400);
         a->setScale(3);
         s->addChild(a.get());
         auto b = spriteOf(p.translucent.get(), 520, 300);
         b->setScale(2.5f);
         b->setColor({255, 180, 60});
         s->addChild(b.get());
         auto c = spriteOf(p.odd.get(), 760, 480);
         c->setScale(4);
         c->setOpacity(150);
         s->addChild(c.get());
     }},
    {"flips_and_rotations",
     [](engine::Scene* s, Pictures& p) {
         backdrop(s);
         // Four quarter turns and one slanted angle. The upper row takes them forwards and the
         // lower row backwards, so each column but the middle one pairs two different angles:
         // column 0 has 0 and 33, column 1 has 90 and 270.
         const float angles[] = {0, 90, 180, 270, 33};
         for (int i = 0; i < 5; ++i) {
             auto a = spriteOf(p.opaque.get(), 120 + float(i) * 180, 460);
             a->setScale(2);
             a->setFlipX(i % 2 == 1);
             a->setFlipY(i >= 3);
             a->setRotation(angles[i]);
             s->addChild(a.get());
             auto b = spriteOf(p.odd.get(), 120 + float(i) * 180, 180);
             b->setScale(3);
             b->setRotation(angles[4 - i]);
             b->setFlipY(i % 2 == 0);
             s->addChild(b.get());
         }
     }},
    {"turned_sheet_frames",
     [](engine::Scene* s, Pictures& p) {
         backdrop(s);
         // A 30 x 50 picture stored turned a quarter clockwise at (10, 20) of the sheet, and an upright one.
         auto turned =
             engine::SpriteFrame::create(p.sheet.get(), engine::Rect(10, 20, 30, 50), true, {0, 0}, {30, 50});
         // On the sheet the turned picture takes 50 x 30, from (10, 20) to (60, 50). This one
         // starts at x = 70, so the two share no texels and a wrongly turned rectangle shows
         // foreign pixels.
         auto upright = engine::SpriteFrame::create(p.sheet.get(), engine::Rect(70, 10, 40, 60), false,
                                                    {0, 0}, {40, 60});
         for (int i = 0; i < 4; ++i) {
             auto a = engine::Sprite::createWithSpriteFrame(turned.get());
             a->setPosition(150 + float(i) * 220, 420);
             a->setScale(3);
             // The four columns go through no flip, X, Y and both. For a turned frame a flip in X
             // runs along the sheet's vertical axis, so mixing up the axes shows here but not on
             // the upright frames below.
             a->setFlipX(i == 1 || i == 3);
             a->setFlipY(i >= 2);
             s->addChild(a.get());
             auto b = engine::Sprite::createWithSpriteFrame(upright.get());
             b->setPosition(150 + float(i) * 220, 170);
             b->setScale(2);
             b->setFlipX(i % 2 == 1);
             s->addChild(b.get());
         }
     }},
    {"three_blend_modes",
     [](engine::Scene* s, Pictures& p) {
         backdrop(s, {70, 110, 160, 255});
         const BlendFunc blends[] = {BlendFunc::normal(), BlendFunc::additive(), BlendFunc::brighten()};
         for (int i = 0; i < 3; ++i) {
             auto a = spriteOf(p.translucent.get(), 170 + float(i) * 310, 420);
             a->setScale(5);
             a->setBlendFunc(blends[i]);
             s->addChild(a.get());
             // Overlapping pairs: the order of blending shows.
             auto b = spriteOf(p.odd.get(), 200 + float(i) * 310, 170);
             b->setScale(6);
             b->setBlendFunc(blends[i]);
             b->setOpacity(200);
             s->addChild(b.get());
             auto c = spriteOf(p.translucent.get(), 140 + float(i) * 310, 150);
             c->setScale(3);
             // One mode further than the sprite beneath it: additive over normal, brighten over
             // additive, normal over brighten. Each column therefore changes mode between two
             // overlapping quads, and merging or reordering them would change the pixels.
             c->setBlendFunc(blends[(i + 1) % 3]);
             c->setColor({200, 255, 120});
             s->addChild(c.get());
             // An untextured quad in each mode. It spans y 30 to 90, just below the sprites, so it
             // blends with the backdrop alone.
             auto glow = engine::LayerColor::create({255, 120, 40, 90}, 120, 60);
             glow->setPosition(120 + float(i) * 310, 30);
             glow->setBlendFunc(blends[i]);
             s->addChild(glow.get());
         }
     }},
    {"scissors_nested",
     [](engine::Scene* s, Pictures& p) {
         backdrop(s);
         auto outer = engine::ScissorNode::create(engine::Rect(100, 80, 600, 420));
         s->addChild(outer.get());
         auto big = spriteOf(p.opaque.get(), 300, 300);
         big->setScale(8);
         outer->addChild(big.get());
         // The inner box reaches past the outer one, to x 850 and y 580 against 700 and 500. The
         // two share x 450 to 700 and y 200 to 500, and the turned sprite crosses the left, right
         // and top edges of that area.
         auto inner = engine::ScissorNode::create(engine::Rect(450, 200, 400, 380));
         outer->addChild(inner.get());
         auto turned = spriteOf(p.translucent.get(), 560, 380);
         turned->setScale(7);
         turned->setRotation(20);
         inner->addChild(turned.get());
         // A one-texel bar stretched wide under the clip.
         auto bar = spriteOf(p.odd.get(), 400, 120);
         // 37 texels at 40 units each make 1,480 units, so the bar runs past both sides of the
         // outer box (x 100 and 700).
         bar->setScaleX(40);
         bar->setScaleY(1);
         outer->addChild(bar.get());
         // Added to the scene itself after the clipped nodes and lying wholly outside the outer
         // box: a scissor left on after its node would make it vanish.
         auto outside = spriteOf(p.odd.get(), 860, 560);
         outside->setScale(3);
         s->addChild(outside.get());
     }},
    {"labels_and_solid_layers",
     [](engine::Scene* s, Pictures&) {
         backdrop(s, {30, 30, 30, 255});
         const char* texts[] = {"Credits 12,500", "BINGO!", "Stage 12", "1:09"};
         for (int i = 0; i < 4; ++i) {
             auto panel = engine::LayerColor::create({uint8_t(60 * i), 120, 200, 200}, 400, 90);
             panel->setPosition(40 + float(i % 2) * 470, 100 + float(i / 2) * 250);
             s->addChild(panel.get());
             auto label = engine::Label::create(texts[i], "Arial", 24 + float(i) * 8);
             label->setPosition(240 + float(i % 2) * 470, 145 + float(i / 2) * 250);
             label->setColor({255, uint8_t(255 - 40 * i), 120});
             s->addChild(label.get());
         }
     }},
    {"background_picture",
     [](engine::Scene* s, Pictures& p) {
         // A picture over the whole design area, as a scene's background: mirrored into the margins.
         auto background = spriteOf(p.opaque.get(), 480, 320);
         background->setScaleX(960.0f / 64);
         // The division must be in floats: 640 / 48 is 13.33, while a whole 13 would give a height
         // of 624 and no longer cover the design area.
         background->setScaleY(640.0f / 48);
         s->addChild(background.get());
         auto dim = engine::LayerColor::create({0, 0, 0, 120});
         s->addChild(dim.get());
         // Near the edge, but not over the whole design area: it stays inside.
         auto edge = spriteOf(p.translucent.get(), 10, 320);
         // 80 units wide around x = 10, so it spans -30 to 50 and crosses the design's left edge.
         // Frames with side margins show whether the part below 0 is kept out of them.
         edge->setScale(2);
         s->addChild(edge.get());
     }},
    {"large_picture_and_placeholder",
     [](engine::Scene* s, Pictures& p) {
         backdrop(s);
         auto large = spriteOf(p.large.get(), 480, 320);
         // 2100 x 0.45 is 945 units, which just fits the design's width of 960.
         large->setScale(0.45f);
         s->addChild(large.get());
         auto placeholder = Texture2D::createPlaceholder(100, 60, "missing.png");
         auto missing = spriteOf(placeholder.get(), 700, 500);
         s->addChild(missing.get());
         // Drawn after the large picture, so the ES 2.0 renderer has to go back from that
         // picture's own texture to the atlas.
         auto small = spriteOf(p.odd.get(), 200, 150);
         small->setScale(5);
         s->addChild(small.get());
     }},
};

// In pixels. Fitting the 960 x 640 design into 1280 x 720 scales it by 1.125 to 1080 x 720 and
// leaves 200 pixels of side margin; 540 x 1170 scales it by 0.5625 to 540 x 360 and leaves 810
// above and below.
struct FrameSize {
    int width, height;
};
// The design's shape, a tall and two wide screens: the letterbox margins carry the background.
const FrameSize kFrameSizes[] = {{960, 640}, {540, 1170}, {1280, 720}, {2340, 1080}};

}  // namespace

TEST(Gles2Renderer, DrawsEverySceneAsTheDesktopRendererDoes) {
    gles2_test::LeakCheckPause pause;
    for (const FrameSize& size : kFrameSizes) {
        std::string why;
        auto context = gles2_test::openContext(size.width, size.height, why);
        // This leaves the whole test, not just this size. A missing desktop renderer below is a
        // failure instead.
        if (!context)
            GTEST_SKIP() << "no OpenGL ES 2.0 context here: " << why;
        auto desktop = engine::DesktopPlatform::createOffscreen(size.width, size.height, &why);
        ASSERT_TRUE(desktop) << why;
        // One renderer serves all scenes of a size, while the pictures are made anew for each
        // scene. What one scene leaves in the texture store is thus still there when the next is
        // drawn.
        engine::Gles2Renderer gles2;
        for (const SceneCase& scene : kScenes) {
            const std::string name = std::string(scene.name) + "-" + std::to_string(size.width) + "x" +
                                     std::to_string(size.height);
            SCOPED_TRACE(name);
            engine::HeadlessHarness harness({float(size.width), float(size.height)});
            Pictures pictures;
            auto root = engine::Scene::create();
            scene.build(root.get(), pictures);
            harness.director().runWithScene(root.get());
            harness.runFrames(2);
            const engine::Viewport& viewport = harness.director().viewport();
            std::vector<uint8_t> a, b;
            // Both renderers get the same list and viewport, so a difference comes from the
            // drawing alone. The list holds plain texture pointers: the scene and its pictures
            // must outlive both calls.
            ASSERT_TRUE(gles2_test::drawWith(gles2, viewport, harness.lastFrame(), a));
            ASSERT_TRUE(gles2_test::drawWith(desktop->renderer(), viewport, harness.lastFrame(), b));
            gles2_test::keepPictures(name, size.width, size.height, a, b);
            const auto difference =
                gles2_test::compareFrames(a, b, size.width, size.height, kChannelTolerance);
            // An expectation rather than an assertion, so one differing scene does not keep the
            // others from being compared.
            EXPECT_LE(difference.beyond, kEdgeShare) << gles2_test::describe(difference);
            // Two blank frames would match as well; this makes sure the scene really put something
            // in the list. The sparsest scene has three nodes to draw.
            EXPECT_GT(harness.lastFrame().size(), 2u);
        }
        // Has to come while this size's context still exists, as the context goes at the end of
        // the loop body.
        gles2.releaseGlObjects();
    }
}
