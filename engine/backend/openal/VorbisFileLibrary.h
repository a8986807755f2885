#pragma once

#include <vorbis/vorbisfile.h>

#include <optional>

namespace engine {

// The libvorbisfile functions the Ogg decoder calls. Where it is opened on demand
// (ENGINE_LIBRARIES_ON_DEMAND, set by the build: a desktop program, which decodes its first sound only
// after its first frame), the first call opens it and looks the functions up; elsewhere (the phone's
// library) they are the linked functions.
struct VorbisFileLibrary {
    decltype(&ov_open_callbacks) openCallbacks;
    decltype(&ov_info) info;
    decltype(&ov_read) read;
    decltype(&ov_pcm_seek) pcmSeek;
    decltype(&ov_pcm_total) pcmTotal;
    decltype(&ov_clear) clear;
};

// libvorbisfile, opened once (thread-safe); nullptr when it cannot be opened or lacks a function (log
// lines say which and that no sound can be decoded), so every sound fails to decode instead.
const VorbisFileLibrary* vorbisFileLibrary();

// The functions of the libvorbisfile library `fileName` (e.g. "libvorbisfile.so.3"); nothing, with one
// log line saying why, when it cannot be opened or lacks one of them.
std::optional<VorbisFileLibrary> loadVorbisFileLibrary(const char* fileName);

}  // namespace engine
