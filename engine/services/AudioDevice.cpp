/*
 * Turns sound calls into log entries instead of sound. Each device method fills an Event and hands
 * it to record(), which stamps the time and appends it to a bounded queue; the readers return
 * copies, and describe() turns one entry into text. A mutex guards the queue and the dropped count
 * together, so calls may come from several threads.
 */
#include "engine/services/AudioDevice.h"

#include <cstdio>

#include "engine/services/Clock.h"

namespace engine {

const char* toString(RecordingAudioDevice::Kind kind) {
    using Kind = RecordingAudioDevice::Kind;
    switch (kind) {
        case Kind::PreloadEffect:
            return "preload effect";
        case Kind::UnloadEffect:
            return "unload effect";
        case Kind::PlayEffect:
            return "play effect";
        case Kind::StopEffect:
            return "stop effect";
        case Kind::PauseEffect:
            return "pause effect";
        case Kind::ResumeEffect:
            return "resume effect";
        case Kind::EffectsVolume:
            return "effects volume";
        case Kind::PlayMusic:
            return "play music";
        case Kind::StopMusic:
            return "stop music";
        case Kind::PauseMusic:
            return "pause music";
        case Kind::ResumeMusic:
            return "resume music";
        case Kind::MusicVolume:
            return "music volume";
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return "?";
}

std::string RecordingAudioDevice::Event::describe() const {
    std::string line = toString(kind);
    if (!path.empty()) {
        line += " " + path;
    }
    // The engine numbers effects from 1, so 0 means the call concerns no single effect.
    if (id != 0) {
        line += " #" + std::to_string(id);
    }
    // Volume calls already have the word in their name, so they add just the number: "effects
    // volume 0.50", but "play music a.ogg volume 0.50 loop".
    bool volumeCall = kind == Kind::EffectsVolume || kind == Kind::MusicVolume;
    if (volumeCall || kind == Kind::PlayEffect || kind == Kind::PlayMusic) {
        char volumeText[32];
        std::snprintf(volumeText, sizeof volumeText, volumeCall ? " %.2f" : " volume %.2f",
                      static_cast<double>(volume));
        line += volumeText;
    }
    if (loop) {
        line += " loop";
    }
    return line;
}

void RecordingAudioDevice::record(Event event) {
    // Replaces the 0.0 that the callers pass as the time, and reads the clock before taking the
    // lock, so m_mutex is not held during that call.
    event.time = clock().now();
    std::lock_guard lock(m_mutex);
    // One entry goes out for one coming in, so the size stays at the limit: the 4097th call drops
    // the first and makes m_dropped 1.
    if (m_events.size() == kMaxEvents) {
        m_events.pop_front();
        ++m_dropped;
    }
    m_events.push_back(std::move(event));
}

void RecordingAudioDevice::preloadEffect(const std::string& path) {
    // The values follow Event's field order: kind, path, id, volume, loop, time. Fields that do
    // not apply to a call get zero, false or an empty path, and describe() leaves them out.
    record({Kind::PreloadEffect, path, 0, 0.0f, false, 0.0});
}
void RecordingAudioDevice::unloadEffect(const std::string& path) {
    record({Kind::UnloadEffect, path, 0, 0.0f, false, 0.0});
}
void RecordingAudioDevice::playEffect(unsigned id, const std::string& path, bool loop, float volume) {
    record({Kind::PlayEffect, path, id, volume, loop, 0.0});
}
void RecordingAudioDevice::stopEffect(unsigned id) {
    record({Kind::StopEffect, "", id, 0.0f, false, 0.0});
}
void RecordingAudioDevice::pauseEffect(unsigned id) {
    record({Kind::PauseEffect, "", id, 0.0f, false, 0.0});
}
void RecordingAudioDevice::resumeEffect(unsigned id) {
    record({Kind::ResumeEffect, "", id, 0.0f, false, 0.0});
}
void RecordingAudioDevice::setEffectsVolume(float volume) {
    record({Kind::EffectsVolume, "", 0, volume, false, 0.0});
}
void RecordingAudioDevice::playMusic(const std::string& path, bool loop, float volume) {
    record({Kind::PlayMusic, path, 0, volume, loop, 0.0});
}
void RecordingAudioDevice::stopMusic() {
    record({Kind::StopMusic, "", 0, 0.0f, false, 0.0});
}
void RecordingAudioDevice::pauseMusic() {
    record({Kind::PauseMusic, "", 0, 0.0f, false, 0.0});
}
void RecordingAudioDevice::resumeMusic() {
    record({Kind::ResumeMusic, "", 0, 0.0f, false, 0.0});
}
void RecordingAudioDevice::setMusicVolume(float volume) {
    record({Kind::MusicVolume, "", 0, volume, false, 0.0});
}

std::vector<RecordingAudioDevice::Event> RecordingAudioDevice::events() const {
    std::lock_guard lock(m_mutex);
    // The copy is made under the lock, so the caller can walk it while recording goes on.
    return {m_events.begin(), m_events.end()};
}

size_t RecordingAudioDevice::droppedEvents() const {
    std::lock_guard lock(m_mutex);
    return m_dropped;
}

// A path played twice appears twice, and plays already pushed out of the queue are missing.
std::vector<std::string> RecordingAudioDevice::playedEffects() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> paths;
    for (const auto& event : m_events) {
        if (event.kind == Kind::PlayEffect) {
            paths.push_back(event.path);
        }
    }
    return paths;
}

void RecordingAudioDevice::clear() {
    std::lock_guard lock(m_mutex);
    m_events.clear();
    // The count starts again with the log, so it covers the calls since the last clear.
    m_dropped = 0;
}

}  // namespace engine
