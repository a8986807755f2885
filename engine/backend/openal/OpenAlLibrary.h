#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <optional>

namespace engine {

// The OpenAL functions the audio device and its music call. Where OpenAL is opened on demand
// (ENGINE_LIBRARIES_ON_DEMAND, set by the build: a desktop program, whose window would otherwise wait
// for OpenAL Soft and the sound servers' libraries it pulls in), the first call opens it and looks the
// functions up; elsewhere (the phone's library, the browser) they are the linked functions.
struct OpenAlLibrary {
    decltype(&alcOpenDevice) openDevice;
    decltype(&alcCloseDevice) closeDevice;
    decltype(&alcCreateContext) createContext;
    decltype(&alcDestroyContext) destroyContext;
    decltype(&alcMakeContextCurrent) makeContextCurrent;
    decltype(&alcGetCurrentContext) getCurrentContext;
    decltype(&alcGetString) getString;
    decltype(&alcIsExtensionPresent) isExtensionPresent;
    decltype(&alcGetProcAddress) getProcAddress;
    decltype(&alGetError) getError;
    decltype(&alGenBuffers) genBuffers;
    decltype(&alDeleteBuffers) deleteBuffers;
    decltype(&alBufferData) bufferData;
    decltype(&alGenSources) genSources;
    decltype(&alDeleteSources) deleteSources;
    decltype(&alSourcei) sourcei;
    decltype(&alSourcef) sourcef;
    decltype(&alGetSourcei) getSourcei;
    decltype(&alSourcePlay) sourcePlay;
    decltype(&alSourcePause) sourcePause;
    decltype(&alSourceStop) sourceStop;
    decltype(&alSourceQueueBuffers) sourceQueueBuffers;
    decltype(&alSourceUnqueueBuffers) sourceUnqueueBuffers;
};

// OpenAL, opened once (thread-safe); nullptr when it cannot be opened or lacks a function (a log line
// says which), so every device made on it is silent.
const OpenAlLibrary* openAlLibrary();

// The functions of the OpenAL library `fileName` (e.g. "libopenal.so.1"); nothing, with one log line
// saying why, when it cannot be opened or lacks one of them.
std::optional<OpenAlLibrary> loadOpenAlLibrary(const char* fileName);

}  // namespace engine
