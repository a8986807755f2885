// The ES 2.0 renderer across the life of its context: losing it mid-scene, pictures coming and going,
// frames without a context, pictures the GPU cannot take, and how few draw calls a busy frame needs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/headless/HeadlessHarness.h"
#include "engine/core/Actions.h"
#include "engine/core/Scene.h"
#include "engine/services/Texture2D.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayerColor.h"
#include "engine/ui/ScissorNode.h"
#include "engine/ui/Sprite.h"
#include "support/GlTestSupport.h"

using engine::BlendFunc;
using engine::RefPtr;
using engine::Texture2D;

namespace {

using gles2_test::kDesignHeight;
using gles2_test::kDesignWidth;

// A scene that keeps changing: moving, turning and fading sprites of several pictures under a
// scissor, additive and brightening sprites, and a label whose text (so its picture) changes.
struct BusyScene {
    std::vector<RefPtr<Texture2D>> pictures;
    RefPtr<engine::Scene> scene = engine::Scene::create();
    engine::Label* counter = nullptr;

    BusyScene() {
        for (int i = 0; i < 6; ++i)
            pictures.push_back(gles2_test::patternTexture(24 + i * 7, 20 + i * 5, uint8_t(i), i % 2 == 1));
        auto back = engine::LayerColor::create({40, 70, 120, 255});
        scene->addChild(back.get(), -1);
        auto clip = engine::ScissorNode::create(engine::Rect(60, 60, 700, 500));
        scene->addChild(clip.get());
        for (int i = 0; i < 30; ++i) {
            auto s = engine::Sprite::createWithTexture(pictures[size_t(i % 6)].get());
            s->setPosition(80 + float(i % 6) * 130, 100 + float(i / 6) * 100);
            s->setScale(1.5f + float(i % 3) * 0.5f);
            s->setFlipX(i % 4 == 1);
            if (i % 5 == 0)
                s->setBlendFunc(BlendFunc::additive());
            if (i % 7 == 3)
                s->setBlendFunc(BlendFunc::brighten());
            s->runAction(engine::RepeatForever::create(
                             engine::Spawn::create({engine::RotateBy::create(1.0f, 90).get(),
                                                    engine::MoveBy::create(1.0f, {40, 10}).get()})
                                 .get())
                             .get());
            clip->addChild(s.get());
        }
        auto label = engine::Label::create("0", "Arial", 40);
        label->setPosition(860, 580);
        scene->addChild(label.get(), 5);
        counter = label.get();
    }
};

// The frames of a run, with every picture they name kept alive.
struct Recording {
    std::vector<engine::DrawList> frames;
    std::vector<RefPtr<Texture2D>> keep;
    engine::Viewport viewport;
};

Recording record(int frames) {
    Recording r;
    engine::HeadlessHarness harness({float(kDesignWidth), float(kDesignHeight)});
    BusyScene busy;
    harness.director().runWithScene(busy.scene.get());
    for (int i = 0; i < frames; ++i) {
        busy.counter->setString(std::to_string(i * 7));
        harness.runFrame();
        r.frames.push_back(harness.lastFrame());
        for (const engine::DrawQuad& q : harness.lastFrame().quads())
            if (q.texture)
                r.keep.emplace_back(const_cast<Texture2D*>(q.texture));
    }
    r.viewport = harness.director().viewport();
    return r;
}

// An upright quad showing all of `t` at its own size, its top-left at (x, y) in design units.
void addPicture(engine::DrawList& list, const Texture2D* t, float x, float y) {
    engine::DrawQuad q;
    q.texture = t;
    const float w = float(t->pixelsWide()), h = float(t->pixelsHigh());
    q.vertices[0] = {{x, y}, {0, h}};
    q.vertices[1] = {{x + w, y}, {w, h}};
    q.vertices[2] = {{x + w, y + h}, {w, 0}};
    q.vertices[3] = {{x, y + h}, {0, 0}};
    list.addQuad(q);
}

class Gles2Lifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        context = gles2_test::openContext(kDesignWidth, kDesignHeight, why);
        if (!context)
            GTEST_SKIP() << "no OpenGL ES 2.0 context here: " << why;
    }
    void TearDown() override {
        if (context) {
            context->makeCurrent();
            renderer.releaseGlObjects();
        }
    }

    gles2_test::LeakCheckPause pause;
    std::string why;
    std::unique_ptr<engine::EglOffscreenContext> context;
    engine::Gles2Renderer renderer;
};

