#include "engine/backend/gles2/Gles2Renderer.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/backend/gles2/Gles2Functions.h"
#include "engine/services/Log.h"
#include "engine/services/Texture2D.h"

namespace engine {
namespace {

// Pictures that are gone give their atlas places back this often.
constexpr uint64_t kSweepEveryFrames = 30;

// u_frame maps frame pixels to clip space: xy scales, zw shifts, and y is flipped. For an 800x600
// frame it holds (2/800, -2/600, -1, 1), so pixel (0, 0) lands at (-1, 1), the top-left, and (800,
// 600) at (1, -1).
const char* const kVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
attribute vec4 a_clip;
attribute float a_coverage;
uniform vec4 u_frame;
varying vec2 v_texCoord;
varying vec4 v_color;
varying vec4 v_clip;
varying float v_coverage;
void main() {
    gl_Position = vec4(a_position * u_frame.xy + u_frame.zw, 0.0, 1.0);
    v_texCoord = a_texCoord;
    v_color = a_color;
    v_clip = a_clip;
    v_coverage = a_coverage;
}
)";

// High precision where the GPU has it: pixel positions and atlas coordinates need more than 10 bits.
// Compiled twice: with kClipTest the shader drops the pixels outside the quad's clip box; without it
// (for draw calls whose quads all lie within theirs) it is the same without that test.
const char* const kFragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D u_texture;
varying vec2 v_texCoord;
varying vec4 v_color;
#ifdef CLIP_TEST
varying vec4 v_clip;
#endif
varying float v_coverage;
void main() {
#ifdef CLIP_TEST
    vec2 p = gl_FragCoord.xy;
    if (p.x < v_clip.x || p.y < v_clip.y || p.x >= v_clip.z || p.y >= v_clip.w)
        discard;
#endif
    vec4 c = texture2D(u_texture, v_texCoord) * v_color;
    gl_FragColor = vec4(c.rgb * c.a, c.a * v_coverage);
}
)";
const char* const kClipTest = "#define CLIP_TEST 1\n";

// Fixed attribute slots: link() ties the shader's names to them and draw() uses the same numbers,
// so no location has to be queried.
enum Attribute : GLuint { kPosition = 0, kTexCoord = 1, kColor = 2, kClip = 3, kCoverage = 4 };

// `defines` go before the source (empty for none).
GLuint compile(GLenum type, const char* defines, const char* source) {
    GLuint shader = glCreateShader(type);
    if (!shader)
        return 0;
    const char* const parts[2] = {defines, source};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        char message[512] = {};
        glGetShaderInfoLog(shader, sizeof message, nullptr, message);
        log("gles2: the %s shader does not compile: %s", type == GL_VERTEX_SHADER ? "vertex" : "fragment",
            message);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint link(const char* fragmentDefines) {
    GLuint vertex = compile(GL_VERTEX_SHADER, "", kVertexShader);
    GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentDefines, kFragmentShader);
    if (!vertex || !fragment) {
        if (vertex)
            glDeleteShader(vertex);
        if (fragment)
            glDeleteShader(fragment);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glBindAttribLocation(program, kPosition, "a_position");
    glBindAttribLocation(program, kTexCoord, "a_texCoord");
    glBindAttribLocation(program, kColor, "a_color");
    glBindAttribLocation(program, kClip, "a_clip");
    glBindAttribLocation(program, kCoverage, "a_coverage");
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        char message[512] = {};
        glGetProgramInfoLog(program, sizeof message, nullptr, message);
        log("gles2: the shader program does not link: %s", message);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

}  // namespace

Gles2Renderer::Gles2Renderer() = default;

Gles2Renderer::~Gles2Renderer() = default;

bool Gles2Renderer::setUp() {
    if (m_ready)
        return true;
    if (m_failed)
        return false;
    if (!loadGles2Functions()) {
        // Logged by the loader; nothing is drawn.
        m_failed = true;
        return false;
    }
    // No context current on this thread: nothing can be drawn yet.
    if (glGetString(GL_VERSION) == nullptr)
        return false;
    const char* const defines[2] = {"", kClipTest};  // the plain program, then the clipping one
    for (int i = 0; i < 2; ++i) {
        Program& program = m_programs[i];
        program.id = link(defines[i]);
        if (!program.id) {
            if (i > 0)
                glDeleteProgram(m_programs[0].id);
            m_programs[0] = Program{};
            m_failed = true;
            return false;
        }
        program.frameScale = glGetUniformLocation(program.id, "u_frame");
        program.sampler = glGetUniformLocation(program.id, "u_texture");
    }

    std::vector<GLushort> indices(Gles2Batcher::kMaxQuadsPerBatch * 6);
    for (size_t q = 0; q < Gles2Batcher::kMaxQuadsPerBatch; ++q) {
        const auto base = static_cast<GLushort>(q * 4);
        const GLushort quad[6] = {base,
                                  GLushort(base + 1),
                                  GLushort(base + 3),
                                  GLushort(base + 1),
                                  GLushort(base + 2),
                                  GLushort(base + 3)};
        std::memcpy(&indices[q * 6], quad, sizeof quad);
    }
    glGenBuffers(1, &m_indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(GLushort)), indices.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &m_vertexBuffer);
    if (m_picturesLost) {
        // Every picture still alive is made again from its pixels.
        m_textures.rebuild();
        m_picturesLost = false;
    } else if (!m_textures.started()) {
        m_textures.start(m_smooth);
    }
    resetStateCache();
    m_ready = true;
    return true;
}

