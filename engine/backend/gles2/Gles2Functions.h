#pragma once

#include <GLES2/gl2.h>

// Every OpenGL ES 2.0 function the ES 2.0 backend calls. Where libraries are opened on demand
// (ENGINE_LIBRARIES_ON_DEMAND: a desktop program, which draws with SDL's renderer unless asked for this
// one) they come from libGLESv2.so.2, opened when the renderer or an offscreen context is first made,
// and each glName below stands for its entry in the table, so the backend's code calls GL as written.
// Elsewhere (the phone's library, the browser's WebGL) they are the linked functions.
#define ENGINE_GLES2_FUNCTIONS(X)                                  \
    X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                     \
    X(PFNGLATTACHSHADERPROC, glAttachShader)                       \
    X(PFNGLBINDATTRIBLOCATIONPROC, glBindAttribLocation)           \
    X(PFNGLBINDBUFFERPROC, glBindBuffer)                           \
    X(PFNGLBINDTEXTUREPROC, glBindTexture)                         \
    X(PFNGLBLENDFUNCSEPARATEPROC, glBlendFuncSeparate)             \
    X(PFNGLBUFFERDATAPROC, glBufferData)                           \
    X(PFNGLCLEARPROC, glClear)                                     \
    X(PFNGLCLEARCOLORPROC, glClearColor)                           \
    X(PFNGLCOLORMASKPROC, glColorMask)                             \
    X(PFNGLCOMPILESHADERPROC, glCompileShader)                     \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                     \
    X(PFNGLCREATESHADERPROC, glCreateShader)                       \
    X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                     \
    X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                     \
    X(PFNGLDELETESHADERPROC, glDeleteShader)                       \
    X(PFNGLDELETETEXTURESPROC, glDeleteTextures)                   \
    X(PFNGLDISABLEPROC, glDisable)                                 \
    X(PFNGLDRAWELEMENTSPROC, glDrawElements)                       \
    X(PFNGLENABLEPROC, glEnable)                                   \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray) \
    X(PFNGLFINISHPROC, glFinish)                                   \
    X(PFNGLGENBUFFERSPROC, glGenBuffers)                           \
    X(PFNGLGENTEXTURESPROC, glGenTextures)                         \
    X(PFNGLGETERRORPROC, glGetError)                               \
    X(PFNGLGETINTEGERVPROC, glGetIntegerv)                         \
    X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)             \
    X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                       \
    X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)               \
    X(PFNGLGETSHADERIVPROC, glGetShaderiv)                         \
    X(PFNGLGETSTRINGPROC, glGetString)                             \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)           \
    X(PFNGLISBUFFERPROC, glIsBuffer)                               \
    X(PFNGLISPROGRAMPROC, glIsProgram)                             \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram)                         \
    X(PFNGLPIXELSTOREIPROC, glPixelStorei)                         \
    X(PFNGLREADPIXELSPROC, glReadPixels)                           \
    X(PFNGLSHADERSOURCEPROC, glShaderSource)                       \
    X(PFNGLTEXIMAGE2DPROC, glTexImage2D)                           \
    X(PFNGLTEXPARAMETERIPROC, glTexParameteri)                     \
    X(PFNGLTEXSUBIMAGE2DPROC, glTexSubImage2D)                     \
    X(PFNGLUNIFORM1IPROC, glUniform1i)                             \
    X(PFNGLUNIFORM4FPROC, glUniform4f)                             \
    X(PFNGLUSEPROGRAMPROC, glUseProgram)                           \
    X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)         \
    X(PFNGLVIEWPORTPROC, glViewport)

namespace engine {

// The library the functions come from where they are opened on demand.
inline constexpr const char* kGles2LibraryFile = "libGLESv2.so.2";

// True when the functions can be called. The first call opens the library and looks them up (once,
// thread-safe); false from then on, with one log line naming the library or the missing function,
// when that fails. Every thread calls it before its first GL call; where the functions are linked it
// is always true.
bool loadGles2Functions();

#ifdef ENGINE_LIBRARIES_ON_DEMAND
struct Gles2Functions {
#define ENGINE_GLES2_POINTER(type, name) type name = nullptr;
    ENGINE_GLES2_FUNCTIONS(ENGINE_GLES2_POINTER)
#undef ENGINE_GLES2_POINTER
};

// Fills `into` from the library `fileName`; false (a log line says why) when it cannot be opened or
// lacks one of the functions.
bool loadGles2Functions(const char* fileName, Gles2Functions& into);

// Filled by loadGles2Functions().
extern Gles2Functions gles2Functions;
#endif

}  // namespace engine

