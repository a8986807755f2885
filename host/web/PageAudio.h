#pragma once

#include <memory>
#include <string>

#include "engine/backend/openal/OpenAlAudioDevice.h"
#include "engine/services/AudioDevice.h"

// The page's sound: the OpenAL device on emscripten's WebAudio OpenAL, its music fed from the frame
// loop (the browser's OpenAL is called from the main thread only). The AudioContext starts suspended
// until the first tap or key (browsers allow sound only after one); emscripten's OpenAL resumes it
// then. Each effect started is counted and logged, so a test can see a tap reach the mixer.
class PageAudio final : public engine::AudioDevice {
public:
    PageAudio();

    bool ok() const { return m_device.ok(); }
    void frame() { m_device.feedMusic(); }
    int effectsStarted() const { return m_effectsStarted; }

    void preloadEffect(const std::string& path) override { m_device.preloadEffect(path); }
    void unloadEffect(const std::string& path) override { m_device.unloadEffect(path); }
    void playEffect(unsigned id, const std::string& path, bool loop, float volume) override;
    void stopEffect(unsigned id) override { m_device.stopEffect(id); }
    void pauseEffect(unsigned id) override { m_device.pauseEffect(id); }
    void resumeEffect(unsigned id) override { m_device.resumeEffect(id); }
    void setEffectsVolume(float volume) override { m_device.setEffectsVolume(volume); }
    void playMusic(const std::string& path, bool loop, float volume) override;
    void stopMusic() override { m_device.stopMusic(); }
    void pauseMusic() override { m_device.pauseMusic(); }
    void resumeMusic() override { m_device.resumeMusic(); }
    void setMusicVolume(float volume) override { m_device.setMusicVolume(volume); }

private:
    engine::OpenAlAudioDevice m_device;
    int m_effectsStarted = 0;
};
