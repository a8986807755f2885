/*
 * Provides the Ogg Vorbis decoding functions as one table, looked up by name or taken from the
 * linked library, and set up once for the whole process.
 */
#include "engine/backend/openal/VorbisFileLibrary.h"

#include <mutex>

#include "engine/services/Log.h"
#include "engine/services/SharedLibrary.h"

namespace engine {

std::optional<VorbisFileLibrary> loadVorbisFileLibrary(const char* fileName) {
    const SharedLibrary library = SharedLibrary::open(fileName, "audio");
    VorbisFileLibrary vorbis{};
    // One missing name fails the whole load, so a returned table has every member set.
    const bool found =
        library.find("ov_open_callbacks", vorbis.openCallbacks) && library.find("ov_info", vorbis.info) &&
        library.find("ov_read", vorbis.read) && library.find("ov_pcm_seek", vorbis.pcmSeek) &&
        library.find("ov_pcm_total", vorbis.pcmTotal) && library.find("ov_clear", vorbis.clear);
    if (!found)
        return std::nullopt;
    return vorbis;
}

const VorbisFileLibrary* vorbisFileLibrary() {
    static std::optional<VorbisFileLibrary> vorbis;
    static std::once_flag opened;
    std::call_once(opened, [] {
#ifdef ENGINE_LIBRARIES_ON_DEMAND
        // libvorbisfile by its soname, as every Linux ships it.
        vorbis = loadVorbisFileLibrary("libvorbisfile.so.3");
        if (!vorbis)
            log("audio: no Ogg Vorbis decoder; every sound fails to decode");
#else
        // Filled by position: the order must stay that of the members in VorbisFileLibrary.
        vorbis = VorbisFileLibrary{ov_open_callbacks, ov_info, ov_read, ov_pcm_seek, ov_pcm_total, ov_clear};
#endif
    });
    // Points into the static optional, which is not written again after call_once.
    return vorbis ? &*vorbis : nullptr;
}

}  // namespace engine