void Gles2Renderer::resetStateCache() {
    m_currentProgram = 0;
    m_boundTexture = 0;
    m_blendKnown = false;
}

void Gles2Renderer::forgetGlObjects() {
    m_programs[0] = m_programs[1] = Program{};
    m_vertexBuffer = 0;
    m_indexBuffer = 0;
    m_ready = false;
    m_failed = false;
    resetStateCache();
}

void Gles2Renderer::contextRecreated() {
    // This has to come first: with m_ready still set, setUp() would return without making
    // anything.
    forgetGlObjects();
    // Without a context now, the pictures are made again at the first frame that has one.
    m_picturesLost = m_textures.started();
    if (!setUp())
        log("gles2: no usable context after the surface was re-created; drawing waits for one");
}

bool Gles2Renderer::surfaceRecreated() {
    // A fresh context knows none of the names made in the old one.
    if (m_ready && glIsProgram(m_programs[0].id) && glIsProgram(m_programs[1].id) &&
        glIsBuffer(m_vertexBuffer) && glIsBuffer(m_indexBuffer)) {
        resetStateCache();
        return false;
    }
    contextRecreated();
    return true;
}

void Gles2Renderer::releaseGlObjects() {
    if (m_ready) {
        m_textures.release();
        glDeleteBuffers(1, &m_vertexBuffer);
        glDeleteBuffers(1, &m_indexBuffer);
        for (const Program& program : m_programs)
            glDeleteProgram(program.id);
    }
    forgetGlObjects();
}

// The cache holds only while binds go through here. The texture store binds directly, so submit()
// clears m_boundTexture after it has used the store.
void Gles2Renderer::bindTexture(GLuint texture) {
    if (texture == m_boundTexture)
        return;
    glBindTexture(GL_TEXTURE_2D, texture);
    m_boundTexture = texture;
}

void Gles2Renderer::useProgram(bool clipping) {
    const GLuint program = m_programs[clipping ? 1 : 0].id;
    if (program == m_currentProgram)
        return;
    glUseProgram(program);
    m_currentProgram = program;
}

