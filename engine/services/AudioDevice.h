#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

// What actually makes sound. The audio engine keeps the state (ids, volumes, what music plays) and tells
// the device; the desktop program and the phone plug in OpenAL Soft, tests and the headless backend the
// recorder.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual void preloadEffect(const std::string& path) = 0;
    virtual void unloadEffect(const std::string& path) = 0;
    virtual void playEffect(unsigned id, const std::string& path, bool loop, float volume) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void pauseEffect(unsigned id) = 0;
    virtual void resumeEffect(unsigned id) = 0;
    virtual void setEffectsVolume(float volume) = 0;
    virtual void playMusic(const std::string& path, bool loop, float volume) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void setMusicVolume(float volume) = 0;
};

// The sound log for tests and windowless runs: the calls the engine made, in order, stamped with
// engine::clock(). It keeps the newest kMaxEvents calls only (a long headless run or a fuzzer makes
// sound calls without end); droppedEvents() counts the older ones let go.
class RecordingAudioDevice final : public AudioDevice {
public:
    static constexpr size_t kMaxEvents = 4096;

    enum class Kind {
        PreloadEffect,
        UnloadEffect,
        PlayEffect,
        StopEffect,
        PauseEffect,
        ResumeEffect,
        EffectsVolume,
        PlayMusic,
        StopMusic,
        PauseMusic,
        ResumeMusic,
        MusicVolume,
    };
    struct Event {
        Kind kind;
        std::string path;  // empty for calls about an id or the volume
        unsigned id = 0;   // effect id, 0 for music and volume calls
        float volume = 0;
        bool loop = false;
        double time = 0;
        // One readable line, e.g. "play effect music/click_sound.ogg #3 volume 1.00".
        std::string describe() const;
    };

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

    // The kept calls, oldest first.
    std::vector<Event> events() const;
    // Paths of the kept effect plays, in order (the common question of a test).
    std::vector<std::string> playedEffects() const;
    size_t droppedEvents() const;
    void clear();

private:
    void record(Event event);

    mutable std::mutex m_mutex;
    std::deque<Event> m_events;
    size_t m_dropped = 0;
};

const char* toString(RecordingAudioDevice::Kind kind);

}  // namespace engine
