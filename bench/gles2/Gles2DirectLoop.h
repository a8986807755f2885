#pragma once

#include <GLES2/gl2.h>

#include <unordered_map>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"

namespace bench {

// What a hand-written OpenGL ES 2.0 program does to draw a frame's quads: one texture per picture
// (uploaded beforehand), one shader, the vertices of the whole frame in one buffer upload, and one
// draw call per run of quads that share texture, blend function and scissor, with glScissor for clips.
// The yardstick for the engine's ES 2.0 renderer.
class Gles2DirectLoop {
public:
    // Needs the context current. Uploads every picture the frames name.
    explicit Gles2DirectLoop(const std::vector<engine::DrawList>& frames);
    ~Gles2DirectLoop();
    Gles2DirectLoop(const Gles2DirectLoop&) = delete;
    Gles2DirectLoop& operator=(const Gles2DirectLoop&) = delete;

    void draw(const engine::Viewport& viewport, const engine::DrawList& frame);
    size_t drawCallsLastFrame() const { return m_calls; }

private:
    struct Vertex {
        float x, y, u, v;
        uint8_t color[4];
    };
    struct Run {
        GLuint texture;
        GLenum source, destination;
        int clip[4];
        size_t firstIndex, indices;
    };

    std::unordered_map<const engine::Texture2D*, GLuint> m_textures;
    GLuint m_white = 0;
    GLuint m_program = 0;
    GLuint m_vertexBuffer = 0;
    GLuint m_indexBuffer = 0;
    GLint m_frame = -1;
    std::vector<Vertex> m_vertices;
    std::vector<GLushort> m_indices;
    std::vector<Run> m_runs;
    size_t m_calls = 0;
};

}  // namespace bench
