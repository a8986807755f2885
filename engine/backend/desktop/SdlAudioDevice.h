#pragma once

#include <SDL_mixer.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/services/AudioDevice.h"

namespace engine {

// Effects and music through SDL_mixer. Effects are decoded once per path and played on free mixer
// channels remembered by effect id; the background music streams. Paths are resource names resolved
// through FileUtils. A missing or broken sound logs one line per path and plays nothing.
// Without a sound card SDL's dummy audio driver is used, so the game runs the same (silently).
class SdlAudioDevice final : public AudioDevice {
public:
    SdlAudioDevice();
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    bool ok() const { return m_open; }
    // "pulseaudio", "alsa", "dummy", ...
    const std::string& driver() const { return m_driver; }

    void preloadEffect(const std::string& path) override;
    void unloadEffect(const std::string& path) override;
    void playEffect(unsigned id, const std::string& path, bool loop, float volume) override;
    void stopEffect(unsigned id) override;
    void pauseEffect(unsigned id) override;
    void resumeEffect(unsigned id) override;
    void setEffectsVolume(float volume) override;
    void playMusic(const std::string& path, bool loop, float volume) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    void setMusicVolume(float volume) override;

private:
    Mix_Chunk* chunk(const std::string& path);
    int channelOf(unsigned id);
    void logOnce(const std::string& path, const char* what);

    bool m_open = false;
    bool m_ownsAudioSubsystem = false;
    std::string m_driver;
    std::map<std::string, Mix_Chunk*> m_chunks;
    std::map<unsigned, int> m_channels;  // effect id -> mixer channel
    Mix_Music* m_music = nullptr;
    std::vector<uint8_t> m_musicBytes;
    std::set<std::string> m_logged;
    float m_effectsVolume = 1;
};

}  // namespace engine
