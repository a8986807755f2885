#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <vector>

#include "engine/backend/gles2/Gles2TextureStore.h"
#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"

namespace engine {

// One corner as the shader reads it (32 bytes).
struct Gles2Vertex {
    float x = 0;  // frame pixels, origin top-left
    float y = 0;
    float u = 0;  // normalised texture coordinates
    float v = 0;
    uint8_t color[4] = {255, 255, 255, 255};
    // The clip box in GL window pixels (origin bottom-left): x0, y0, x1, y1. The fragment shader drops
    // what falls outside, so quads under different scissors still share a draw call.
    int16_t clip[4] = {0, 0, 0, 0};
    // 255: the quad's alpha covers what is under it; 0: additive (the colour is added, nothing hidden).
    uint8_t coverage = 255;
    uint8_t padding[3] = {0, 0, 0};
};
static_assert(sizeof(Gles2Vertex) == 32);

// How a blend function is drawn: the shader writes the colour weighted by its alpha once (as the
// desktop renderer does, see BlendMath) and the GL blend factors do the rest. Normal and additive
// share one set of factors (additive writes a coverage of 0), so they batch together.
struct Gles2BlendState {
    GLenum source = GL_ONE;
    GLenum destination = GL_ONE_MINUS_SRC_ALPHA;
    bool covers = true;
    bool operator==(const Gles2BlendState&) const = default;
    // What a draw call sets: the factors (coverage travels in the vertices).
    bool sameFactors(const Gles2BlendState& o) const {
        return source == o.source && destination == o.destination;
    }
};
Gles2BlendState gles2BlendStateFor(BlendFunc blend);

// The quads of one draw call.
struct Gles2Batch {
    GLuint texture = 0;
    bool atlas = false;  // an atlas page: untextured quads can join it (through its white block)
    Gles2BlendState blend;
    float bounds[4] = {0, 0, 0, 0};  // pixels touched, x0, y0, x1, y1 (frame, origin top-left)
    // Some quad reaches past its clip box inside the frame, so the shader must test each pixel against
    // it; otherwise the test could drop nothing and the draw call goes without it (on a software GPU
    // the test is a large part of the frame).
    bool clipped = false;
    std::vector<Gles2Vertex> vertices;
    size_t quads() const { return vertices.size() / 4; }
};

// Sorts a frame's quads into as few draw calls as painter's order allows: a quad joins the latest
// earlier batch of the same texture and blend when it overlaps nothing drawn by the batches after that
// one (so moving it earlier changes no pixel); otherwise it opens a new batch. Batches are kept between
// frames so that a steady scene allocates nothing.
class Gles2Batcher {
public:
    // A batch holds at most this many quads (16-bit indices).
    static constexpr size_t kMaxQuadsPerBatch = 16383;
    // How far back a quad looks for a batch to join.
    static constexpr size_t kLookBack = 64;

    void begin(const Viewport& viewport, const DrawList& frame);
    // Adds `quad` drawn from `picture` (nullptr: an untextured quad, drawn from the white texel at
    // (whiteU, whiteV) of an atlas page; `whitePage` is the page used when no batch can take it).
    void add(const DrawQuad& quad, const GpuPicture* picture, GLuint whitePage, float whiteU, float whiteV);

    const std::vector<Gles2Batch>& batches() const { return m_batches; }
    size_t batchCount() const { return m_used; }
    size_t quadCount() const { return m_quads; }
    // The texture of the latest batch (where an untextured quad would best go).
    GLuint lastAtlasTexture() const;

    // The clip box of scissor `index` (-1: the letterboxed design area), frame pixels, origin top-left.
    struct Box {
        float x0, y0, x1, y1;
    };
    Box clipBox(int index) const;

private:
    Gles2Batch& openBatch(GLuint texture, bool atlas, const Gles2BlendState& blend);

    Viewport m_viewport;
    const DrawList* m_frame = nullptr;
    std::vector<Gles2Batch> m_batches;  // [0, m_used) are this frame's
    size_t m_used = 0;
    size_t m_quads = 0;
    // Clip boxes of this frame's scissors, worked out once each.
    std::vector<Box> m_clips;
    std::vector<bool> m_clipKnown;
    Box m_designClip{};
    float m_frameWidth = 0;
    float m_frameHeight = 0;
};

}  // namespace engine
