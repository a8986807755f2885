/*
 * Turns a list of quads into OpenGL ES 2.0 draw calls with as little work as possible between
 * them. The constructor builds the program and uploads the pictures, so drawing only looks
 * textures up by pointer. Each draw first walks the quads on the CPU, filling vertex, index and
 * run arrays, then sends both arrays once and issues one call per run. List order is kept, so only
 * neighbouring quads can share a run. The same GL context must be current from construction to
 * destruction.
 */
#include "gles2/Gles2DirectLoop.h"

#include <cmath>
#include <cstddef>

#include "engine/services/Texture2D.h"

namespace bench {
namespace {

// Positions arrive in pixels with y pointing down; u_frame scales and shifts them to clip space,
// its negative y factor doing the flip.
const char* const kVertex = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
uniform vec4 u_frame;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
    gl_Position = vec4(a_position * u_frame.xy + u_frame.zw, 0.0, 1.0);
    v_texCoord = a_texCoord;
    v_color = a_color;
}
)";

// Colour is multiplied by alpha here, which is why the blend functions in draw use GL_ONE where
// straight alpha would need GL_SRC_ALPHA.
const char* const kFragment = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
    vec4 c = texture2D(u_texture, v_texCoord) * v_color;
    gl_FragColor = vec4(c.rgb * c.a, c.a);
}
)";

GLuint shader(GLenum type, const char* source) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    return s;
}

GLuint upload(int width, int height, const uint8_t* rgba) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    // The default minifying filter expects mipmaps, and none are uploaded. ES 2.0 also requires
    // clamping for sizes that are not powers of two.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return t;
}

}  // namespace

Gles2DirectLoop::Gles2DirectLoop(const std::vector<engine::DrawList>& frames) {
    m_program = glCreateProgram();
    GLuint vs = shader(GL_VERTEX_SHADER, kVertex), fs = shader(GL_FRAGMENT_SHADER, kFragment);
    glAttachShader(m_program, vs);
    glAttachShader(m_program, fs);
    // Locations take effect at linking, so they are bound before it; they must match the indices
    // 0, 1 and 2 that draw enables.
    glBindAttribLocation(m_program, 0, "a_position");
    glBindAttribLocation(m_program, 1, "a_texCoord");
    glBindAttribLocation(m_program, 2, "a_color");
    glLinkProgram(m_program);
    // An attached shader lives on until its program is deleted, so the names can be released now.
    glDeleteShader(vs);
    glDeleteShader(fs);
    m_frame = glGetUniformLocation(m_program, "u_frame");
    const uint8_t white[4] = {255, 255, 255, 255};
    m_white = upload(1, 1, white);
    // Quads repeat pictures across frames, so each pointer is uploaded once. A picture without
    // pixel data gets no entry, and draw then skips its quads.
    for (const engine::DrawList& list : frames) {
        for (const engine::DrawQuad& q : list.quads()) {
            if (q.texture && q.texture->data() && !m_textures.count(q.texture))
                m_textures[q.texture] =
                    upload(q.texture->pixelsWide(), q.texture->pixelsHigh(), q.texture->data());
        }
    }
    glGenBuffers(1, &m_vertexBuffer);
    glGenBuffers(1, &m_indexBuffer);
}

Gles2DirectLoop::~Gles2DirectLoop() {
    for (auto& [texture, name] : m_textures)
        glDeleteTextures(1, &name);
    glDeleteTextures(1, &m_white);
    glDeleteBuffers(1, &m_vertexBuffer);
    glDeleteBuffers(1, &m_indexBuffer);
    glDeleteProgram(m_program);
}

