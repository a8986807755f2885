// How the ES 2.0 renderer sorts quads into draw calls (no GL needed: the batcher works on CPU data).
#include <gtest/gtest.h>

#include <vector>

#include "engine/backend/gles2/Gles2Batcher.h"

using engine::BlendFunc;
using engine::DrawList;
using engine::DrawQuad;
using engine::Gles2Batcher;
using engine::GpuPicture;
using engine::Rect;

namespace {

engine::Viewport viewport960() {
    engine::Viewport v;
    v.frameSize = {960, 640};
    v.designSize = {960, 640};
    v.viewportPx = Rect(0, 0, 960, 640);
    v.scale = 1;
    return v;
}

DrawQuad quadAt(const Rect& r, BlendFunc blend = BlendFunc::normal()) {
    DrawQuad q;
    q.vertices[0].position = {r.minX(), r.minY()};
    q.vertices[1].position = {r.maxX(), r.minY()};
    q.vertices[2].position = {r.maxX(), r.maxY()};
    q.vertices[3].position = {r.minX(), r.maxY()};
    q.vertices[1].texel = {16, 0};
    q.vertices[2].texel = {16, 16};
    q.vertices[3].texel = {0, 16};
    q.blend = blend;
    return q;
}

GpuPicture picture(GLuint texture, bool atlas, float x = 0) {
    GpuPicture p;
    p.texture = texture;
    p.inAtlas = atlas;
    p.originX = x;
    p.width = 16;
    p.height = 16;
    p.invTextureWidth = p.invTextureHeight = 1.0f / 2048;
    return p;
}

struct Placed {
    Rect rect;
    int picture;  // index into the pictures below; -1: untextured
    BlendFunc blend = BlendFunc::normal();
};

struct BatchCase {
    const char* name;
    std::vector<Placed> quads;
    size_t expectedBatches;
};

// Pictures 0 and 1 share atlas page 7; picture 2 is a texture of its own (9).
const BatchCase kCases[] = {
    {"one_page_apart", {{Rect(0, 0, 50, 50), 0}, {Rect(100, 0, 50, 50), 1}, {Rect(200, 0, 50, 50), 0}}, 1},
    // A quad of page 7 over the separate texture must wait for it.
    {"overlap_keeps_order",
     {{Rect(0, 0, 50, 50), 0}, {Rect(20, 20, 50, 50), 2}, {Rect(40, 40, 50, 50), 1}},
     3},
    // Not overlapping the separate texture's quad: it moves up into the first call.
    {"no_overlap_moves_up",
     {{Rect(0, 0, 50, 50), 0}, {Rect(300, 300, 50, 50), 2}, {Rect(100, 0, 50, 50), 1}},
     2},
    // Normal and additive share the factors; brightening does not.
    {"normal_and_additive_together",
     {{Rect(0, 0, 50, 50), 0}, {Rect(10, 10, 50, 50), 1, BlendFunc::additive()}, {Rect(20, 20, 50, 50), 0}},
     1},
    {"brightening_apart",
     {{Rect(0, 0, 50, 50), 0}, {Rect(10, 10, 50, 50), 1, BlendFunc::brighten()}, {Rect(20, 20, 50, 50), 0}},
     3},
    // Untextured quads ride along with any atlas page.
    {"solid_joins_page", {{Rect(0, 0, 50, 50), 0}, {Rect(10, 10, 50, 50), -1}, {Rect(20, 20, 50, 50), 1}}, 1},
    // Entirely outside the design area (the letterbox clip): not drawn.
    {"outside_dropped", {{Rect(0, 0, 50, 50), 0}, {Rect(2000, 0, 50, 50), 2}}, 1},
};

class BatchTable : public ::testing::TestWithParam<BatchCase> {};

TEST_P(BatchTable, GivesTheFewestCallsThatKeepPaintersOrder) {
    const BatchCase& c = GetParam();
    const GpuPicture pictures[] = {picture(7, true, 0), picture(7, true, 20), picture(9, false)};
    DrawList list;
    for (const Placed& p : c.quads)
        list.addQuad(quadAt(p.rect, p.blend));
    Gles2Batcher batcher;
    batcher.begin(viewport960(), list);
    for (size_t i = 0; i < c.quads.size(); ++i) {
        const int index = c.quads[i].picture;
        batcher.add(list.quads()[i], index < 0 ? nullptr : &pictures[index], 7, 0.001f, 0.001f);
    }
    EXPECT_EQ(batcher.batchCount(), c.expectedBatches);
}

INSTANTIATE_TEST_SUITE_P(Cases, BatchTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BatchCase>& info) { return info.param.name; });

TEST(Gles2Batcher, AdditiveQuadsCoverNothingAndScissorsGoToTheVertices) {
    DrawList list;
    list.addQuad(quadAt(Rect(0, 0, 50, 50), BlendFunc::additive()));
    list.pushScissor(Rect(10, 20, 300, 200));
    list.addQuad(quadAt(Rect(0, 0, 50, 50)));
    list.popScissor();
    const GpuPicture page = picture(7, true, 100);
    Gles2Batcher batcher;
    batcher.begin(viewport960(), list);
    batcher.add(list.quads()[0], &page, 7, 0, 0);
    batcher.add(list.quads()[1], &page, 7, 0, 0);
    ASSERT_EQ(batcher.batchCount(), 1u);
    const auto& vertices = batcher.batches()[0].vertices;
    ASSERT_EQ(vertices.size(), 8u);
    EXPECT_EQ(vertices[0].coverage, 0);
    EXPECT_EQ(vertices[4].coverage, 255);
    // The design area first, then the scissor: GL window pixels, origin bottom-left.
    EXPECT_EQ(vertices[0].clip[0], 0);
    EXPECT_EQ(vertices[0].clip[3], 640);
    EXPECT_EQ(vertices[4].clip[0], 10);
    EXPECT_EQ(vertices[4].clip[1], 20);
    EXPECT_EQ(vertices[4].clip[2], 310);
    EXPECT_EQ(vertices[4].clip[3], 220);
    // Texels land inside the picture's place on the page.
    EXPECT_FLOAT_EQ(vertices[1].u, 116.0f / 2048);
}

