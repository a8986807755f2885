#pragma once

#include <EGL/egl.h>

// Every EGL function the offscreen context calls: from libEGL.so.1, opened when the first offscreen
// context is made, where libraries are opened on demand (ENGINE_LIBRARIES_ON_DEMAND); each eglName below
// then stands for its entry in the table. Elsewhere the linked functions. As Gles2Functions.h.
#define ENGINE_EGL_FUNCTIONS(X)                                \
    X(PFNEGLBINDAPIPROC, eglBindAPI)                           \
    X(PFNEGLCHOOSECONFIGPROC, eglChooseConfig)                 \
    X(PFNEGLCREATECONTEXTPROC, eglCreateContext)               \
    X(PFNEGLCREATEPBUFFERSURFACEPROC, eglCreatePbufferSurface) \
    X(PFNEGLDESTROYCONTEXTPROC, eglDestroyContext)             \
    X(PFNEGLDESTROYSURFACEPROC, eglDestroySurface)             \
    X(PFNEGLGETCURRENTCONTEXTPROC, eglGetCurrentContext)       \
    X(PFNEGLGETCURRENTDISPLAYPROC, eglGetCurrentDisplay)       \
    X(PFNEGLGETDISPLAYPROC, eglGetDisplay)                     \
    X(PFNEGLGETERRORPROC, eglGetError)                         \
    X(PFNEGLGETPROCADDRESSPROC, eglGetProcAddress)             \
    X(PFNEGLINITIALIZEPROC, eglInitialize)                     \
    X(PFNEGLMAKECURRENTPROC, eglMakeCurrent)                   \
    X(PFNEGLQUERYSTRINGPROC, eglQueryString)

namespace engine {

inline constexpr const char* kEglLibraryFile = "libEGL.so.1";

// True when the functions can be called; the first call opens the library (once, thread-safe), and a
// failure is one log line and false from then on. Always true where they are linked.
bool loadEglFunctions();

#ifdef ENGINE_LIBRARIES_ON_DEMAND
struct EglFunctions {
#define ENGINE_EGL_POINTER(type, name) type name = nullptr;
    ENGINE_EGL_FUNCTIONS(ENGINE_EGL_POINTER)
#undef ENGINE_EGL_POINTER
};

// Fills `into` from the library `fileName`; false (a log line says why) when it cannot be opened or
// lacks one of the functions.
bool loadEglFunctions(const char* fileName, EglFunctions& into);

// Filled by loadEglFunctions().
extern EglFunctions eglFunctions;
#endif

}  // namespace engine

#ifdef ENGINE_LIBRARIES_ON_DEMAND
#define eglBindAPI(...) engine::eglFunctions.eglBindAPI(__VA_ARGS__)
#define eglChooseConfig(...) engine::eglFunctions.eglChooseConfig(__VA_ARGS__)
#define eglCreateContext(...) engine::eglFunctions.eglCreateContext(__VA_ARGS__)
#define eglCreatePbufferSurface(...) engine::eglFunctions.eglCreatePbufferSurface(__VA_ARGS__)
#define eglDestroyContext(...) engine::eglFunctions.eglDestroyContext(__VA_ARGS__)
#define eglDestroySurface(...) engine::eglFunctions.eglDestroySurface(__VA_ARGS__)
#define eglGetCurrentContext(...) engine::eglFunctions.eglGetCurrentContext(__VA_ARGS__)
#define eglGetCurrentDisplay(...) engine::eglFunctions.eglGetCurrentDisplay(__VA_ARGS__)
#define eglGetDisplay(...) engine::eglFunctions.eglGetDisplay(__VA_ARGS__)
#define eglGetError(...) engine::eglFunctions.eglGetError(__VA_ARGS__)
#define eglGetProcAddress(...) engine::eglFunctions.eglGetProcAddress(__VA_ARGS__)
#define eglInitialize(...) engine::eglFunctions.eglInitialize(__VA_ARGS__)
#define eglMakeCurrent(...) engine::eglFunctions.eglMakeCurrent(__VA_ARGS__)
#define eglQueryString(...) engine::eglFunctions.eglQueryString(__VA_ARGS__)
#endif