void Gles2DirectLoop::draw(const engine::Viewport& v, const engine::DrawList& frame) {
    const int width = int(v.frameSize.width), height = int(v.frameSize.height);
    m_vertices.clear();
    m_indices.clear();
    m_runs.clear();
    for (const engine::DrawQuad& q : frame.quads()) {
        // Zero alpha adds nothing under the blend functions used below, and skipping here keeps an
        // invisible quad from splitting a run.
        if (q.color.a == 0)
            continue;
        GLuint texture = m_white;
        float tw = 1, th = 1;
        if (q.texture) {
            auto found = m_textures.find(q.texture);
            if (found == m_textures.end())
                continue;
            texture = found->second;
            tw = float(q.texture->pixelsWide());
            th = float(q.texture->pixelsHigh());
        }
        // Three cases result: DstColor gives GL_DST_COLOR with GL_ONE, any other source with
        // destination One gives GL_ONE twice, and the rest is premultiplied alpha blending.
        const bool additive =
            q.blend.dst == engine::BlendFactor::One && q.blend.src != engine::BlendFactor::DstColor;
        const GLenum source = q.blend.src == engine::BlendFactor::DstColor ? GL_DST_COLOR : GL_ONE;
        const GLenum destination = additive || source == GL_DST_COLOR ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA;
        engine::Rect r(0, 0, v.designSize.width, v.designSize.height);
        if (q.scissorIndex >= 0 && size_t(q.scissorIndex) < frame.scissors().size())
            r = frame.scissors()[size_t(q.scissorIndex)];
        // glScissor counts y from the bottom of the frame, unlike the vertices. With a 960x640
        // design at scale 1 and no offset, a clip at y 40 gives 640 - 0 - (640 - 40) = 40.
        const int clip[4] = {int(std::lround(v.viewportPx.origin.x + r.minX() * v.scale)),
                             int(std::lround(float(height) - v.viewportPx.origin.y -
                                             (v.designSize.height - r.minY()) * v.scale)),
                             int(std::lround(r.size.width * v.scale)),
                             int(std::lround(r.size.height * v.scale))};
        // Clips are compared after rounding, so rectangles that land on the same pixels still
        // share a run.
        if (m_runs.empty() || m_runs.back().texture != texture || m_runs.back().source != source ||
            m_runs.back().destination != destination || m_runs.back().clip[0] != clip[0] ||
            m_runs.back().clip[1] != clip[1] || m_runs.back().clip[2] != clip[2] ||
            m_runs.back().clip[3] != clip[3]) {
            m_runs.push_back(
                Run{texture, source, destination, {clip[0], clip[1], clip[2], clip[3]}, m_indices.size(), 0});
        }
        const auto base = GLushort(m_vertices.size());
        for (const engine::DrawVertex& in : q.vertices) {
            m_vertices.push_back(
                Vertex{v.viewportPx.origin.x + in.position.x * v.scale,
                       v.viewportPx.origin.y + (v.designSize.height - in.position.y) * v.scale,
                       in.texel.x / tw,
                       in.texel.y / th,
                       {q.color.r, q.color.g, q.color.b, q.color.a}});
        }
        // Two triangles share the edge between corners 1 and 3; a frame's second quad has base 4
        // and yields 4, 5, 7, 5, 6, 7.
        for (GLushort i : {0, 1, 3, 1, 2, 3})
            m_indices.push_back(GLushort(base + i));
        m_runs.back().indices += 6;
    }

    glViewport(0, 0, width, height);
    // The scissor test also limits glClear, so it is off until the whole frame, borders included,
    // is black.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glUseProgram(m_program);
    glUniform4f(m_frame, 2.0f / float(width), -2.0f / float(height), -1, 1);
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_vertices.size() * sizeof(Vertex)), m_vertices.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m_indices.size() * sizeof(GLushort)), m_indices.data(),
                 GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    const auto stride = GLsizei(sizeof(Vertex));
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, x)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, u)));
    // Normalising maps the colour bytes 0 to 255 onto 0.0 to 1.0 for the shader.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(Vertex, color)));
    for (const Run& run : m_runs) {
        glBindTexture(GL_TEXTURE_2D, run.texture);
        // Alpha has its own factors: over the cleared alpha of 1 it stays a + (1 - a) = 1,
        // whatever the colour blend.
        glBlendFuncSeparate(run.source, run.destination, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glScissor(run.clip[0], run.clip[1], run.clip[2], run.clip[3]);
        // The last argument is a byte offset into the bound index buffer: a run after two quads
        // starts at index 12, byte 24.
        glDrawElements(GL_TRIANGLES, GLsizei(run.indices), GL_UNSIGNED_SHORT,
                       reinterpret_cast<void*>(run.firstIndex * sizeof(GLushort)));
    }
    m_calls = m_runs.size();
}

}  // namespace bench
