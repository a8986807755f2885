/*
 * Looks up OpenAL's per-thread context call on first use, keeps the result, and returns false when
 * the library does not offer it.
 */
#include "engine/backend/openal/ThreadContext.h"

#include <AL/alext.h>

namespace engine {

bool setThreadContext(ALCcontext* context) {
    static const auto set = reinterpret_cast<PFNALCSETTHREADCONTEXTPROC>(
        alcIsExtensionPresent(nullptr, "ALC_EXT_thread_local_context") == ALC_TRUE
            ? alcGetProcAddress(nullptr, "alcSetThreadContext")
            : nullptr);
    return set != nullptr && set(context) == ALC_TRUE;
}

}  // namespace engine
