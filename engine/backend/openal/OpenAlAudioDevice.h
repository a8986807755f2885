#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/backend/openal/MusicStream.h"
#include "engine/backend/openal/OpenAlLibrary.h"
#include "engine/services/AudioDevice.h"

namespace engine {

// Effects and music through OpenAL Soft, the phone's sound (it has Android output back ends) and usable
// on any Linux. Effects are decoded once per path (libvorbisfile) into a buffer and played on sources
// remembered by effect id; the background music streams (MusicStream). Paths are resource names read
// through FileUtils. A missing or broken sound logs one line per path and plays nothing; without an
// output device, or without the OpenAL library, every call does nothing, so the game runs the same,
// silently.
// It makes its context current for the whole process, so the device made last is the one that plays
// (its clean-up and its music keep to their own context). Game thread only.
class OpenAlAudioDevice final : public AudioDevice {
public:
    // `deviceName` nullptr: the system's default output. With MusicFeeding::ByCaller the owner calls
    // feedMusic() every frame (OpenAL on one thread only, as in the browser).
    explicit OpenAlAudioDevice(const char* deviceName = nullptr,
                               MusicFeeding musicFeeding = MusicFeeding::OwnThread);
    // On the given OpenAL functions (openAlLibrary()'s; nullptr: none, so silent), which outlive it.
    OpenAlAudioDevice(const OpenAlLibrary* al, const char* deviceName, MusicFeeding musicFeeding);
    ~OpenAlAudioDevice() override;
    OpenAlAudioDevice(const OpenAlAudioDevice&) = delete;
    OpenAlAudioDevice& operator=(const OpenAlAudioDevice&) = delete;

    bool ok() const { return m_context != nullptr; }
    const std::string& deviceName() const { return m_deviceName; }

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

    // Tops the music's buffers up (MusicFeeding::ByCaller); harmless otherwise.
    void feedMusic();

    // What the mixer is doing, for diagnostics and tests.
    bool isEffectPlaying(unsigned id);
    size_t loadedEffectCount() const;
    MusicStream::State musicState();
    int64_t musicFramesPlayed();
    // How much the device has mixed since it opened, in seconds (OpenAL Soft's device clock, which a
    // mixer that falls behind the wall clock holds back too); negative where the library cannot tell.
    double mixedSeconds() const;

private:
    struct Voice {
        ALuint source = 0;
        ALuint buffer = 0;
    };

    ALuint buffer(const std::string& path);
    // Sources whose effect finished go back to the free list.
    void reclaimFinished();
    ALuint takeSource();
    void releaseVoice(unsigned id);
    void logOnce(const std::string& path, const std::string& what);

    const OpenAlLibrary* m_al;
    ALCdevice* m_device = nullptr;
    ALCcontext* m_context = nullptr;
    std::string m_deviceName;
    std::map<std::string, ALuint> m_buffers;  // 0: the sound could not be loaded (not retried)
    std::map<unsigned, Voice> m_voices;       // effect id -> its source
    std::vector<ALuint> m_freeSources;
    std::set<std::string> m_logged;
    std::unique_ptr<MusicStream> m_music;
};

}  // namespace engine