namespace {

// Whether a draw call needs the shader's clip test: only when one of its quads reaches past its clip
// box (the design area, or its scissor) inside the frame; edges landing on the box's own need none,
// nor do the frame's own edges (nothing outside the frame is drawn).
struct ClipCase {
    const char* name;
    Rect quad;
    bool letterboxed;  // a 1000 x 640 frame, the design area 20 pixels in from each side
    bool scissored;    // under the scissor (100, 100, 200, 100)
    bool clipped;
};

const ClipCase kClipCases[] = {
    {"inside_the_design_area", Rect(10, 10, 50, 50), false, false, false},
    {"filling_the_frame", Rect(0, 0, 960, 640), false, false, false},
    {"past_the_frame_left", Rect(-1, 10, 50, 50), false, false, false},
    {"past_the_frame_right", Rect(920, 10, 50, 50), false, false, false},
    {"letterboxed_inside", Rect(0, 0, 960, 640), true, false, false},
    {"letterboxed_past_the_design_area_left", Rect(-1, 10, 50, 50), true, false, true},
    {"letterboxed_past_the_design_area_right_by_a_fraction", Rect(900, 10, 60.25f, 50), true, false, true},
    {"letterboxed_past_the_frame_bottom", Rect(10, -5, 50, 50), true, false, false},
    {"inside_its_scissor", Rect(100, 100, 200, 100), false, true, false},
    {"past_its_scissor", Rect(90, 120, 50, 50), false, true, true},
    {"past_its_scissor_at_the_top", Rect(150, 150, 50, 51), false, true, true},
};

class ClipTable : public ::testing::TestWithParam<ClipCase> {};

}  // namespace

TEST_P(ClipTable, TestsPixelsOnlyWhereAQuadReachesOut) {
    const ClipCase& c = GetParam();
    DrawList list;
    list.addQuad(quadAt(Rect(400, 400, 20, 20)));  // well inside: the batch starts unclipped
    if (c.scissored)
        list.pushScissor(Rect(100, 100, 200, 100));
    list.addQuad(quadAt(c.quad));
    if (c.scissored)
        list.popScissor();
    engine::Viewport viewport = viewport960();
    if (c.letterboxed) {
        viewport.frameSize = {1000, 640};
        viewport.viewportPx = Rect(20, 0, 960, 640);
    }
    const GpuPicture page = picture(7, true);
    Gles2Batcher batcher;
    batcher.begin(viewport, list);
    batcher.add(list.quads()[0], &page, 7, 0, 0);
    batcher.add(list.quads()[1], &page, 7, 0, 0);
    ASSERT_EQ(batcher.batchCount(), 1u);
    EXPECT_EQ(batcher.batches()[0].clipped, c.clipped);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClipTable, ::testing::ValuesIn(kClipCases),
                         [](const ::testing::TestParamInfo<ClipCase>& info) { return info.param.name; });

// A batch used in an earlier frame starts the next one unclipped.
TEST(Gles2Batcher, AClippedBatchIsFreshNextFrame) {
    const GpuPicture page = picture(7, true);
    Gles2Batcher batcher;
    DrawList reaching;
    reaching.pushScissor(Rect(0, 0, 30, 30));
    reaching.addQuad(quadAt(Rect(10, 0, 50, 50)));
    reaching.popScissor();
    batcher.begin(viewport960(), reaching);
    batcher.add(reaching.quads()[0], &page, 7, 0, 0);
    ASSERT_TRUE(batcher.batches()[0].clipped);
    DrawList inside;
    inside.addQuad(quadAt(Rect(10, 0, 50, 50)));
    batcher.begin(viewport960(), inside);
    batcher.add(inside.quads()[0], &page, 7, 0, 0);
    ASSERT_EQ(batcher.batchCount(), 1u);
    EXPECT_FALSE(batcher.batches()[0].clipped);
}

TEST(Gles2Batcher, ABatchNeverOutgrowsItsIndices) {
    DrawList list;
    const size_t quads = Gles2Batcher::kMaxQuadsPerBatch + 10;
    for (size_t i = 0; i < quads; ++i)
        list.addQuad(quadAt(Rect(float(i % 900), 10, 4, 4)));
    const GpuPicture page = picture(7, true);
    Gles2Batcher batcher;
    batcher.begin(viewport960(), list);
    for (const DrawQuad& q : list.quads())
        batcher.add(q, &page, 7, 0, 0);
    ASSERT_EQ(batcher.batchCount(), 2u);
    EXPECT_EQ(batcher.batches()[0].quads(), Gles2Batcher::kMaxQuadsPerBatch);
    EXPECT_EQ(batcher.quadCount(), quads);
}

}  // namespace
