/*
 * Checks how sprites turn a frame into quad corners, how sheets become named frames in the shared
 * cache, and how animations switch frames over time. The geometry tests use frames without a
 * texture, since corners and texels follow from the rectangles alone. The cache tests write a
 * sheet to a temporary resource root, load it and create sprites by frame name. The animation
 * tests start an action on a sprite and step it by hand, or let the harness drive it through the
 * director, then compare the frame shown by identity.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backend/headless/HeadlessHarness.h"
#include "engine/core/Actions.h"
#include "engine/core/Scene.h"
#include "engine/ui/Animation.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteFrameCache.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

// One frame with its flips and the quad it must give. Positions are in the sprite's own space with
// y up; texels are in texture pixels with y down. Both arrays use the same corner order, so an
// unflipped plain picture of height 16 has texel y 16 at its bottom-left corner.
struct QuadCase {
    const char* what;
    // Place in the texture, with the size of the upright picture. A rotated frame swaps the sides
    // there: (64, 0, 40, 20) covers x 64 to 84 and y 0 to 40.
    Rect rect;
    bool rotated;
    // From the centre of the untrimmed picture to the centre of the trimmed part, y up. For {3,
    // -2} the left edge is (32 - 20) / 2 + 3 = 9 and the bottom edge (16 - 10) / 2 - 2 = 1.
    Vec2 offset;
    Size original;
    bool flipX, flipY;
    // Expected corners, bottom-left, bottom-right, top-right, top-left.
    Vec2 positions[4];
    Vec2 texels[4];
};

TEST(SpriteQuad, CornersFollowTrimRotationAndFlip) {
    const std::vector<QuadCase> cases = {
        {"plain",
         Rect(0, 0, 32, 16),
         false,
         {},
         Size(32, 16),
         false,
         false,
         {{0, 0}, {32, 0}, {32, 16}, {0, 16}},
         {{0, 16}, {32, 16}, {32, 0}, {0, 0}}},
        // Trimmed: sourceColorRect {{9,5},{20,10}} in a 32 x 16 picture (y down) is x 9, y 1 (y up).
        {"trimmed",
         Rect(32, 0, 20, 10),
         false,
         {3, -2},
         Size(32, 16),
         false,
         false,
         {{9, 1}, {29, 1}, {29, 11}, {9, 11}},
         {{32, 10}, {52, 10}, {52, 0}, {32, 0}}},
        {"trimmed, mirrored left to right",
         Rect(32, 0, 20, 10),
         false,
         {3, -2},
         Size(32, 16),
         true,
         false,
         {{3, 1}, {23, 1}, {23, 11}, {3, 11}},
         {{52, 10}, {32, 10}, {32, 0}, {52, 0}}},
        {"trimmed, mirrored top to bottom",
         Rect(32, 0, 20, 10),
         false,
         {3, -2},
         Size(32, 16),
         false,
         true,
         {{9, 5}, {29, 5}, {29, 15}, {9, 15}},
         {{32, 0}, {52, 0}, {52, 10}, {32, 10}}},
        // Rotated: the 40 x 20 picture lies in the texture as 20 wide, 40 tall, turned clockwise.
        {"rotated",
         Rect(64, 0, 40, 20),
         true,
         {},
         Size(40, 20),
         false,
         false,
         {{0, 0}, {40, 0}, {40, 20}, {0, 20}},
         {{64, 0}, {64, 40}, {84, 40}, {84, 0}}},
        {"rotated, mirrored top to bottom",
         Rect(64, 0, 40, 20),
         true,
         {},
         Size(40, 20),
         false,
         true,
         {{0, 0}, {40, 0}, {40, 20}, {0, 20}},
         {{84, 0}, {84, 40}, {64, 40}, {64, 0}}},
    };
    for (const QuadCase& c : cases) {
        auto frame = SpriteFrame::create(nullptr, c.rect, c.rotated, c.offset, c.original);
        auto sprite = Sprite::createWithSpriteFrame(frame.get());
        // Flipping mirrors the trimmed part within the untrimmed box as well as the texels. Offset
        // 3 acts as -3, moving the left edge from 9 to 3; with flipY, -2 acts as 2, moving the
        // bottom edge from 1 to 5.
        sprite->setFlipX(c.flipX);
        sprite->setFlipY(c.flipY);
        // Layout sees the untrimmed size, so trimming a picture in the sheet does not shift it on
        // screen.
        EXPECT_EQ(sprite->contentSize(), c.original) << c.what;
        EXPECT_EQ(sprite->anchorPoint(), Vec2(0.5f, 0.5f)) << c.what;
        Vec2 positions[4];
        Vec2 texels[4];
        sprite->quadCorners(positions, texels);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(positions[i], c.positions[i]) << c.what << " corner " << i;
            EXPECT_EQ(texels[i], c.texels[i]) << c.what << " corner " << i;
        }
    }
}

TEST(SpriteQuad, AnchorAndRotationPlaceTheContentInTheParent) {
    auto frame = SpriteFrame::create(nullptr, Rect(0, 0, 40, 20));
    auto sprite = Sprite::createWithSpriteFrame(frame.get());
    sprite->setPosition(100, 50);
    EXPECT_EQ(sprite->boundingBox(), Rect(80, 40, 40, 20));  // centred on its position
    // The position stays at (100, 50); now the bottom-left corner lies on it instead of the
    // centre.
    sprite->setAnchorPoint({0, 0});
    EXPECT_EQ(sprite->boundingBox(), Rect(100, 50, 40, 20));
    sprite->setAnchorPoint({0.5f, 0.5f});
    sprite->setRotation(90);  // clockwise: the right end of the picture points down
    // (40, 10) is the middle of the right edge, 20 to the right of the anchor. The clockwise
    // quarter turn puts it 20 below, at (100, 50 - 20).
    Vec2 rightEnd = sprite->nodeToParentTransform().apply({40, 10});
    EXPECT_NEAR(rightEnd.x, 100, 1e-3);
    EXPECT_NEAR(rightEnd.y, 30, 1e-3);
}

TEST(SpriteQuad, TextureRectSetsSizeAndDropsTheFrame) {
    // With this trim the quad would start at (50 - 40) / 2 + 2 = 7 across and (30 - 20) / 2 + 2 =
    // 7 up, so the (0, 0) checked below shows that both offset and original size are gone.
    auto frame = SpriteFrame::create(nullptr, Rect(0, 0, 40, 20), false, {2, 2}, Size(50, 30));
    auto sprite = Sprite::createWithSpriteFrame(frame.get());
    EXPECT_TRUE(sprite->isFrameDisplayed(frame.get()));
    // The charge bar shows the left part of its texture this way.
    sprite->setTextureRect(Rect(0, 0, 10, 20));
    EXPECT_EQ(sprite->contentSize(), Size(10, 20));
    Vec2 positions[4];
    Vec2 texels[4];
    sprite->quadCorners(positions, texels);
    EXPECT_EQ(positions[0], Vec2(0, 0));  // the frame's trim offset no longer applies
    EXPECT_EQ(texels[2], Vec2(10, 0));
}

class SpriteFrameCacheTest : public ::testing::Test {
protected:
    // Its destructor empties the shared sprite frame cache, which the exact frame counts in these
    // tests depend on.
    engine_ui_test::ResourceFolder dir;
};

TEST_F(SpriteFrameCacheTest, SheetFramesBecomeNamedSprites) {
    dir.write("comm/sheet.plist", engine_ui_test::format2Sheet());
    const std::string sheet = "comm/sheet.plist";
    SpriteFrameCache& cache = SpriteFrameCache::shared();
    cache.addSpriteFramesWithFile(sheet);
    cache.addSpriteFramesWithFile(sheet);  // twice is harmless
    // The sheet has three names; loading it again must not add duplicates.
    EXPECT_EQ(cache.frameCount(), 3u);

    auto sprite = Sprite::createWithSpriteFrameName("trimmed.png");
    // The content size is the sheet's sourceSize, while the texture rectangle is the smaller
    // trimmed area.
    EXPECT_EQ(sprite->contentSize(), Size(32, 16));
    EXPECT_EQ(sprite->textureRect(), Rect(32, 0, 20, 10));
    EXPECT_TRUE(sprite->isFrameDisplayed(cache.spriteFrameByName("trimmed.png")));

    cache.removeSpriteFramesFromFile(sheet);
    EXPECT_EQ(cache.frameCount(), 0u);
    // The sprite keeps its own reference to the frame it shows.
    EXPECT_EQ(sprite->displayFrame()->rect(), Rect(32, 0, 20, 10));
}

TEST_F(SpriteFrameCacheTest, UnknownFrameGivesAnEmptySpriteAndOneLogLine) {
    engine_ui_test::LogCapture logs;
    auto sprite = Sprite::createWithSpriteFrameName("nothing.png");
    // An unknown name still gives a usable sprite, not null, so callers can go on without a check.
    ASSERT_NE(sprite.get(), nullptr);
    EXPECT_EQ(sprite->contentSize(), Size(0, 0));
    EXPECT_EQ(sprite->displayFrame(), nullptr);
    EXPECT_TRUE(logs.contains("nothing.png"));
}

TEST_F(SpriteFrameCacheTest, BrokenSheetsLogOneLineAndAddNothing) {
    // Cutting 40 characters ends the text inside the last metadata string, after three complete
    // frames. The count of 0 below therefore means that a damaged sheet is refused as a whole, not
    // loaded as far as it goes.
    const std::string valid = engine_ui_test::format2Sheet();
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"truncated", valid.substr(0, valid.size() - 40)},
        {"garbage", std::string(300, '\x07')},
        {"empty", ""},
    };
    for (const auto& [what, contents] : cases) {
        std::string path = std::string(what) + ".plist";
        dir.write(path, contents);
        engine_ui_test::LogCapture logs;
        SpriteFrameCache::shared().addSpriteFramesWithFile(path);
        // The cache is shared by the cases of this loop, so a frame left by one of them would show
        // up here.
        EXPECT_EQ(SpriteFrameCache::shared().frameCount(), 0u) << what;
        EXPECT_EQ(logs.lines().size(), 1u) << what;
    }
    engine_ui_test::LogCapture logs;
    SpriteFrameCache::shared().addSpriteFramesWithFile("missing.plist");
    EXPECT_EQ(logs.lines().size(), 1u);
    EXPECT_TRUE(logs.contains("missing.plist"));
}

// Three frames that differ in their rectangles, at x 0, 10 and 20. The returned vector holds
// references, so tests can compare a sprite's frame with these same objects.
std::vector<RefPtr<SpriteFrame>> threeFrames() {
    std::vector<RefPtr<SpriteFrame>> frames;
    for (int i = 0; i < 3; ++i)
        frames.push_back(SpriteFrame::create(nullptr, Rect(10.0f * i, 0, 10, 10)));
    return frames;
}

TEST(AnimateAction, ShowsEachFrameForItsDelay) {
    auto frames = threeFrames();
    auto animation = Animation::create(frames, 0.1f);
    auto sprite = Sprite::create();
    auto animate = Animate::create(animation.get());
    EXPECT_FLOAT_EQ(animate->duration(), 0.3f);
    animate->startWithTarget(sprite.get());

    // Frames of 1/60 s: frame k shows from 6k frames on; boundaries land exactly.
    std::vector<int> shownAt;
    for (int tick = 1; tick <= 18; ++tick) {
        animate->step(1.0f / 60);
        shownAt.push_back(animate->currentFrameIndex());
    }
    // The list begins after the first step, so index 0 appears five times, not six. Tick 18
    // reaches the full 0.3 s and stays on the last frame instead of wrapping to 0.
    const std::vector<int> expected = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2};
    EXPECT_EQ(shownAt, expected);
    EXPECT_TRUE(animate->isDone());
    EXPECT_TRUE(sprite->isFrameDisplayed(frames[2].get()));
}

TEST(AnimateAction, LoopsAndRestoresTheOriginalFrame) {
    auto frames = threeFrames();
    auto original = SpriteFrame::create(nullptr, Rect(0, 50, 5, 5));
    auto animation = Animation::create(frames, 0.1f, 2);
    animation->setRestoreOriginalFrame(true);
    auto sprite = Sprite::createWithSpriteFrame(original.get());
    auto animate = Animate::create(animation.get());
    // Two loops of three frames at 0.1 s each.
    EXPECT_FLOAT_EQ(animate->duration(), 0.6f);
    animate->startWithTarget(sprite.get());
    animate->step(0.35f);  // second loop, first frame
    EXPECT_EQ(animate->currentFrameIndex(), 0);
    // Now at 0.55 s, which is 0.25 s into the second loop and so in its third frame.
    animate->step(0.2f);
    EXPECT_EQ(animate->currentFrameIndex(), 2);
    // Stopped before the full 0.6 s; the original frame must come back on an early stop too.
    animate->stop();
    EXPECT_TRUE(sprite->isFrameDisplayed(original.get()));
}

TEST(AnimateAction, RunsForeverOnTheActionManager) {
    HeadlessHarness harness;
    auto frames = threeFrames();
    auto scene = Scene::create();
    auto sprite = Sprite::createWithSpriteFrame(frames[0].get());
    scene->addChild(sprite.get());
    harness.director().runWithScene(scene.get());
    // The inner handles are temporaries that end with this statement, so the running action has to
    // hold its own references to the animation and its frames.
    sprite->runAction(RepeatForever::create(Animate::create(Animation::create(frames, 0.1f).get()).get()));
    // Pairs of tick and frame index, ticks ascending. One pass takes 18 ticks, so tick 18 already
    // shows frame 0 of the next pass, unlike a single Animate, which ends on its last frame.
    const std::vector<std::pair<int, int>> frameAtTick = {{3, 0}, {6, 1}, {12, 2}, {18, 0}, {24, 1}, {36, 0}};
    int ticks = 0;
    for (const auto& [tick, frame] : frameAtTick) {
        // Runs only the frames missing since the previous entry, for example 6 to get from tick 6
        // to tick 12.
        harness.runFrames(tick - ticks);
        ticks = tick;
        EXPECT_TRUE(sprite->isFrameDisplayed(frames[static_cast<size_t>(frame)].get())) << "tick " << tick;
    }
}

TEST(AnimateAction, EmptyAnimationOrNonSpriteTargetIsHarmless) {
    // No frames, so there is no index to show; the action must finish instead of looking one up.
    auto empty = Animate::create(Animation::create().get());
    auto sprite = Sprite::create();
    empty->startWithTarget(sprite.get());
    empty->step(1);
    EXPECT_TRUE(empty->isDone());
    auto nullAnimation = Animate::create(nullptr);
    // A plain Node cannot show a sprite frame, and here the animation is null as well; start and
    // step must tolerate both at once.
    auto node = Node::create();
    nullAnimation->startWithTarget(node.get());
    nullAnimation->step(1);
    EXPECT_TRUE(nullAnimation->isDone());
}

}  // namespace
