/*
 * Turns requests for effects and music into calls on the installed device, keeping its own record
 * of what was started, paused and looped. A stop, pause or resume that does not fit that record
 * ends here, and the device does not hear of it. An id enters the started set in playEffect and
 * leaves it when stopped; paused and looping ids stay within that set. A play also stamps its path
 * with the purge count, from which unloadUnusedEffects decides what to let go.
 */
#include "engine/services/AudioEngine.h"

#include <cmath>

namespace engine {
namespace {

// NaN needs its own test: it compares false with both limits and would otherwise pass through
// unchanged.
float clampVolume(float volume) {
    if (std::isnan(volume) || volume < 0.0f) {
        return 0.0f;
    }
    return volume > 1.0f ? 1.0f : volume;
}

}  // namespace

AudioEngine& AudioEngine::shared() {
    static AudioEngine instance;
    return instance;
}

AudioEngine::AudioEngine() : m_device(std::make_unique<RecordingAudioDevice>()) {}

AudioEngine::~AudioEngine() = default;

// The id counter runs on and the volumes stay, so an id handed out for the old device matches
// nothing in the cleared sets and a late stopEffect with it is ignored.
void AudioEngine::setDevice(std::unique_ptr<AudioDevice> device) {
    m_device = device ? std::move(device) : std::make_unique<RecordingAudioDevice>();
    m_effects.clear();
    m_pausedEffects.clear();
    m_effectLastUse.clear();
    m_loops.clear();
    m_musicState = MusicState::Stopped;
    m_musicPath.clear();
}

RecordingAudioDevice* AudioEngine::recordingDevice() {
    return dynamic_cast<RecordingAudioDevice*>(m_device.get());
}

unsigned AudioEngine::playEffect(const std::string& path, bool loop) {
    if (path.empty()) {
        return 0;
    }
    unsigned id = m_nextEffectId++;
    // The unsigned counter wraps to 0 after its largest value; 0 is skipped because it means that
    // nothing was played.
    if (m_nextEffectId == 0) {
        m_nextEffectId = 1;
    }
    m_effects.insert(id);
    m_effectLastUse[path] = m_purges;
    if (loop) {
        m_loops[id] = path;
    }
    m_device->playEffect(id, path, loop, m_effectsVolume);
    return id;
}

void AudioEngine::stopEffect(unsigned id) {
    if (m_effects.erase(id) == 0) {
        return;
    }
    m_pausedEffects.erase(id);
    m_loops.erase(id);
    m_device->stopEffect(id);
}

void AudioEngine::pauseEffect(unsigned id) {
    // The insert fails for an id already paused, so the device gets one pause until the effect is
    // resumed.
    if (m_effects.count(id) == 0 || !m_pausedEffects.insert(id).second) {
        return;
    }
    m_device->pauseEffect(id);
}

void AudioEngine::resumeEffect(unsigned id) {
    if (m_pausedEffects.erase(id) == 0) {
        return;
    }
    m_device->resumeEffect(id);
}

void AudioEngine::stopAllEffects() {
    std::set<unsigned> playing;
    playing.swap(m_effects);
    m_pausedEffects.clear();
    m_loops.clear();
    for (unsigned id : playing) {
        m_device->stopEffect(id);
    }
}

void AudioEngine::pauseAllEffects() {
    for (unsigned id : m_effects) {
        pauseEffect(id);
    }
}

void AudioEngine::resumeAllEffects() {
    // Walks a copy because resumeEffect erases from m_pausedEffects; pauseAllEffects needs none,
    // as pauseEffect leaves m_effects alone.
    std::set<unsigned> paused = m_pausedEffects;
    for (unsigned id : paused) {
        resumeEffect(id);
    }
}

void AudioEngine::preloadEffect(const std::string& path) {
    if (!path.empty()) {
        m_effectLastUse[path] = m_purges;
        m_device->preloadEffect(path);
    }
}

void AudioEngine::unloadEffect(const std::string& path) {
    if (!path.empty()) {
        m_effectLastUse.erase(path);
        m_device->unloadEffect(path);
    }
}

size_t AudioEngine::unloadUnusedEffects(unsigned keepPurges) {
    std::set<std::string> looping;
    for (const auto& [id, path] : m_loops) {
        looping.insert(path);
    }
    size_t unloaded = 0;
    for (auto it = m_effectLastUse.begin(); it != m_effectLastUse.end();) {
        if (looping.count(it->first) != 0) {
            // A loop may have been started many purges ago, so its stamp is renewed while it runs.
            // With keepPurges 2, a loop last seen at count 5 and then stopped is kept at count 6
            // (6 - 5 < 2) and unloaded at count 7.
            it->second = m_purges;
            ++it;
        } else if (m_purges - it->second >= keepPurges) {
            m_device->unloadEffect(it->first);
            it = m_effectLastUse.erase(it);
            ++unloaded;
        } else {
            ++it;
        }
    }
    ++m_purges;
    return unloaded;
}

void AudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
    if (path.empty()) {
        return;
    }
    m_musicPath = path;
    m_musicState = MusicState::Playing;
    m_device->playMusic(path, loop, m_musicVolume);
}

void AudioEngine::stopBackgroundMusic() {
    if (m_musicState == MusicState::Stopped) {
        return;
    }
    // m_musicPath is kept, so backgroundMusicPath() still names the last music after a stop.
    m_musicState = MusicState::Stopped;
    m_device->stopMusic();
}

void AudioEngine::pauseBackgroundMusic() {
    if (m_musicState != MusicState::Playing) {
        return;
    }
    m_musicState = MusicState::Paused;
    m_device->pauseMusic();
}

void AudioEngine::resumeBackgroundMusic() {
    if (m_musicState != MusicState::Paused) {
        return;
    }
    m_musicState = MusicState::Playing;
    m_device->resumeMusic();
}

void AudioEngine::setEffectsVolume(float volume) {
    m_effectsVolume = clampVolume(volume);
    m_device->setEffectsVolume(m_effectsVolume);
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    m_musicVolume = clampVolume(volume);
    m_device->setMusicVolume(m_musicVolume);
}

}  // namespace engine