TEST_F(Gles2Lifecycle, LosingTheContextMidSceneGivesTheSameNextFrames) {
    constexpr int kFrames = 40;
    constexpr int kLossAfter = 25;
    const Recording run = record(kFrames);

    // Without the loss.
    std::vector<std::vector<uint8_t>> expected(kFrames);
    for (int i = 0; i < kFrames; ++i)
        ASSERT_TRUE(gles2_test::drawWith(renderer, run.viewport, run.frames[size_t(i)], expected[size_t(i)]));
    renderer.releaseGlObjects();

    // With it: a second renderer, whose context goes away (without any clean-up, as a phone's does)
    // and a new one takes its place.
    engine::Gles2Renderer lost;
    std::vector<uint8_t> rgba;
    for (int i = 0; i < kLossAfter; ++i)
        ASSERT_TRUE(gles2_test::drawWith(lost, run.viewport, run.frames[size_t(i)], rgba));
    const size_t picturesBefore = lost.textures().pictureCount();
    ASSERT_GT(picturesBefore, 6u);
    context.reset();
    context = gles2_test::openContext(kDesignWidth, kDesignHeight, why);
    ASSERT_TRUE(context) << why;
    lost.contextRecreated();
    EXPECT_TRUE(lost.ready());
    // Every live picture was made again at once, not only those of the next frame.
    EXPECT_EQ(lost.textures().pictureCount(), picturesBefore);
    for (int i = kLossAfter; i < kFrames; ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        ASSERT_TRUE(gles2_test::drawWith(lost, run.viewport, run.frames[size_t(i)], rgba));
        // The pictures may sit elsewhere in the new context's atlas pages, which can move a texel
        // coordinate's rounding by one step: a channel may differ by 1, never by more.
        const auto difference =
            gles2_test::compareFrames(rgba, expected[size_t(i)], kDesignWidth, kDesignHeight, 1);
        EXPECT_EQ(difference.beyond, 0) << gles2_test::describe(difference);
        if (i == kLossAfter)
            gles2_test::keepPictures("after-context-loss", kDesignWidth, kDesignHeight, rgba,
                                     expected[size_t(i)]);
    }
    lost.releaseGlObjects();
}

TEST_F(Gles2Lifecycle, ANewSurfaceInTheSameContextKeepsWhatIsThere) {
    const Recording run = record(3);
    std::vector<uint8_t> before, after;
    ASSERT_TRUE(gles2_test::drawWith(renderer, run.viewport, run.frames[1], before));
    const size_t pictures = renderer.textures().pictureCount();
    // Same context: nothing is made again (which would leave the old objects behind in it).
    EXPECT_FALSE(renderer.surfaceRecreated());
    ASSERT_TRUE(gles2_test::drawWith(renderer, run.viewport, run.frames[1], after));
    EXPECT_EQ(gles2_test::compareFrames(before, after, kDesignWidth, kDesignHeight, 0).beyond, 0);
    EXPECT_EQ(renderer.textures().pictureCount(), pictures);
    // A new context: everything is.
    context.reset();
    context = gles2_test::openContext(kDesignWidth, kDesignHeight, why);
    ASSERT_TRUE(context) << why;
    EXPECT_TRUE(renderer.surfaceRecreated());
    ASSERT_TRUE(gles2_test::drawWith(renderer, run.viewport, run.frames[1], after));
    EXPECT_EQ(gles2_test::compareFrames(before, after, kDesignWidth, kDesignHeight, 0).beyond, 0);
}

