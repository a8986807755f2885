/*
 * Fills the table of EGL entry points from a shared library where libraries are opened on demand,
 * once per process through the loadEglFunctions without parameters; in a linked build that
 * function just reports success.
 */
#include "engine/backend/gles2/offscreen/EglFunctions.h"

#ifdef ENGINE_LIBRARIES_ON_DEMAND
#include <mutex>

#include "engine/services/Log.h"
#include "engine/services/SharedLibrary.h"
#endif

namespace engine {

#ifdef ENGINE_LIBRARIES_ON_DEMAND
EglFunctions eglFunctions;

bool loadEglFunctions(const char* fileName, EglFunctions& into) {
    const SharedLibrary library = SharedLibrary::open(fileName, "egl");
    // The first one missing ends the search: one log line names it.
#define ENGINE_EGL_FIND(type, name) library.find(#name, into.name)&&
    // Each entry expands to a find call followed by &&, and the closing true completes the chain.
    return ENGINE_EGL_FUNCTIONS(ENGINE_EGL_FIND) true;
#undef ENGINE_EGL_FIND
}

bool loadEglFunctions() {
    static bool loaded = false;
    static std::once_flag once;
    std::call_once(once, [] {
        loaded = loadEglFunctions(kEglLibraryFile, eglFunctions);
        if (!loaded)
            log("egl: without %s no offscreen OpenGL ES 2.0 context can be made", kEglLibraryFile);
    });
    return loaded;
}
#else
bool loadEglFunctions() {
    return true;
}
#endif

}  // namespace engine
