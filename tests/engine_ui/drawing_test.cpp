/*
 * Checks what nodes draw by running frames on the headless harness and reading back the quads it
 * recorded. A Stage supplies the resource folder, the harness and a running scene; tests add nodes
 * to the scene, run a frame and compare quads, with quadsOf picking out those of one node. Changes
 * to a node show up only after another runFrame, so a test that alters one runs a frame again
 * before looking.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/backend/headless/HeadlessHarness.h"
#include "engine/core/Scene.h"
#include "engine/services/Texture2D.h"
#include "engine/services/TextureCache.h"
#include "engine/ui/LayerColor.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteBatchNode.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

// Four bytes of 255 per pixel make it opaque white; a 4 x 2 texture takes 32 bytes.
RefPtr<Texture2D> whiteTexture(int width, int height) {
    return Texture2D::createWithPixels(width, height, std::vector<uint8_t>(size_t(width * height * 4), 255),
                                       "white");
}

// The pointers lead into the harness's last frame, so fetch them again after each runFrame.
std::vector<const DrawQuad*> quadsOf(const HeadlessHarness& h, const Node* node) {
    std::vector<const DrawQuad*> found;
    for (const DrawQuad& quad : h.lastFrame().quads()) {
        if (quad.node == node)
            found.push_back(&quad);
    }
    return found;
}

// The members depend on their order: the resource folder exists before the harness starts and
// outlives it, and the scene is released first.
struct Stage {
    engine_ui_test::ResourceFolder resources;
    HeadlessHarness h;
    RefPtr<Scene> scene = Scene::create();
    Stage() { h.director().runWithScene(scene); }
};

TEST(SpriteDrawing, TheQuadCarriesTextureColourOpacityBlendAndPlacement) {
    Stage s;
    auto texture = whiteTexture(4, 2);
    auto sprite = Sprite::createWithTexture(texture.get());
    sprite->setColor({10, 20, 30});
    sprite->setOpacity(40);
    sprite->setBlendFunc(BlendFunc::additive());
    sprite->setPosition(100, 100);
    sprite->setScale(2);
    s.scene->addChild(sprite);
    s.h.runFrame();
    auto quads = quadsOf(s.h, sprite.get());
    ASSERT_EQ(quads.size(), 1u);
    const DrawQuad& quad = *quads[0];
    EXPECT_EQ(quad.texture, texture.get());
    // Opacity becomes the alpha value alone; red, green and blue are not multiplied by it.
    EXPECT_EQ(quad.color, (Color4B{10, 20, 30, 40}));
    EXPECT_EQ(quad.blend, BlendFunc::additive());
    // 4 x 2 scaled by 2 around its centre at (100, 100).
    EXPECT_EQ(quad.vertices[0].position, Vec2(96, 98));
    // Vertex 2 is the corner opposite vertex 0. The scaled sprite is 8 x 4, so it lies 4 to the
    // side of the centre and 2 above it.
    EXPECT_EQ(quad.vertices[2].position, Vec2(104, 102));
    sprite->setVisible(false);
    s.h.runFrame();
    EXPECT_TRUE(quadsOf(s.h, sprite.get()).empty());
}

TEST(SpriteDrawing, AMissingPictureLogsOneLineAndDrawsAPlaceholder) {
    Stage s;
    engine_ui_test::LogCapture logs;
    auto first = Sprite::create("art/nowhere.png");
    auto second = Sprite::create("art/nowhere.png");
    // One line for two sprites: the second is given the placeholder cached for the first, as the
    // equal texture pointers below confirm.
    EXPECT_EQ(logs.lines().size(), 1u);
    EXPECT_TRUE(logs.contains("art/nowhere.png"));
    ASSERT_NE(first->texture(), nullptr);
    EXPECT_TRUE(first->texture()->placeholder());
    EXPECT_EQ(first->texture(), second->texture());
    EXPECT_EQ(first->contentSize(), Size(TextureCache::kPlaceholderSide, TextureCache::kPlaceholderSide));
    s.scene->addChild(first);
    s.h.runFrame();
    EXPECT_EQ(quadsOf(s.h, first.get()).size(), 1u);
}

TEST(SpriteBatchDrawing, ChildrenDrawInZOrderFromTheBatchTexture) {
    Stage s;
    auto texture = whiteTexture(64, 32);
    auto batch = SpriteBatchNode::createWithTexture(texture.get());
    std::vector<RefPtr<Sprite>> sprites;
    // Sorted by z this gives sprite 1 (-1), sprite 2 (0), sprite 0 (2), which differs from the
    // order of adding.
    const int zOrders[] = {2, -1, 0};
    for (int i = 0; i < 3; ++i) {
        sprites.push_back(Sprite::createWithTexture(batch->texture(), Rect(float(16 * i), 0, 16, 16)));
        batch->addChild(sprites.back(), zOrders[i]);
    }
    s.scene->addChild(batch);
    s.h.runFrame();
    const auto& quads = s.h.lastFrame().quads();
    // Counts the quads of the whole frame, so neither the scene nor the batch node adds one of its
    // own.
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_EQ(quads[0].node, sprites[1].get());
    EXPECT_EQ(quads[1].node, sprites[2].get());
    EXPECT_EQ(quads[2].node, sprites[0].get());
    for (const DrawQuad& quad : quads)
        EXPECT_EQ(quad.texture, texture.get());
}

TEST(SpriteBatchDrawing, AMissingBatchPictureLogsOneLineAndKeepsAPlaceholder) {
    Stage s;
    engine_ui_test::LogCapture logs;
    auto batch = SpriteBatchNode::create("sheets/missing.png");
    // No frame is run: the line is logged and the placeholder set when the batch is created.
    EXPECT_EQ(logs.lines().size(), 1u);
    ASSERT_NE(batch->texture(), nullptr);
    EXPECT_TRUE(batch->texture()->placeholder());
}

TEST(ColourLayerDrawing, FillsTheDesignAreaOrItsSizeWithItsColour) {
    Stage s;
    auto layer = LayerColor::create({255, 0, 0, 128});
    layer->setBlendFunc(BlendFunc::brighten());
    s.scene->addChild(layer);
    s.h.runFrame();
    auto quads = quadsOf(s.h, layer.get());
    ASSERT_EQ(quads.size(), 1u);
    // A plain fill has no texture, and its colour comes straight from the layer.
    EXPECT_EQ(quads[0]->texture, nullptr);
    EXPECT_EQ(quads[0]->color, (Color4B{255, 0, 0, 128}));
    EXPECT_EQ(quads[0]->blend, BlendFunc::brighten());
    EXPECT_EQ(quads[0]->vertices[0].position, Vec2(0, 0));
    // With no size given, the layer covers the harness's design area of 960 x 640.
    EXPECT_EQ(quads[0]->vertices[2].position, Vec2(960, 640));

    layer->changeWidthAndHeight(100, 50);
    layer->setPosition(10, 20);  // a layer is placed by its corner
    layer->setOpacity(0);
    s.h.runFrame();
    quads = quadsOf(s.h, layer.get());
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0]->vertices[0].position, Vec2(10, 20));
    // The corner at (10, 20) plus the size 100 x 50; a sprite would have been centred on its
    // position instead.
    EXPECT_EQ(quads[0]->vertices[2].position, Vec2(110, 70));
    // A fully transparent layer still emits its quad. Only hiding a node, as in the sprite test,
    // or an empty area as below removes it.
    EXPECT_EQ(quads[0]->color.a, 0);
    layer->changeWidth(0);  // nothing to fill
    s.h.runFrame();
    EXPECT_TRUE(quadsOf(s.h, layer.get()).empty());
}

}  // namespace