// The host tells of a new surface before its context is current: the pictures are made again at the
// first frame that has one.
TEST_F(Gles2Lifecycle, ARecreationWithoutAContextRebuildsAtTheFirstFrameWithOne) {
    const Recording run = record(3);
    std::vector<uint8_t> before, after;
    ASSERT_TRUE(gles2_test::drawWith(renderer, run.viewport, run.frames[2], before));
    context.reset();
    renderer.contextRecreated();
    EXPECT_FALSE(renderer.ready());
    context = gles2_test::openContext(kDesignWidth, kDesignHeight, why);
    ASSERT_TRUE(context) << why;
    ASSERT_TRUE(gles2_test::drawWith(renderer, run.viewport, run.frames[2], after));
    EXPECT_EQ(gles2_test::compareFrames(before, after, kDesignWidth, kDesignHeight, 0).beyond, 0);
}

TEST_F(Gles2Lifecycle, APictureThatIsGoneGivesItsPlaceBackAndANewOneIsDrawnAfresh) {
    engine::HeadlessHarness harness({float(kDesignWidth), float(kDesignHeight)});
    auto drawPicture = [&](Texture2D* texture) {
        engine::DrawList list;
        engine::DrawQuad q;
        const float x0 = 100, y0 = 100, x1 = 300, y1 = 200;
        q.texture = texture;
        q.vertices[0] = {{x0, y0}, {0, float(texture->pixelsHigh())}};
        q.vertices[1] = {{x1, y0}, {float(texture->pixelsWide()), float(texture->pixelsHigh())}};
        q.vertices[2] = {{x1, y1}, {float(texture->pixelsWide()), 0}};
        q.vertices[3] = {{x0, y1}, {0, 0}};
        list.addQuad(q);
        std::vector<uint8_t> rgba;
        EXPECT_TRUE(gles2_test::drawWith(renderer, harness.director().viewport(), list, rgba));
        return rgba;
    };
    auto centre = [](const std::vector<uint8_t>& rgba) {
        const size_t at = (size_t(kDesignHeight - 150) * kDesignWidth + 200) * 4;
        return std::vector<int>{rgba[at], rgba[at + 1], rgba[at + 2]};
    };
    auto solid = [](uint8_t r, uint8_t g, uint8_t b) {
        std::vector<uint8_t> rgba(16 * 16 * 4);
        for (size_t i = 0; i < rgba.size(); i += 4) {
            rgba[i] = r;
            rgba[i + 1] = g;
            rgba[i + 2] = b;
            rgba[i + 3] = 255;
        }
        return rgba;
    };
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // A new picture each round, often at the address of the last one: it shows its own pixels.
        const uint8_t red = uint8_t(round * 50);
        auto texture = Texture2D::createWithPixels(16, 16, solid(red, 20, 200));
        EXPECT_EQ(centre(drawPicture(texture.get())), (std::vector<int>{red, 20, 200}));
    }
    // The renderer sweeps every 30 frames: the pictures that are gone leave the store.
    const size_t before = renderer.textures().pictureCount();
    EXPECT_GE(before, 1u);
    auto keep = Texture2D::createWithPixels(16, 16, solid(1, 2, 3));
    for (int i = 0; i < 31; ++i)
        drawPicture(keep.get());
    EXPECT_EQ(renderer.textures().pictureCount(), 1u);
}

// Pictures that live on (a stage's background) land now and then among pictures that come and go (a
// clock's label): the atlas packs them again rather than opening page after page.
TEST_F(Gles2Lifecycle, PicturesComingAndGoingDoNotPileUpAtlasPages) {
    engine::HeadlessHarness harness({float(kDesignWidth), float(kDesignHeight)});
    std::vector<RefPtr<Texture2D>> kept;
    RefPtr<Texture2D> passing;
    engine::DrawList list;
    std::vector<uint8_t> rgba;
    size_t mostPages = 0;
    for (int frame = 0; frame < 600; ++frame) {
        passing = gles2_test::patternTexture(200, 200, uint8_t(frame), false);
        if (frame % 50 == 0)
            kept.push_back(gles2_test::patternTexture(190, 190, uint8_t(100 + kept.size()), false));
        list.clear();
        addPicture(list, passing.get(), 700, 400);
        for (size_t i = 0; i < kept.size(); ++i)
            addPicture(list, kept[i].get(), float(i % 6) * 100, float(i / 6) * 100);
        ASSERT_TRUE(gles2_test::drawWith(renderer, harness.director().viewport(), list, rgba));
        mostPages = std::max(mostPages, renderer.textures().pageCount());
    }
    // Without packing each page would keep two living pictures and the pages would pile up (seven
    // here); what lives fits one page, and one more fills meanwhile.
    EXPECT_LE(mostPages, 3u);
    EXPECT_LE(renderer.textures().pageCount(), 2u);
    // After the packing every picture still shows its own pixels: as a renderer that never packed.
    engine::Gles2Renderer fresh;
    std::vector<uint8_t> expected;
    ASSERT_TRUE(gles2_test::drawWith(fresh, harness.director().viewport(), list, expected));
    EXPECT_EQ(gles2_test::compareFrames(rgba, expected, kDesignWidth, kDesignHeight, 0).beyond, 0);
    fresh.releaseGlObjects();
}