#ifdef ENGINE_LIBRARIES_ON_DEMAND
#define glActiveTexture(...) engine::gles2Functions.glActiveTexture(__VA_ARGS__)
#define glAttachShader(...) engine::gles2Functions.glAttachShader(__VA_ARGS__)
#define glBindAttribLocation(...) engine::gles2Functions.glBindAttribLocation(__VA_ARGS__)
#define glBindBuffer(...) engine::gles2Functions.glBindBuffer(__VA_ARGS__)
#define glBindTexture(...) engine::gles2Functions.glBindTexture(__VA_ARGS__)
#define glBlendFuncSeparate(...) engine::gles2Functions.glBlendFuncSeparate(__VA_ARGS__)
#define glBufferData(...) engine::gles2Functions.glBufferData(__VA_ARGS__)
#define glClear(...) engine::gles2Functions.glClear(__VA_ARGS__)
#define glClearColor(...) engine::gles2Functions.glClearColor(__VA_ARGS__)
#define glColorMask(...) engine::gles2Functions.glColorMask(__VA_ARGS__)
#define glCompileShader(...) engine::gles2Functions.glCompileShader(__VA_ARGS__)
#define glCreateProgram(...) engine::gles2Functions.glCreateProgram(__VA_ARGS__)
#define glCreateShader(...) engine::gles2Functions.glCreateShader(__VA_ARGS__)
#define glDeleteBuffers(...) engine::gles2Functions.glDeleteBuffers(__VA_ARGS__)
#define glDeleteProgram(...) engine::gles2Functions.glDeleteProgram(__VA_ARGS__)
#define glDeleteShader(...) engine::gles2Functions.glDeleteShader(__VA_ARGS__)
#define glDeleteTextures(...) engine::gles2Functions.glDeleteTextures(__VA_ARGS__)
#define glDisable(...) engine::gles2Functions.glDisable(__VA_ARGS__)
#define glDrawElements(...) engine::gles2Functions.glDrawElements(__VA_ARGS__)
#define glEnable(...) engine::gles2Functions.glEnable(__VA_ARGS__)
#define glEnableVertexAttribArray(...) engine::gles2Functions.glEnableVertexAttribArray(__VA_ARGS__)
#define glFinish(...) engine::gles2Functions.glFinish(__VA_ARGS__)
#define glGenBuffers(...) engine::gles2Functions.glGenBuffers(__VA_ARGS__)
#define glGenTextures(...) engine::gles2Functions.glGenTextures(__VA_ARGS__)
#define glGetError(...) engine::gles2Functions.glGetError(__VA_ARGS__)
#define glGetIntegerv(...) engine::gles2Functions.glGetIntegerv(__VA_ARGS__)
#define glGetProgramInfoLog(...) engine::gles2Functions.glGetProgramInfoLog(__VA_ARGS__)
#define glGetProgramiv(...) engine::gles2Functions.glGetProgramiv(__VA_ARGS__)
#define glGetShaderInfoLog(...) engine::gles2Functions.glGetShaderInfoLog(__VA_ARGS__)
#define glGetShaderiv(...) engine::gles2Functions.glGetShaderiv(__VA_ARGS__)
#define glGetString(...) engine::gles2Functions.glGetString(__VA_ARGS__)
#define glGetUniformLocation(...) engine::gles2Functions.glGetUniformLocation(__VA_ARGS__)
#define glIsBuffer(...) engine::gles2Functions.glIsBuffer(__VA_ARGS__)
#define glIsProgram(...) engine::gles2Functions.glIsProgram(__VA_ARGS__)
#define glLinkProgram(...) engine::gles2Functions.glLinkProgram(__VA_ARGS__)
#define glPixelStorei(...) engine::gles2Functions.glPixelStorei(__VA_ARGS__)
#define glReadPixels(...) engine::gles2Functions.glReadPixels(__VA_ARGS__)
#define glShaderSource(...) engine::gles2Functions.glShaderSource(__VA_ARGS__)
#define glTexImage2D(...) engine::gles2Functions.glTexImage2D(__VA_ARGS__)
#define glTexParameteri(...) engine::gles2Functions.glTexParameteri(__VA_ARGS__)
#define glTexSubImage2D(...) engine::gles2Functions.glTexSubImage2D(__VA_ARGS__)
#define glUniform1i(...) engine::gles2Functions.glUniform1i(__VA_ARGS__)
#define glUniform4f(...) engine::gles2Functions.glUniform4f(__VA_ARGS__)
#define glUseProgram(...) engine::gles2Functions.glUseProgram(__VA_ARGS__)
#define glVertexAttribPointer(...) engine::gles2Functions.glVertexAttribPointer(__VA_ARGS__)
#define glViewport(...) engine::gles2Functions.glViewport(__VA_ARGS__)
#endif
