#include "engine/backend/openal/ThreadContext.h"

// The browser's OpenAL has one context for the page and is called from the main thread only (the
// music is fed from the frame loop), so there is no thread context to set.
namespace engine {

bool setThreadContext(const OpenAlLibrary&, ALCcontext*) {
    return false;
}

}  // namespace engine