// The first page opens small and grows when a picture needs more room, here in the middle of a frame:
// the quads batched before it from the smaller texture, those after it from the bigger one, and the
// untextured quads from its white block all show what a renderer whose page never grew shows.
TEST_F(Gles2Lifecycle, TheFirstPageGrowsMidFrameAndEveryQuadStillShowsItsPicture) {
    engine::HeadlessHarness harness({float(kDesignWidth), float(kDesignHeight)});
    const engine::Viewport viewport = harness.director().viewport();
    auto small = gles2_test::patternTexture(40, 30, 5, true);
    auto big = gles2_test::patternTexture(600, 300, 8, false);
    engine::DrawList smallOnly;
    addPicture(smallOnly, small.get(), 20, 20);
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(gles2_test::drawWith(renderer, viewport, smallOnly, rgba));
    const int sideBefore = renderer.textures().pageSize(0);
    ASSERT_LT(sideBefore, big->pixelsWide());  // the big picture makes the page grow
    // Nothing overlaps: the order of the quads does not change the frame.
    auto frame = [&](bool bigFirst) {
        engine::DrawList list;
        if (bigFirst)
            addPicture(list, big.get(), 300, 200);
        addPicture(list, small.get(), 20, 20);
        list.addSolidRect(engine::Rect(200, 20, 60, 30), engine::AffineTransform(), {200, 30, 90, 255});
        if (!bigFirst)
            addPicture(list, big.get(), 300, 200);
        addPicture(list, small.get(), 100, 20);
        list.addSolidRect(engine::Rect(200, 100, 60, 30), engine::AffineTransform(), {30, 200, 90, 255});
        return list;
    };
    std::vector<uint8_t> grown;
    ASSERT_TRUE(gles2_test::drawWith(renderer, viewport, frame(false), grown));
    EXPECT_EQ(renderer.textures().pageCount(), 1u);
    EXPECT_GT(renderer.textures().pageSize(0), sideBefore);
    EXPECT_LE(renderer.textures().pageSize(0), renderer.textures().pageSize());
    std::vector<uint8_t> after;
    ASSERT_TRUE(gles2_test::drawWith(renderer, viewport, frame(false), after));
    EXPECT_EQ(gles2_test::compareFrames(after, grown, kDesignWidth, kDesignHeight, 0).beyond, 0);

    engine::Gles2Renderer fresh;
    std::vector<uint8_t> expected;
    ASSERT_TRUE(gles2_test::drawWith(fresh, viewport, frame(true), expected));
    const auto difference = gles2_test::compareFrames(grown, expected, kDesignWidth, kDesignHeight, 0);
    EXPECT_EQ(difference.beyond, 0) << gles2_test::describe(difference);
    gles2_test::keepPictures("page-grown-mid-frame", kDesignWidth, kDesignHeight, grown, expected);
    fresh.releaseGlObjects();
}

