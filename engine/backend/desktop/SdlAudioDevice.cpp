#include "engine/backend/desktop/SdlAudioDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/backend/desktop/SdlDiagnostics.h"
#include "engine/services/FileUtils.h"
#include "engine/services/Log.h"

namespace engine {
namespace {

int mixVolume(float v) {
    return std::clamp(static_cast<int>(std::lround(v * MIX_MAX_VOLUME)), 0, MIX_MAX_VOLUME);
}

bool openAudio() {
    return Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) == 0;
}

// Opens the audio on the system's sound, else on SDL's dummy driver; false (and the reason in *error)
// if neither works, with the audio subsystem shut again.
bool openOnAnyDriver(std::string* error) {
    bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (started && openAudio())
        return true;
    // No sound card (a server, CI, a container): the dummy driver keeps timing and ids the same.
    if (started)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // Override, because a driver named in the SDL_AUDIODRIVER environment variable beats a plain hint
    // and would be tried again.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    const bool opened = started && openAudio();
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);  // the override was for this attempt only
    if (!opened) {
        *error = SDL_GetError();
        if (started)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    return opened;
}

}  // namespace

SdlAudioDevice::SdlAudioDevice() {
    routeSdlLogToEngineLog();
    std::string error;
    bool opened = false;
    {
        // Probing the sound systems makes their libraries complain on stderr (ALSA without a card, ...).
        StderrToEngineLog quiet("audio library: ");
        opened = openOnAnyDriver(&error);
    }
    if (!opened) {
        log("audio: no audio device (%s); sounds are off", error.c_str());
        return;
    }
    m_ownsAudioSubsystem = true;
    m_open = true;
    Mix_Init(MIX_INIT_OGG);
    Mix_AllocateChannels(32);
    const char* driver = SDL_GetCurrentAudioDriver();
    m_driver = driver ? driver : "";
    log("audio: SDL_mixer on the \"%s\" driver", m_driver.c_str());
}

SdlAudioDevice::~SdlAudioDevice() {
    if (m_open) {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        if (m_music)
            Mix_FreeMusic(m_music);
        for (auto& [path, c] : m_chunks) {
            if (c)
                Mix_FreeChunk(c);
        }
        Mix_CloseAudio();
        Mix_Quit();
    }
    if (m_ownsAudioSubsystem)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::logOnce(const std::string& path, const char* what) {
    if (m_logged.insert(path).second)
        log("audio: %s %s: %s", what, path.c_str(), Mix_GetError());
}

Mix_Chunk* SdlAudioDevice::chunk(const std::string& path) {
    auto it = m_chunks.find(path);
    if (it != m_chunks.end())
        return it->second;
    // Read through the asset source (the pack may be an archive); the chunk decodes it all at once.
    auto bytes = FileUtils::shared().readFile(path);
    Mix_Chunk* c = bytes
                       ? Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1)
                       : nullptr;
    if (!c)
        logOnce(path, bytes ? "cannot decode sound" : "missing sound");
    m_chunks[path] = c;  // a failure is remembered: no retry and no log every time it plays
    return c;
}

int SdlAudioDevice::channelOf(unsigned id) {
    auto it = m_channels.find(id);
    if (it == m_channels.end())
        return -1;
    // The channel may since have finished and been reused for another effect.
    if (!Mix_Playing(it->second) && !Mix_Paused(it->second)) {
        m_channels.erase(it);
        return -1;
    }
    return it->second;
}

void SdlAudioDevice::preloadEffect(const std::string& path) {
    if (m_open)
        chunk(path);
}

void SdlAudioDevice::unloadEffect(const std::string& path) {
    if (!m_open)
        return;
    auto it = m_chunks.find(path);
    if (it == m_chunks.end())
        return;
    if (it->second) {
        // Stop channels still playing it before freeing the samples.
        for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch) {
            if (Mix_GetChunk(ch) == it->second && (Mix_Playing(ch) || Mix_Paused(ch)))
                Mix_HaltChannel(ch);
        }
        Mix_FreeChunk(it->second);
    }
    m_chunks.erase(it);
}

void SdlAudioDevice::playEffect(unsigned id, const std::string& path, bool loop, float volume) {
    if (!m_open)
        return;
    Mix_Chunk* c = chunk(path);
    if (!c)
        return;
    int channel = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    if (channel < 0) {
        // Every channel busy: add a few more rather than drop the sound.
        Mix_AllocateChannels(Mix_AllocateChannels(-1) + 8);
        channel = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    }
    if (channel < 0)
        return;
    Mix_Volume(channel, mixVolume(volume));
    // Forget ids whose channel was taken over.
    for (auto it = m_channels.begin(); it != m_channels.end();) {
        it = it->second == channel ? m_channels.erase(it) : std::next(it);
    }
    m_channels[id] = channel;
}

void SdlAudioDevice::stopEffect(unsigned id) {
    if (!m_open)
        return;
    int ch = channelOf(id);
    if (ch >= 0)
        Mix_HaltChannel(ch);
    m_channels.erase(id);
}

void SdlAudioDevice::pauseEffect(unsigned id) {
    if (!m_open)
        return;
    int ch = channelOf(id);
    if (ch >= 0)
        Mix_Pause(ch);
}

void SdlAudioDevice::resumeEffect(unsigned id) {
    if (!m_open)
        return;
    int ch = channelOf(id);
    if (ch >= 0)
        Mix_Resume(ch);
}

void SdlAudioDevice::setEffectsVolume(float volume) {
    m_effectsVolume = volume;
    if (m_open)
        Mix_Volume(-1, mixVolume(volume));
}

void SdlAudioDevice::playMusic(const std::string& path, bool loop, float volume) {
    if (!m_open)
        return;
    Mix_HaltMusic();
    if (m_music)
        Mix_FreeMusic(m_music);
    m_music = nullptr;
    // The music streams from memory while it plays: its bytes live as long as it does.
    auto bytes = FileUtils::shared().readFile(path);
    m_musicBytes = bytes ? std::move(*bytes) : std::vector<uint8_t>();
    m_music = bytes ? Mix_LoadMUS_RW(
                          SDL_RWFromConstMem(m_musicBytes.data(), static_cast<int>(m_musicBytes.size())), 1)
                    : nullptr;
    if (!m_music) {
        logOnce(path, bytes ? "cannot decode music" : "missing music");
        return;
    }
    Mix_VolumeMusic(mixVolume(volume));
    Mix_PlayMusic(m_music, loop ? -1 : 1);
}

void SdlAudioDevice::stopMusic() {
    if (m_open)
        Mix_HaltMusic();
}

void SdlAudioDevice::pauseMusic() {
    if (m_open)
        Mix_PauseMusic();
}

void SdlAudioDevice::resumeMusic() {
    if (m_open)
        Mix_ResumeMusic();
}

void SdlAudioDevice::setMusicVolume(float volume) {
    if (m_open)
        Mix_VolumeMusic(mixVolume(volume));
}

}  // namespace engine