void Gles2Renderer::setBlend(const Gles2BlendState& blend) {
    // Only the colour factors differ between states; coverage is in the vertices.
    if (m_blendKnown && blend.source == m_blend.source && blend.destination == m_blend.destination)
        return;
    // Alpha grows as with normal blending whatever the colour does, so the frame stays opaque.
    glBlendFuncSeparate(blend.source, blend.destination, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    m_blend = blend;
    m_blendKnown = true;
}

void Gles2Renderer::beginFrame(const Viewport& viewport) {
    m_viewport = viewport;
    m_drawCalls = 0;
    m_clippedDrawCalls = 0;
    m_quadsDrawn = 0;
    m_frameOpen = setUp();
    if (!m_frameOpen)
        return;
    if (++m_frames % kSweepEveryFrames == 0)
        m_textures.sweep();
    const int width = int(std::lround(viewport.frameSize.width));
    const int height = int(std::lround(viewport.frameSize.height));
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    // The host may have used the context between frames: the program and buffers are bound anew.
    for (const Program& program : m_programs) {
        glUseProgram(program.id);
        glUniform4f(program.frameScale, width > 0 ? 2.0f / float(width) : 0,
                    height > 0 ? -2.0f / float(height) : 0, -1.0f, 1.0f);
        glUniform1i(program.sampler, 0);
    }
    m_currentProgram = m_programs[1].id;
    glActiveTexture(GL_TEXTURE0);
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    for (GLuint a : {kPosition, kTexCoord, kColor, kClip, kCoverage})
        glEnableVertexAttribArray(a);
    glEnable(GL_BLEND);
    m_blendKnown = false;
    m_boundTexture = 0;
}

void Gles2Renderer::draw(const Gles2Batch& batch, size_t firstVertex) {
    const auto* base = reinterpret_cast<const char*>(firstVertex * sizeof(Gles2Vertex));
    const auto stride = GLsizei(sizeof(Gles2Vertex));
    glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, stride, base + offsetof(Gles2Vertex, x));
    glVertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, stride, base + offsetof(Gles2Vertex, u));
    glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, base + offsetof(Gles2Vertex, color));
    glVertexAttribPointer(kClip, 4, GL_SHORT, GL_FALSE, stride, base + offsetof(Gles2Vertex, clip));
    glVertexAttribPointer(kCoverage, 1, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          base + offsetof(Gles2Vertex, coverage));
    useProgram(batch.clipped);
    bindTexture(batch.texture);
    setBlend(batch.blend);
    glDrawElements(GL_TRIANGLES, GLsizei(batch.quads() * 6), GL_UNSIGNED_SHORT, nullptr);
    ++m_drawCalls;
    if (batch.clipped)
        ++m_clippedDrawCalls;
}

void Gles2Renderer::submit(const DrawList& frame) {
    if (!m_frameOpen)
        return;
    m_batcher.begin(m_viewport, frame);
    for (const DrawQuad& q : frame.quads()) {
        if (q.color.a == 0)
            continue;
        if (q.texture) {
            const GpuPicture* picture = m_textures.pictureFor(q.texture);
            if (!picture)
                continue;  // nothing to draw it with; the store logged once
            m_batcher.add(q, picture, 0, 0, 0);
            continue;
        }
        GLuint page = 0;
        float u = 0, v = 0;
        if (!m_textures.whiteTexel(m_batcher.lastAtlasTexture(), page, u, v))
            continue;
        m_batcher.add(q, nullptr, page, u, v);
    }
    // Uploads while batching bound other textures.
    m_boundTexture = 0;
    const auto& batches = m_batcher.batches();
    m_stream.clear();
    for (size_t i = 0; i < m_batcher.batchCount(); ++i)
        m_stream.insert(m_stream.end(), batches[i].vertices.begin(), batches[i].vertices.end());
    if (!m_stream.empty()) {
        // One upload per frame; a fresh store each time lets the driver keep drawing the last one.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_stream.size() * sizeof(Gles2Vertex)), m_stream.data(),
                     GL_STREAM_DRAW);
        size_t first = 0;
        for (size_t i = 0; i < m_batcher.batchCount(); ++i) {
            draw(batches[i], first);
            first += batches[i].vertices.size();
        }
        m_quadsDrawn = m_batcher.quadCount();
    }
    // A page texture replaced while batching may go now (the calls that read it are issued).
    m_textures.frameDrawn();
    m_boundTexture = 0;
}

// Until the next successful beginFrame(), submit() returns at once.
void Gles2Renderer::endFrame() {
    // The host presents (swaps) the surface; nothing is left bound that it could trip over.
    m_frameOpen = false;
}

// Width and height are set even when this returns false; rgba is changed only on success. The size
// is that of the last beginFrame().
bool Gles2Renderer::readPixels(int& width, int& height, std::vector<uint8_t>& rgba) const {
    width = int(std::lround(m_viewport.frameSize.width));
    height = int(std::lround(m_viewport.frameSize.height));
    if (!m_ready || width <= 0 || height <= 0)
        return false;
    const size_t row = size_t(width) * 4;
    std::vector<uint8_t> bottomUp(row * size_t(height));
    // RGBA rows are a multiple of 4 bytes, so this alignment adds no padding and `row` is the true
    // distance between rows.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    if (glGetError() != GL_NO_ERROR)
        return false;
    rgba.resize(bottomUp.size());
    // GL hands over the bottom row first, so the rows are reversed: with a height of 3, output row
    // 0 comes from row 2.
    for (int y = 0; y < height; ++y)
        std::memcpy(&rgba[size_t(y) * row], &bottomUp[size_t(height - 1 - y) * row], row);
    return true;
}

}  // namespace engine
