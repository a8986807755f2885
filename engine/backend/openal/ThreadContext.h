#pragma once

#include <AL/alc.h>

#include "engine/backend/openal/OpenAlLibrary.h"

namespace engine {

// Makes `context` the calling thread's own OpenAL context (ALC_EXT_thread_local_context), ahead of the
// process-wide current one; nullptr goes back to the process-wide one. So a device's threads and its
// clean-up keep to its own context while another device's is current. False when the library lacks
// the extension (then the process-wide context is used, as with one device at a time).
bool setThreadContext(const OpenAlLibrary& al, ALCcontext* context);

}  // namespace engine
