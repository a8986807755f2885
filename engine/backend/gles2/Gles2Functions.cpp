/*
 * Fills the table of GL entry points from a shared library once per process and keeps the outcome,
 * or just reports success where the functions are linked in.
 */
#include "engine/backend/gles2/Gles2Functions.h"

#ifdef ENGINE_LIBRARIES_ON_DEMAND
#include <mutex>

#include "engine/services/Log.h"
#include "engine/services/SharedLibrary.h"
#endif

namespace engine {

#ifdef ENGINE_LIBRARIES_ON_DEMAND
Gles2Functions gles2Functions;

bool loadGles2Functions(const char* fileName, Gles2Functions& into) {
    const SharedLibrary library = SharedLibrary::open(fileName, "gles2");
    // The first one missing ends the search: one log line names it.
#define ENGINE_GLES2_FIND(type, name) library.find(#name, into.name)&&
    // Each lookup expands with a trailing &&, so the final true completes the chain.
    return ENGINE_GLES2_FUNCTIONS(ENGINE_GLES2_FIND) true;
#undef ENGINE_GLES2_FIND
}

bool loadGles2Functions() {
    static bool loaded = false;
    static std::once_flag once;
    // Concurrent callers wait here until the first finishes, so loaded can be read without a lock;
    // a failure is kept, not retried.
    std::call_once(once, [] {
        loaded = loadGles2Functions(kGles2LibraryFile, gles2Functions);
        if (!loaded)
            log("gles2: without %s nothing can be drawn with OpenGL ES 2.0", kGles2LibraryFile);
    });
    return loaded;
}
#else
bool loadGles2Functions() {
    return true;
}
#endif

}  // namespace engine
