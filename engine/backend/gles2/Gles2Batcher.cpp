/*
 * Turns a frame's quads into batches of ready-made vertices, so that quads differing only in
 * picture region, scissor or normal versus additive blending can go out in one draw. A frame
 * starts with begin, which empties the batches and fixes the clip areas; add then takes the quads
 * in painting order. Each quad is mapped to frame pixels, dropped if nothing of it shows, and
 * appended to a recent batch or a new one. Scissor and coverage travel in the vertices instead of
 * GL state, which is what lets such quads share a batch.
 */
#include "engine/backend/gles2/Gles2Batcher.h"

#include <algorithm>
#include <cmath>

#include "engine/services/Texture2D.h"

namespace engine {
namespace {

GLenum glFactor(BlendFactor f, bool source) {
    switch (f) {
        case BlendFactor::Zero:
            return GL_ZERO;
        case BlendFactor::One:
            return GL_ONE;
        case BlendFactor::SrcAlpha:
            // The shader's colour already carries the source alpha: as a source factor it is One.
            return source ? GL_ONE : GL_SRC_ALPHA;
        case BlendFactor::OneMinusSrcAlpha:
            return GL_ONE_MINUS_SRC_ALPHA;
        case BlendFactor::DstColor:
            return GL_DST_COLOR;
        case BlendFactor::OneMinusDstColor:
            return GL_ONE_MINUS_DST_COLOR;
        case BlendFactor::SrcColor:
            return GL_SRC_COLOR;
    }
    return GL_ONE;
}

// As source factors, One and SrcAlpha mean the same here, because the shader's colour is already
// multiplied by its alpha.
bool weighsSourceOnce(BlendFactor f) {
    return f == BlendFactor::One || f == BlendFactor::SrcAlpha;
}

// Strict comparisons: boxes that only touch, such as 0..10 and 10..20, share no pixel and do not
// overlap.
bool overlaps(const float a[4], const Gles2Batcher::Box& b) {
    return a[0] < b.x1 && b.x0 < a[2] && a[1] < b.y1 && b.y0 < a[3];
}

// Clamped first, since converting a float outside the int16_t range is undefined behaviour.
int16_t toShort(float v) {
    return static_cast<int16_t>(std::clamp(v, -32768.0f, 32767.0f));
}

}  // namespace

// Normal and additive get identical GL factors and differ in the last field alone. With a source
// alpha of 0.5, normal keeps half of D; additive writes alpha 0, so GL_ONE_MINUS_SRC_ALPHA keeps D
// whole.
Gles2BlendState gles2BlendStateFor(BlendFunc blend) {
    if (weighsSourceOnce(blend.src) && blend.dst == BlendFactor::OneMinusSrcAlpha)
        return {GL_ONE, GL_ONE_MINUS_SRC_ALPHA, true};  // P + D(1 - a)
    if (weighsSourceOnce(blend.src) && blend.dst == BlendFactor::One)
        return {GL_ONE, GL_ONE_MINUS_SRC_ALPHA, false};  // P + D, written with a coverage of 0
    return {glFactor(blend.src, true), glFactor(blend.dst, false), true};
}

void Gles2Batcher::begin(const Viewport& viewport, const DrawList& frame) {
    m_viewport = viewport;
    // The pointer is kept because clipBox reads the scissors during add, so the draw list must
    // outlive the frame's add calls.
    m_frame = &frame;
    // Batches are emptied but stay in the list, so their vertex storage can be used again.
    for (size_t i = 0; i < m_used; ++i)
        m_batches[i].vertices.clear();
    m_used = 0;
    m_quads = 0;
    m_clips.assign(frame.scissors().size(), Box{});
    m_clipKnown.assign(frame.scissors().size(), false);
    const Rect& vp = viewport.viewportPx;
    // As the desktop renderer: the design area, rounded to whole pixels.
    const float x = float(std::lround(vp.origin.x)), y = float(std::lround(vp.origin.y));
    m_designClip = {x, y, x + float(std::lround(vp.size.width)), y + float(std::lround(vp.size.height))};
    // The pixels the renderer draws to (its GL viewport).
    m_frameWidth = float(std::lround(viewport.frameSize.width));
    m_frameHeight = float(std::lround(viewport.frameSize.height));
}

// Scissors are in design units with y upwards, so maxY gives the top edge in pixels. The size is
// rounded apart from the position: 10.4 to 20.6 starts at 10 with width 10 and ends at 20, not 21.
// A negative size becomes 0, which hides the quad.
Gles2Batcher::Box Gles2Batcher::clipBox(int index) const {
    if (!m_frame || index < 0 || size_t(index) >= m_frame->scissors().size())
        return m_designClip;
    const Viewport& v = m_viewport;
    const Rect& s = m_frame->scissors()[size_t(index)];
    const float left = v.viewportPx.origin.x + s.minX() * v.scale;
    const float top = v.viewportPx.origin.y + (v.designSize.height - s.maxY()) * v.scale;
    const float right = v.viewportPx.origin.x + s.maxX() * v.scale;
    const float bottom = v.viewportPx.origin.y + (v.designSize.height - s.minY()) * v.scale;
    const float x = float(std::lround(left)), y = float(std::lround(top));
    const float w = float(std::max(0L, std::lround(right - left)));
    const float h = float(std::max(0L, std::lround(bottom - top)));
    return {x, y, x + w, y + h};
}

GLuint Gles2Batcher::lastAtlasTexture() const {
    for (size_t i = m_used; i-- > 0;) {
        if (m_batches[i].atlas)
            return m_batches[i].texture;
    }
    return 0;
}

Gles2Batch& Gles2Batcher::openBatch(GLuint texture, bool atlas, const Gles2BlendState& blend) {
    if (m_used == m_batches.size())
        m_batches.emplace_back();
    Gles2Batch& batch = m_batches[m_used++];
    batch.texture = texture;
    batch.atlas = atlas;
    batch.blend = blend;
    batch.vertices.clear();
    batch.clipped = false;
    // Inside-out bounds overlap nothing, and the first quad's min and max replace them.
    batch.bounds[0] = batch.bounds[1] = 1e30f;
    batch.bounds[2] = batch.bounds[3] = -1e30f;
    return batch;
}

void Gles2Batcher::add(const DrawQuad& quad, const GpuPicture* picture, GLuint whitePage, float whiteU,
                       float whiteV) {
    const Viewport& v = m_viewport;
    int scissor = quad.scissorIndex;
    if (scissor >= 0 && size_t(scissor) >= m_clips.size())
        scissor = -1;
    Box clip = m_designClip;
    if (scissor >= 0) {
        if (!m_clipKnown[size_t(scissor)]) {
            m_clips[size_t(scissor)] = clipBox(scissor);
            m_clipKnown[size_t(scissor)] = true;
        }
        clip = m_clips[size_t(scissor)];
    }

    Gles2Vertex corners[4];
    Box box{1e30f, 1e30f, -1e30f, -1e30f};
    for (int i = 0; i < 4; ++i) {
        const DrawVertex& in = quad.vertices[i];
        Gles2Vertex& out = corners[i];
        out.x = v.viewportPx.origin.x + in.position.x * v.scale;
        out.y = v.viewportPx.origin.y + (v.designSize.height - in.position.y) * v.scale;
        box.x0 = std::min(box.x0, out.x);
        box.y0 = std::min(box.y0, out.y);
        box.x1 = std::max(box.x1, out.x);
        box.y1 = std::max(box.y1, out.y);
    }
    // Pixel centres lie half-way between whole numbers and clip edges on them, so a quad within its
    // clip box has no pixel the clip test would drop; nor has one past a clip edge that is the frame's
    // own (or beyond it): no pixel outside the frame is drawn anyway.
    const bool reachesOut = (box.x0 < clip.x0 && clip.x0 > 0) || (box.y0 < clip.y0 && clip.y0 > 0) ||
                            (box.x1 > clip.x1 && clip.x1 < m_frameWidth) ||
                            (box.y1 > clip.y1 && clip.y1 < m_frameHeight);
    // What the quad can touch: its box inside the clip. Nothing: it is not drawn at all.
    box = {std::max(box.x0, clip.x0), std::max(box.y0, clip.y0), std::min(box.x1, clip.x1),
           std::min(box.y1, clip.y1)};
    // Returning before a batch is sought means a hidden quad neither opens one nor counts in
    // m_quads.
    if (box.x0 >= box.x1 || box.y0 >= box.y1)
        return;

    const Gles2BlendState blend = gles2BlendStateFor(quad.blend);
    const bool solid = picture == nullptr;
    const GLuint texture = solid ? whitePage : picture->texture;

    // The latest batch this quad may join without changing what overlapping quads show.
    Gles2Batch* target = nullptr;
    const size_t stop = m_used > kLookBack ? m_used - kLookBack : 0;
    // Joining an older batch draws the quad before the batches after it, so the walk stops at the
    // first one it overlaps. Say A (texture 1) covers x 0..10 and B (texture 2) 20..30 in the same
    // rows: a texture 1 quad at 5..8 passes B and joins A, while one at 22..25 needs a new batch.
    for (size_t i = m_used; i-- > stop;) {
        Gles2Batch& batch = m_batches[i];
        // A solid quad joins whichever atlas page is bound, not just whitePage, so whiteU and
        // whiteV must land on a white texel in each page.
        const bool sameTexture = solid ? batch.atlas : batch.texture == texture;
        if (sameTexture && batch.blend.sameFactors(blend) && batch.quads() < kMaxQuadsPerBatch) {
            target = &batch;
            break;
        }
        if (overlaps(batch.bounds, box))
            break;
    }
    if (!target)
        target = &openBatch(texture, solid || picture->inAtlas, blend);

    const int frameHeight = int(std::lround(v.frameSize.height));
    // Left, bottom, right, top with y upwards, as GL counts rows: in a frame 1000 high, a clip
    // from 100 to 300 below the top becomes 700 to 900.
    const int16_t clipGl[4] = {toShort(clip.x0), toShort(float(frameHeight) - clip.y1), toShort(clip.x1),
                               toShort(float(frameHeight) - clip.y0)};
    const uint8_t coverage = blend.covers ? 255 : 0;
    for (int i = 0; i < 4; ++i) {
        Gles2Vertex& out = corners[i];
        if (solid) {
            out.u = whiteU;
            out.v = whiteV;
        } else {
            float tx = quad.vertices[i].texel.x, ty = quad.vertices[i].texel.y;
            if (picture->inAtlas) {
                // Atlas neighbours lie beyond the picture's edge: keep to the picture.
                tx = std::clamp(tx, 0.0f, picture->width);
                ty = std::clamp(ty, 0.0f, picture->height);
            }
            // Texels to texture coordinates: origin 128 plus texel 32 in a 1024 wide page gives
            // 160 / 1024 = 0.15625.
            out.u = (picture->originX + tx) * picture->invTextureWidth;
            out.v = (picture->originY + ty) * picture->invTextureHeight;
        }
        out.color[0] = quad.color.r;
        out.color[1] = quad.color.g;
        out.color[2] = quad.color.b;
        out.color[3] = quad.color.a;
        std::copy(clipGl, clipGl + 4, out.clip);
        out.coverage = coverage;
    }
    target->vertices.insert(target->vertices.end(), corners, corners + 4);
    // One quad reaching past its clip marks the whole batch; the others are unharmed, as each
    // carries its own clip box.
    target->clipped = target->clipped || reachesOut;
    // Bounds grow by the visible part alone, so clipped-away areas do not keep later quads from
    // joining earlier batches.
    target->bounds[0] = std::min(target->bounds[0], box.x0);
    target->bounds[1] = std::min(target->bounds[1], box.y0);
    target->bounds[2] = std::max(target->bounds[2], box.x1);
    target->bounds[3] = std::max(target->bounds[3], box.y1);
    ++m_quads;
}

}  // namespace engine