// A picture wider than a page gets a texture of its own; like the atlas pictures it is made again when
// the context is lost, and the next frame is the same to the last bit (every picture kept its place).
TEST_F(Gles2Lifecycle, APictureBiggerThanAPageHasItsOwnTextureAndComesBackWithANewContext) {
    engine::HeadlessHarness harness({float(kDesignWidth), float(kDesignHeight)});
    const engine::Viewport viewport = harness.director().viewport();
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(gles2_test::drawWith(renderer, viewport, engine::DrawList(), rgba));
    const int wide = renderer.textures().pageSize() + 10;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (maxSize < wide)
        GTEST_SKIP() << "this GPU takes no texture wider than a page";
    auto banner = gles2_test::patternTexture(wide, 12, 4, false);
    auto small = gles2_test::patternTexture(40, 30, 6, true);
    engine::DrawList list;
    engine::DrawQuad q;
    q.texture = banner.get();
    q.vertices[0] = {{0, 300}, {0, 12}};
    q.vertices[1] = {{float(kDesignWidth), 300}, {float(wide), 12}};
    q.vertices[2] = {{float(kDesignWidth), 360}, {float(wide), 0}};
    q.vertices[3] = {{0, 360}, {0, 0}};
    list.addQuad(q);
    addPicture(list, small.get(), 20, 20);
    std::vector<uint8_t> before;
    ASSERT_TRUE(gles2_test::drawWith(renderer, viewport, list, before));
    EXPECT_EQ(renderer.quadsLastFrame(), 2u);
    EXPECT_EQ(renderer.textures().pictureCount(), 2u);
    EXPECT_EQ(renderer.textures().pageCount(), 1u);
    context.reset();
    context = gles2_test::openContext(kDesignWidth, kDesignHeight, why);
    ASSERT_TRUE(context) << why;
    renderer.contextRecreated();
    EXPECT_EQ(renderer.textures().pictureCount(), 2u);
    std::vector<uint8_t> after;
    ASSERT_TRUE(gles2_test::drawWith(renderer, viewport, list, after));
    const auto difference = gles2_test::compareFrames(after, before, kDesignWidth, kDesignHeight, 0);
    EXPECT_EQ(difference.beyond, 0) << gles2_test::describe(difference);
}

TEST_F(Gles2Lifecycle, FramesWithoutAContextDrawNothingAndTheFirstContextStartsIt) {
    engine::EglOffscreenContext::releaseCurrent();
    const Recording run = record(2);
    std::vector<uint8_t> rgba;
    renderer.beginFrame(run.viewport);
    renderer.submit(run.frames[0]);
    renderer.endFrame();
    EXPECT_FALSE(renderer.ready());
    EXPECT_EQ(renderer.drawCallsLastFrame(), 0u);
    ASSERT_TRUE(context->makeCurrent());
    ASSERT_TRUE(gles2_test::drawWith(renderer, run.viewport, run.frames[1], rgba));
    EXPECT_TRUE(renderer.ready());
    EXPECT_GT(renderer.quadsLastFrame(), 30u);
}

TEST_F(Gles2Lifecycle, APictureTooBigForTheGpuIsSkippedAndTheRestIsDrawn) {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    ASSERT_GT(maxSize, 0);
    auto tooWide =
        Texture2D::createWithPixels(maxSize + 1, 1, std::vector<uint8_t>(size_t(maxSize + 1) * 4, 255));
    engine::DrawList list;
    list.addSolidRect(engine::Rect(0, 0, 100, 100), engine::AffineTransform(), {0, 255, 0, 255});
    engine::DrawQuad wide;
    wide.texture = tooWide.get();
    wide.vertices[1] = {{500, 0}, {float(maxSize + 1), 0}};
    wide.vertices[2] = {{500, 100}, {float(maxSize + 1), 1}};
    wide.vertices[3] = {{0, 100}, {0, 1}};
    list.addQuad(wide);
    engine::HeadlessHarness harness({float(kDesignWidth), float(kDesignHeight)});
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(gles2_test::drawWith(renderer, harness.director().viewport(), list, rgba));
    EXPECT_EQ(renderer.quadsLastFrame(), 1u);
    const size_t at = (size_t(kDesignHeight - 50) * kDesignWidth + 50) * 4;
    EXPECT_EQ(rgba[at + 1], 255);
}

TEST_F(Gles2Lifecycle, ABusyFrameGoesOutInAFewDrawCalls) {
    const Recording run = record(3);
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(gles2_test::drawWith(renderer, run.viewport, run.frames[2], rgba));
    EXPECT_GT(renderer.quadsLastFrame(), 30u);
    // Seven pictures (six and the label) on one atlas page; brightening needs calls of its own.
    EXPECT_LE(renderer.drawCallsLastFrame(), 6u);
}

