#include "engine/backend/openal/ThreadContext.h"

#include <AL/alext.h>

namespace engine {

bool setThreadContext(const OpenAlLibrary& al, ALCcontext* context) {
    // Looked up each time (a device's clean-up and its feeder's start and end only): the table is the
    // caller's.
    const auto set = reinterpret_cast<PFNALCSETTHREADCONTEXTPROC>(
        al.isExtensionPresent(nullptr, "ALC_EXT_thread_local_context") == ALC_TRUE
            ? al.getProcAddress(nullptr, "alcSetThreadContext")
            : nullptr);
    return set != nullptr && set(context) == ALC_TRUE;
}

}  // namespace engine
