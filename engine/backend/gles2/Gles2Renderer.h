#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <vector>

#include "engine/backend/gles2/Gles2Batcher.h"
#include "engine/backend/gles2/Gles2TextureStore.h"
#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"

namespace engine {

// Draws the frame's draw list with OpenGL ES 2.0 into whatever context is current on the calling
// thread (the host's GL thread): the phone's surface, an SDL window's ES context, an EGL pbuffer.
// It gives the same pictures as the desktop renderer: straight-alpha pictures weighted by their alpha
// once (BlendMath), scissors clipping to whole pixels, the letterboxed design area, nearest sampling
// unless smooth scaling is asked for.
//
// Quads are batched (Gles2Batcher) into few draw calls through one stream vertex buffer and one index
// buffer; pictures sit in atlas pages (Gles2TextureStore). GL state is set only when it changes. Clip
// boxes travel in the vertices and a shader tests each pixel against them, only in the draw calls
// that have a quad reaching past its box inside the frame; the others use a shader without the test.
//
// Nothing touches GL before the first frame, so it may be built before a context exists. When the
// context is lost (a phone's surface re-created), contextRecreated() makes every GL object again in
// the new context. The destructor never calls GL: call releaseGlObjects() first while the context is
// still current, or let the objects die with their context.
class Gles2Renderer final : public Renderer {
public:
    Gles2Renderer();
    ~Gles2Renderer() override;
    Gles2Renderer(const Gles2Renderer&) = delete;
    Gles2Renderer& operator=(const Gles2Renderer&) = delete;

    void beginFrame(const Viewport& viewport) override;
    void submit(const DrawList& frame) override;
    void endFrame() override;

    // The old context is gone and a new one is current: shaders, buffers and every live picture are
    // made again, and the cached GL state is forgotten.
    void contextRecreated();
    // The host's surface was created again: if the current context still holds this renderer's objects
    // (the same context, or one sharing its objects) nothing changes; otherwise contextRecreated().
    // Returns true when everything was made again.
    bool surfaceRecreated();
    // Deletes every GL object; the context must be current.
    void releaseGlObjects();

    // Linear (smooth) or nearest sampling; applies to pictures uploaded from now on.
    void setSmoothScaling(bool smooth) { m_smooth = smooth; }
    // The frame's pixels as last drawn, RGBA8 rows top first (glReadPixels on the current context).
    bool readPixels(int& width, int& height, std::vector<uint8_t>& rgba) const;

    // True once the GL objects exist (a context was current at a frame).
    bool ready() const { return m_ready; }
    size_t drawCallsLastFrame() const { return m_drawCalls; }
    // Of those, the ones whose quads needed the shader's clip test.
    size_t clippedDrawCallsLastFrame() const { return m_clippedDrawCalls; }
    size_t quadsLastFrame() const { return m_quadsDrawn; }
    const Gles2TextureStore& textures() const { return m_textures; }

private:
    bool setUp();
    void forgetGlObjects();
    void resetStateCache();
    void useProgram(bool clipping);
    void bindTexture(GLuint texture);
    void setBlend(const Gles2BlendState& blend);
    void draw(const Gles2Batch& batch, size_t firstVertex);

    Gles2TextureStore m_textures;
    Gles2Batcher m_batcher;
    std::vector<Gles2Vertex> m_stream;
    Viewport m_viewport;
    struct Program {
        GLuint id = 0;
        GLint frameScale = -1;  // uniform locations
        GLint sampler = -1;
    };
    Program m_programs[2];  // plain, clipping
    GLuint m_vertexBuffer = 0;
    GLuint m_indexBuffer = 0;
    bool m_ready = false;
    bool m_failed = false;  // set-up failed in this context (logged); retried after a re-creation
    bool m_smooth = false;
    bool m_picturesLost = false;  // the context went: the store's names are stale until rebuilt
    bool m_frameOpen = false;
    uint64_t m_frames = 0;
    size_t m_drawCalls = 0;
    size_t m_clippedDrawCalls = 0;
    size_t m_quadsDrawn = 0;
    // What the context is known to have set (0 / invalid: unknown).
    GLuint m_currentProgram = 0;
    GLuint m_boundTexture = 0;
    Gles2BlendState m_blend;
    bool m_blendKnown = false;
};

}  // namespace engine
