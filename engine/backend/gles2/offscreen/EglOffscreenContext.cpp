/*
 * Builds an ES 2.0 context with a pbuffer and makes it current. create loads the function tables,
 * opens one display for the process, chooses a config and makes both context and surface from it.
 * A step that fails returns null with its reason, and the destructor of the half-built object
 * destroys what was already made.
 */
#include "engine/backend/gles2/offscreen/EglOffscreenContext.h"

#include <EGL/eglext.h>

#include <cstdio>
#include <cstring>

#include "engine/backend/gles2/Gles2Functions.h"
#include "engine/backend/gles2/offscreen/EglFunctions.h"

namespace engine {
namespace {

// Mesa's surfaceless platform needs no display server; elsewhere the default display.
EGLDisplay openDisplay() {
    // Asked without a display, EGL lists its client extensions, or gives null where it does not
    // support that query.
    const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (extensions && std::strstr(extensions, "EGL_MESA_platform_surfaceless")) {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay) {
            EGLDisplay display =
                getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr))
                return display;
        }
    }
    // Reached when the extension is absent, its entry point is not found or its display does not
    // initialise.
    EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr))
        return display;
    return EGL_NO_DISPLAY;
}

std::string eglFailure(const char* what) {
    char code[16];
    // eglGetError reports the latest EGL call on this thread and resets the code, so this must run
    // straight after the failing call. A failed allocation, for instance, ends the text with "(EGL
    // error 0x3003)".
    std::snprintf(code, sizeof code, "0x%04x", unsigned(eglGetError()));
    return std::string(what) + " (EGL error " + code + ")";
}

}  // namespace

std::unique_ptr<EglOffscreenContext> EglOffscreenContext::create(int width, int height, std::string* error) {
    auto fail = [error](std::string why) -> std::unique_ptr<EglOffscreenContext> {
        if (error)
            *error = std::move(why);
        return nullptr;
    };
    if (width <= 0 || height <= 0)
        return fail("an offscreen surface needs a positive size");
    // Where they are opened on demand, the libraries are opened here; without them, no context.
    if (!loadEglFunctions())
        return fail(std::string("cannot load EGL (") + kEglLibraryFile + ")");
    if (!loadGles2Functions())
        return fail(std::string("cannot load OpenGL ES 2.0 (") + kGles2LibraryFile + ")");
    // The display stays initialised for the process: other contexts may share it.
    static EGLDisplay display = openDisplay();
    // The static keeps a failed opening too; later calls do not try again.
    if (display == EGL_NO_DISPLAY)
        return fail(eglFailure("no EGL display"));
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_ES2_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_ALPHA_SIZE,
                                       8,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // Finding no match still counts as success in EGL, with a count of 0, so both are tested. The
    // colour sizes asked for are minimums.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1)
        return fail(eglFailure("no RGBA8 ES 2.0 pbuffer configuration"));
    // The bound API is per-thread state that decides what kind of context eglCreateContext makes,
    // so it comes first.
    if (!eglBindAPI(EGL_OPENGL_ES_API))
        return fail(eglFailure("no OpenGL ES API"));
    // The constructor is private, which rules out make_unique. With m_display set at once, an
    // early return below lets the destructor clean up; the failure text is built before that,
    // while the error code is still the failing call's.
    std::unique_ptr<EglOffscreenContext> made(new EglOffscreenContext);
    made->m_display = display;
    made->m_width = width;
    made->m_height = height;
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    made->m_context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (made->m_context == EGL_NO_CONTEXT)
        return fail(eglFailure("cannot create an ES 2.0 context"));
    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    made->m_surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    if (made->m_surface == EGL_NO_SURFACE)
        return fail(eglFailure("cannot create a pbuffer"));
    if (!made->makeCurrent())
        return fail(eglFailure("cannot make the context current"));
    return made;
}

EglOffscreenContext::~EglOffscreenContext() {
    if (m_display == EGL_NO_DISPLAY)
        return;
    // EGL puts off destroying a context or surface that is still current, so it is unbound first.
    // The display is not terminated, because the static in create goes on using it.
    if (eglGetCurrentContext() == m_context)
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (m_surface != EGL_NO_SURFACE)
        eglDestroySurface(m_display, m_surface);
    if (m_context != EGL_NO_CONTEXT)
        eglDestroyContext(m_display, m_context);
}

bool EglOffscreenContext::makeCurrent() {
    // The one pbuffer is both draw and read surface, so reading pixels back sees what was drawn.
    return eglMakeCurrent(m_display, m_surface, m_surface, m_context) == EGL_TRUE;
}

void EglOffscreenContext::swapBuffers() {
    // Swapping a pbuffer does nothing at all: the frame is finished instead, as a window's swap would
    // wait for it, so frames never pile up unrendered.
    glFinish();
}

void EglOffscreenContext::releaseCurrent() {
    // Without EGL no context can have been made.
    if (!loadEglFunctions())
        return;
    // With no current context there is no current display either, and nothing to release. Whatever
    // context the thread has is let go, not just one made by this class.
    EGLDisplay display = eglGetCurrentDisplay();
    if (display != EGL_NO_DISPLAY)
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

}  // namespace engine