// Draw calls whose quads lie within their clip boxes, or reach past them only where the frame ends, go
// without the shader's clip test: the same pixels as with it. The quads sit on fractional places, some
// touching their scissor's edges or reaching out of the frame, one turned; a second frame adds a quad
// that reaches past a small scissor (far from the others), so the whole frame goes through the
// clipping shader, and everything else must come out the same.
TEST_F(Gles2Lifecycle, QuadsWithinTheirClipDrawTheSameWithoutTheClipTest) {
    auto picture = gles2_test::patternTexture(40, 30, 3, true);
    auto pictureQuad = [&](float x, float y, float w, float h, float turn) {
        engine::DrawQuad q;
        q.texture = picture.get();
        const engine::Vec2 centre{x + w / 2, y + h / 2};
        const engine::Vec2 corners[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
        const engine::Vec2 texels[4] = {{0, 30}, {40, 30}, {40, 0}, {0, 0}};
        for (int i = 0; i < 4; ++i) {
            const float dx = corners[i].x - centre.x, dy = corners[i].y - centre.y;
            q.vertices[i].position = {centre.x + dx * std::cos(turn) - dy * std::sin(turn),
                                      centre.y + dx * std::sin(turn) + dy * std::cos(turn)};
            q.vertices[i].texel = texels[i];
        }
        return q;
    };
    auto frameList = [&](bool withReachingQuad) {
        engine::DrawList list;
        list.addSolidRect(engine::Rect(0, 0, float(kDesignWidth), float(kDesignHeight)),
                          engine::AffineTransform(), {20, 40, 60, 255});
        if (withReachingQuad) {
            list.pushScissor(engine::Rect(0, 0, 40, 40));
            list.addQuad(pictureQuad(10.5f, 10.25f, 40, 30, 0));
            list.popScissor();
        }
        list.addQuad(pictureQuad(100.25f, 200.75f, 80.5f, 61.3f, 0));
        list.addQuad(pictureQuad(300.6f, 100.1f, 90, 70, 0.4f));
        list.addQuad(pictureQuad(0, 0, 0, 0, 0));
        list.pushScissor(engine::Rect(500, 300, 200, 150));
        list.addQuad(pictureQuad(500, 300, 200, 150, 0));  // the scissor's own box
        list.addQuad(pictureQuad(520.5f, 310.5f, 60.2f, 40.7f, 0));
        list.popScissor();
        list.addQuad(pictureQuad(float(kDesignWidth) - 77.5f, float(kDesignHeight) - 33.25f, 77.5f, 33.25f,
                                 0));                                                  // up to the corner
        list.addQuad(pictureQuad(float(kDesignWidth) - 30.5f, 400.5f, 61, 45, 0.2f));  // out of the frame
        list.addQuad(pictureQuad(200.5f, -20.75f, 50, 45, 0));
        return list;
    };
    std::vector<uint8_t> plain, clipping;
    engine::HeadlessHarness harness({float(kDesignWidth), float(kDesignHeight)});
    ASSERT_TRUE(gles2_test::drawWith(renderer, harness.director().viewport(), frameList(false), plain));
    EXPECT_EQ(renderer.clippedDrawCallsLastFrame(), 0u);
    ASSERT_TRUE(gles2_test::drawWith(renderer, harness.director().viewport(), frameList(true), clipping));
    EXPECT_EQ(renderer.clippedDrawCallsLastFrame(), renderer.drawCallsLastFrame());
    ASSERT_EQ(plain.size(), clipping.size());
    size_t differing = 0;
    for (int y = 0; y < kDesignHeight; ++y) {
        for (int x = 0; x < kDesignWidth; ++x) {
            if (x < 40 && y >= kDesignHeight - 40)
                continue;  // where the reaching quad is (rows top first)
            const size_t at = (size_t(y) * kDesignWidth + size_t(x)) * 4;
            if (std::memcmp(&plain[at], &clipping[at], 4) != 0)
                ++differing;
        }
    }
    EXPECT_EQ(differing, 0u);
}

}  // namespace
