#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/services/AudioDevice.h"

namespace engine {

// Effects (each play gets an id) and one background music, with a volume each (0..1). Keeps the
// state itself and drives an AudioDevice: a RecordingAudioDevice unless the backend installs another.
// Game thread only.
class AudioEngine {
public:
    static AudioEngine& shared();

    AudioEngine();
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // Installs `device` (nullptr: a fresh recorder). Music playing on the old device does not move over.
    void setDevice(std::unique_ptr<AudioDevice> device);
    AudioDevice& device() { return *m_device; }
    // The recorder when it is the installed device, else nullptr.
    RecordingAudioDevice* recordingDevice();

    // Returns the new effect's id (never 0); an empty path plays nothing and returns 0.
    unsigned playEffect(const std::string& path, bool loop = false);
    void stopEffect(unsigned id);
    void pauseEffect(unsigned id);
    void resumeEffect(unsigned id);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    void preloadEffect(const std::string& path);
    void unloadEffect(const std::string& path);
    // Unloads the effects that nobody played or preloaded during the last `keepPurges` purges (the
    // engine purges after each scene change; 0: every effect not looping now) and that no looping effect
    // still plays; the device decodes one again when it is next played. Returns how many.
    size_t unloadUnusedEffects(unsigned keepPurges = 0);

    void playBackgroundMusic(const std::string& path, bool loop = true);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying() const { return m_musicState == MusicState::Playing; }
    const std::string& backgroundMusicPath() const { return m_musicPath; }

    // Clamped to 0..1 (a value that is not a number counts as 0).
    void setEffectsVolume(float volume);
    float getEffectsVolume() const { return m_effectsVolume; }
    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const { return m_musicVolume; }

private:
    enum class MusicState { Stopped, Playing, Paused };

    std::unique_ptr<AudioDevice> m_device;
    unsigned m_nextEffectId = 1;
    // Effects started and not stopped (the device may have finished them on its own).
    std::set<unsigned> m_effects;
    std::set<unsigned> m_pausedEffects;
    // Effects the device may hold decoded: the purge count when each was last played or preloaded.
    std::map<std::string, uint64_t> m_effectLastUse;
    std::map<unsigned, std::string> m_loops;  // looping effects not stopped: id -> path
    uint64_t m_purges = 0;
    MusicState m_musicState = MusicState::Stopped;
    std::string m_musicPath;
    float m_effectsVolume = 1.0f;
    float m_musicVolume = 1.0f;
};

}  // namespace engine
