#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "engine/services/AudioDevice.h"

namespace engine {

// Opens the real sound device only when told to (the desktop opens it once its first frame is on the
// screen, so that the sound libraries do not delay the window). Until then it keeps what the sound
// should be when it opens: the volumes, the effects preloaded and the music asked for (paused or not);
// effects played meanwhile are not heard. Once open it hands every call straight on.
// Game thread only, like the audio engine.
class DeferredAudioDevice final : public AudioDevice {
public:
    using Opener = std::function<std::unique_ptr<AudioDevice>()>;

    explicit DeferredAudioDevice(Opener opener);

    // Makes the real device and brings it to the state kept so far. Once only; a device that cannot be
    // made (the opener returns nullptr) leaves the sound silent.
    void open();
    bool opened() const { return m_opened; }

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
    struct Music {
        std::string path;
        bool loop = true;
        float volume = 1;
        bool paused = false;
    };

    Opener m_opener;
    std::unique_ptr<AudioDevice> m_device;
    bool m_opened = false;
    // Kept until the device opens.
    std::set<std::string> m_preloaded;
    std::optional<float> m_effectsVolume;
    std::optional<float> m_musicVolume;
    std::optional<Music> m_music;
};

}  // namespace engine
