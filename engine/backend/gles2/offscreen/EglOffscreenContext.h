#pragma once

#include <EGL/egl.h>

#include <memory>
#include <string>

namespace engine {

// An OpenGL ES 2.0 context on an offscreen EGL pbuffer, made current on the calling thread: how the
// ES 2.0 renderer draws without a window (screenshots, tests, benchmarks). Mesa provides one on any
// machine through its surfaceless platform and software driver.
class EglOffscreenContext {
public:
    // nullptr, and the reason in *error, when no EGL display or ES 2.0 context can be had.
    static std::unique_ptr<EglOffscreenContext> create(int width, int height, std::string* error);
    ~EglOffscreenContext();
    EglOffscreenContext(const EglOffscreenContext&) = delete;
    EglOffscreenContext& operator=(const EglOffscreenContext&) = delete;

    bool makeCurrent();
    // Ends a frame as a window's swap does: the GPU finishes it (a pbuffer keeps its pixels).
    void swapBuffers();
    // Leaves the calling thread with no current context.
    static void releaseCurrent();
    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    EglOffscreenContext() = default;

    EGLDisplay m_display = EGL_NO_DISPLAY;
    EGLContext m_context = EGL_NO_CONTEXT;
    EGLSurface m_surface = EGL_NO_SURFACE;
    int m_width = 0;
    int m_height = 0;
};

}  // namespace engine
