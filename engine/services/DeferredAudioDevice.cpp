/*
 * Stands in for a sound device that is made later. Before open() the calls only update a wanted
 * state of volumes, preloaded paths and one music; open() replays that state on the new device,
 * and from then on calls pass through. If no device could be made, m_device stays null while
 * m_opened is true, and nothing more is queued.
 */
#include "engine/services/DeferredAudioDevice.h"

namespace engine {

DeferredAudioDevice::DeferredAudioDevice(Opener opener) : m_opener(std::move(opener)) {}

void DeferredAudioDevice::open() {
    if (m_opened)
        return;
    m_opened = true;
    if (m_opener)
        m_device = m_opener();
    // Dropping the opener frees whatever it captured; it is not needed again.
    m_opener = nullptr;
    if (!m_device)
        return;
    // The volumes go first, so that the music does not start before the device knows them.
    if (m_effectsVolume)
        m_device->setEffectsVolume(*m_effectsVolume);
    if (m_musicVolume)
        m_device->setMusicVolume(*m_musicVolume);
    for (const std::string& path : m_preloaded)
        m_device->preloadEffect(path);
    if (m_music) {
        m_device->playMusic(m_music->path, m_music->loop, m_music->volume);
        // playMusic has no paused form, so paused music is started and then paused at once, ready
        // for a later resumeMusic.
        if (m_music->paused)
            m_device->pauseMusic();
    }
    m_preloaded.clear();
    m_music.reset();
}

void DeferredAudioDevice::preloadEffect(const std::string& path) {
    if (m_device)
        m_device->preloadEffect(path);
    else if (!m_opened)
        m_preloaded.insert(path);
}

void DeferredAudioDevice::unloadEffect(const std::string& path) {
    if (m_device)
        m_device->unloadEffect(path);
    else
        m_preloaded.erase(path);
}

// A play before opening is not remembered, even a looping one, so the opened device may later be
// asked to stop, pause or resume an id it was never given.
void DeferredAudioDevice::playEffect(unsigned id, const std::string& path, bool loop, float volume) {
    if (m_device)
        m_device->playEffect(id, path, loop, volume);
}

void DeferredAudioDevice::stopEffect(unsigned id) {
    if (m_device)
        m_device->stopEffect(id);
}

void DeferredAudioDevice::pauseEffect(unsigned id) {
    if (m_device)
        m_device->pauseEffect(id);
}

void DeferredAudioDevice::resumeEffect(unsigned id) {
    if (m_device)
        m_device->resumeEffect(id);
}

void DeferredAudioDevice::setEffectsVolume(float volume) {
    if (m_device)
        m_device->setEffectsVolume(volume);
    else
        m_effectsVolume = volume;
}

void DeferredAudioDevice::playMusic(const std::string& path, bool loop, float volume) {
    if (m_device)
        m_device->playMusic(path, loop, volume);
    else if (!m_opened)
        m_music = Music{path, loop, volume, false};
}

void DeferredAudioDevice::stopMusic() {
    if (m_device)
        m_device->stopMusic();
    else
        m_music.reset();
}

void DeferredAudioDevice::pauseMusic() {
    if (m_device)
        m_device->pauseMusic();
    else if (m_music)
        m_music->paused = true;
}

void DeferredAudioDevice::resumeMusic() {
    if (m_device)
        m_device->resumeMusic();
    else if (m_music)
        m_music->paused = false;
}

void DeferredAudioDevice::setMusicVolume(float volume) {
    if (m_device)
        m_device->setMusicVolume(volume);
    else
        m_musicVolume = volume;
    // Keeps waiting music in step: asked for at 1.0 and then turned down to 0.3, it starts at 0.3.
    // After a successful open m_music is empty and this does nothing.
    if (m_music)
        m_music->volume = volume;
}

}  // namespace engine
