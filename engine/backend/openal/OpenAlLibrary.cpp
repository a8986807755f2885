/*
 * Fills one table of OpenAL entry points, either by looking the names up in a library opened at
 * run time or by taking the functions linked into the program. The build flag picks the way, and
 * the shared accessor does the work once per process and gives every caller the same table. The
 * loader keeps no state of its own and builds a new table on each call.
 */
#include "engine/backend/openal/OpenAlLibrary.h"

#include <mutex>

#include "engine/services/SharedLibrary.h"

namespace engine {

std::optional<OpenAlLibrary> loadOpenAlLibrary(const char* fileName) {
    const SharedLibrary library = SharedLibrary::open(fileName, "audio");
    OpenAlLibrary al{};
    // The chain stops at the first name that is not found, leaving the later members null. That is
    // why a partly filled table is dropped below instead of being returned: callers can use any
    // member without testing it.
    const bool found =
        library.find("alcOpenDevice", al.openDevice) && library.find("alcCloseDevice", al.closeDevice) &&
        library.find("alcCreateContext", al.createContext) &&
        library.find("alcDestroyContext", al.destroyContext) &&
        library.find("alcMakeContextCurrent", al.makeContextCurrent) &&
        library.find("alcGetCurrentContext", al.getCurrentContext) &&
        library.find("alcGetString", al.getString) &&
        library.find("alcIsExtensionPresent", al.isExtensionPresent) &&
        library.find("alcGetProcAddress", al.getProcAddress) && library.find("alGetError", al.getError) &&
        library.find("alGenBuffers", al.genBuffers) && library.find("alDeleteBuffers", al.deleteBuffers) &&
        library.find("alBufferData", al.bufferData) && library.find("alGenSources", al.genSources) &&
        library.find("alDeleteSources", al.deleteSources) && library.find("alSourcei", al.sourcei) &&
        library.find("alSourcef", al.sourcef) && library.find("alGetSourcei", al.getSourcei) &&
        library.find("alSourcePlay", al.sourcePlay) && library.find("alSourcePause", al.sourcePause) &&
        library.find("alSourceStop", al.sourceStop) &&
        library.find("alSourceQueueBuffers", al.sourceQueueBuffers) &&
        library.find("alSourceUnqueueBuffers", al.sourceUnqueueBuffers);
    if (!found)
        return std::nullopt;
    return al;
}

const OpenAlLibrary* openAlLibrary() {
    static std::optional<OpenAlLibrary> al;
    static std::once_flag opened;
    std::call_once(opened, [] {
#ifdef ENGINE_LIBRARIES_ON_DEMAND
        // OpenAL Soft by its soname, as every Linux ships it.
        al = loadOpenAlLibrary("libopenal.so.1");
#else
        // The values are matched to members by position, so this order must follow the declaration
        // order in OpenAlLibrary. Several neighbours share a signature (play, pause and stop, for
        // example), so swapping them would still compile and call the wrong function.
        al = OpenAlLibrary{alcOpenDevice,      alcCloseDevice,       alcCreateContext,
                           alcDestroyContext,  alcMakeContextCurrent, alcGetCurrentContext,
                           alcGetString,       alcIsExtensionPresent, alcGetProcAddress,
                           alGetError,         alGenBuffers,          alDeleteBuffers,
                           alBufferData,       alGenSources,          alDeleteSources,
                           alSourcei,          alSourcef,             alGetSourcei,
                           alSourcePlay,       alSourcePause,         alSourceStop,
                           alSourceQueueBuffers, alSourceUnqueueBuffers};
#endif
    });
    // A failed load is remembered too: call_once does not run again, so later calls keep returning
    // nullptr.
    return al ? &*al : nullptr;
}

}  // namespace engine
