/*
 * Plays sound effects and music through OpenAL. An effect's file is decoded once into a buffer
 * kept by path; playing it takes a source, attaches that buffer and files both in m_voices under
 * the caller's id. Sources of finished or stopped effects go to m_freeSources for reuse, so an
 * effect source is either in a voice or free. Music is handed to a MusicStream, which decodes it
 * piece by piece. If the device cannot be set up, the object still exists and its playing calls do
 * nothing.
 */
#include "engine/backend/openal/OpenAlAudioDevice.h"

// OpenAL Soft's extensions (the device clock); the browser's OpenAL has no such header.
#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
#endif

#include "engine/backend/openal/OggDecoder.h"
#include "engine/backend/openal/Pcm16Format.h"
#include "engine/backend/openal/ThreadContext.h"
#include "engine/services/FileUtils.h"
#include "engine/services/Log.h"

namespace engine {
namespace {

// OpenAL Soft offers 256 sources by default; the music keeps one and a few stay spare for other users
// of the context.
constexpr size_t kMaxEffectSources = 200;

}  // namespace

OpenAlAudioDevice::OpenAlAudioDevice(const char* deviceName, MusicFeeding musicFeeding)
    : OpenAlAudioDevice(openAlLibrary(), deviceName, musicFeeding) {}

// Each failure logs a line and returns with m_context null, which is also how the destructor knows
// that there is nothing to release.
OpenAlAudioDevice::OpenAlAudioDevice(const OpenAlLibrary* al, const char* deviceName,
                                     MusicFeeding musicFeeding)
    : m_al(al) {
    if (m_al == nullptr) {
        log("audio: no OpenAL library; sounds are off");
        return;
    }
    m_device = m_al->openDevice(deviceName);
    if (m_device == nullptr) {
        log("audio: no OpenAL output device; sounds are off");
        return;
    }
    m_context = m_al->createContext(m_device, nullptr);
    if (m_context == nullptr || m_al->makeContextCurrent(m_context) != ALC_TRUE) {
        log("audio: cannot start OpenAL on its device; sounds are off");
        // Undone in reverse order: the context has to go before the device it was made on.
        if (m_context != nullptr) {
            m_al->destroyContext(m_context);
            m_context = nullptr;
        }
        m_al->closeDevice(m_device);
        m_device = nullptr;
        return;
    }
    const ALCchar* name = m_al->getString(m_device, ALC_DEVICE_SPECIFIER);
    m_deviceName = name != nullptr ? name : "";
    // Comes after makeContextCurrent, because the stream creates its source and buffers in its
    // constructor.
    m_music = std::make_unique<MusicStream>(*m_al, m_context, musicFeeding);
    // Only the music is lost here: playMusic() checks for this, and effects work as usual.
    if (!m_music->ok()) {
        log("audio: no OpenAL source for the music");
    }
    log("audio: OpenAL on \"%s\"", m_deviceName.c_str());
}

OpenAlAudioDevice::~OpenAlAudioDevice() {
    if (m_context == nullptr) {
        return;
    }
    // Another device made since may be the current one: clean up in this device's own context.
    const bool ownThreadContext = setThreadContext(*m_al, m_context);
    // The music goes first, since its destructor joins the feeder thread and deletes OpenAL
    // objects that need the context alive.
    m_music.reset();
    // Sources are deleted before the buffers below, because a buffer attached to a source cannot
    // be deleted.
    for (auto& [id, voice] : m_voices) {
        m_al->sourceStop(voice.source);
        m_al->deleteSources(1, &voice.source);
    }
    if (!m_freeSources.empty()) {
        m_al->deleteSources(static_cast<ALsizei>(m_freeSources.size()), m_freeSources.data());
    }
    for (auto& [path, buffer] : m_buffers) {
        if (buffer != 0) {
            m_al->deleteBuffers(1, &buffer);
        }
    }
    if (ownThreadContext) {
        setThreadContext(*m_al, nullptr);
    }
    // A context should not be current when it is destroyed, but one that belongs to another device
    // is left in place.
    if (m_al->getCurrentContext() == m_context) {
        m_al->makeContextCurrent(nullptr);
    }
    m_al->destroyContext(m_context);
    m_al->closeDevice(m_device);
}

// The path alone is the key, so a second, different problem with the same path is not logged.
void OpenAlAudioDevice::logOnce(const std::string& path, const std::string& what) {
    if (m_logged.insert(path).second) {
        log("audio: %s %s", what.c_str(), path.c_str());
    }
}

// Returns the buffer for a path, loading it on first use; 0 means that the sound cannot be played.
// The file is read and decoded on the calling thread, which is the cost preloadEffect() moves to
// an earlier moment.
ALuint OpenAlAudioDevice::buffer(const std::string& path) {
    auto it = m_buffers.find(path);
    if (it != m_buffers.end()) {
        return it->second;
    }
    ALuint id = 0;
    std::optional<std::vector<uint8_t>> bytes = FileUtils::shared().readFile(path);
    std::string error;
    std::optional<PcmSound> sound;
    if (!bytes) {
        logOnce(path, "missing sound");
    } else if (!(sound = decodeOgg(std::move(*bytes), &error))) {
        logOnce(path, "cannot decode sound (" + error + ")");
    } else {
        m_al->getError();
        m_al->genBuffers(1, &id);
        if (m_al->getError() == AL_NO_ERROR) {
            // OpenAL wants the size in bytes: 22050 mono samples are passed as 44100.
            m_al->bufferData(id, pcm16Format(sound->channels), sound->samples.data(),
                             static_cast<ALsizei>(sound->samples.size() * sizeof(int16_t)),
                             sound->sampleRate);
        }
        if (m_al->getError() != AL_NO_ERROR) {
            logOnce(path, "cannot load sound");
            if (id != 0) {
                m_al->deleteBuffers(1, &id);
            }
            id = 0;
        }
    }
    m_buffers[path] = id;  // a failure is remembered: no retry and no log every time it plays
    return id;
}

// Nothing signals the end of an effect, so finished voices stay in m_voices until this runs.
// Paused voices are not AL_STOPPED and keep their source.
void OpenAlAudioDevice::reclaimFinished() {
    for (auto it = m_voices.begin(); it != m_voices.end();) {
        ALint state = AL_STOPPED;
        m_al->getSourcei(it->second.source, AL_SOURCE_STATE, &state);
        if (state == AL_STOPPED) {
            // Detaching matters because unloadEffect() looks for users of a buffer only among the
            // voices; a free source still holding it would block the deletion.
            m_al->sourcei(it->second.source, AL_BUFFER, 0);
            m_freeSources.push_back(it->second.source);
            it = m_voices.erase(it);
        } else {
            ++it;
        }
    }
}

// Tries the free list, then sources of effects that have ended, and only then makes a new one.
// Returns 0 when 200 effects are still playing or paused, or when OpenAL has no source left.
ALuint OpenAlAudioDevice::takeSource() {
    if (m_freeSources.empty()) {
        reclaimFinished();
    }
    if (!m_freeSources.empty()) {
        ALuint source = m_freeSources.back();
        m_freeSources.pop_back();
        return source;
    }
    // The free list is empty at this point, so the number of voices is the number of effect
    // sources in existence.
    if (m_voices.size() >= kMaxEffectSources) {
        return 0;
    }
    ALuint source = 0;
    m_al->getError();
    m_al->genSources(1, &source);
    if (m_al->getError() != AL_NO_ERROR) {
        return 0;
    }
    // Needed once per source, as the setting survives reuse.
    m_al->sourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    return source;
}

// Stops the effect and returns its source to the free list. An unknown id is ignored, so callers
// need not check whether the effect is still there.
void OpenAlAudioDevice::releaseVoice(unsigned id) {
    auto it = m_voices.find(id);
    if (it == m_voices.end()) {
        return;
    }
    m_al->sourceStop(it->second.source);
    m_al->sourcei(it->second.source, AL_BUFFER, 0);
    m_freeSources.push_back(it->second.source);
    m_voices.erase(it);
}

void OpenAlAudioDevice::preloadEffect(const std::string& path) {
    if (ok()) {
        buffer(path);
    }
}

void OpenAlAudioDevice::unloadEffect(const std::string& path) {
    if (!ok()) {
        return;
    }
    auto it = m_buffers.find(path);
    if (it == m_buffers.end()) {
        return;
    }
    const ALuint samples = it->second;
    if (samples != 0) {
        // A buffer still attached to a source cannot be deleted: stop the effects playing it first.
        std::vector<unsigned> users;
        // The ids are gathered first because releaseVoice() erases from m_voices, which would
        // break a loop running over that map.
        for (const auto& [id, voice] : m_voices) {
            if (voice.buffer == samples) {
                users.push_back(id);
            }
        }
        for (unsigned id : users) {
            releaseVoice(id);
        }
        m_al->deleteBuffers(1, &samples);
    }
    // This also forgets a remembered failure, so the next play tries the file again.
    m_buffers.erase(it);
}

void OpenAlAudioDevice::playEffect(unsigned id, const std::string& path, bool loop, float volume) {
    if (!ok()) {
        return;
    }
    const ALuint samples = buffer(path);
    // Checked before the old voice is released, so a sound that cannot be loaded leaves an effect
    // already running under this id alone.
    if (samples == 0) {
        return;
    }
    releaseVoice(id);  // the engine never reuses a live id, but a device must not leak a source on it
    const ALuint source = takeSource();
    if (source == 0) {
        // The fixed key makes this one log line for the whole device, not one per sound.
        logOnce("#sources", "too many sounds at once, dropping");
        return;
    }
    m_al->sourcei(source, AL_BUFFER, static_cast<ALint>(samples));
    // Looping and gain are set on every play, because a reused source keeps the values of its last
    // effect.
    m_al->sourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    m_al->sourcef(source, AL_GAIN, volume);
    m_al->sourcePlay(source);
    m_voices[id] = Voice{source, samples};
}

void OpenAlAudioDevice::stopEffect(unsigned id) {
    if (ok()) {
        releaseVoice(id);
    }
}

void OpenAlAudioDevice::pauseEffect(unsigned id) {
    if (!ok()) {
        return;
    }
    auto it = m_voices.find(id);
    if (it != m_voices.end()) {
        m_al->sourcePause(it->second.source);  // a finished effect stays finished
    }
}

void OpenAlAudioDevice::resumeEffect(unsigned id) {
    if (!ok()) {
        return;
    }
    auto it = m_voices.find(id);
    if (it == m_voices.end()) {
        return;
    }
    ALint state = AL_STOPPED;
    m_al->getSourcei(it->second.source, AL_SOURCE_STATE, &state);
    // Only a paused source is started: playing one that is already running would restart it from
    // the beginning, and one that has finished would sound again.
    if (state == AL_PAUSED) {
        m_al->sourcePlay(it->second.source);
    }
}

// Sets the same gain on all current voices. The value is not stored here; later effects use the
// volume given to playEffect().
void OpenAlAudioDevice::setEffectsVolume(float volume) {
    if (!ok()) {
        return;
    }
    // Effects already playing follow the slider, as they did on SDL_mixer.
    for (const auto& [id, voice] : m_voices) {
        m_al->sourcef(voice.source, AL_GAIN, volume);
    }
}

void OpenAlAudioDevice::playMusic(const std::string& path, bool loop, float volume) {
    if (!ok() || !m_music->ok()) {
        return;
    }
    // The old track stops before the new file is opened, so a missing or broken file leaves
    // silence, not the previous music.
    m_music->stop();
    std::optional<std::vector<uint8_t>> bytes = FileUtils::shared().readFile(path);
    if (!bytes) {
        logOnce(path, "missing music");
        return;
    }
    std::string error;
    // The stream takes over the compressed bytes and keeps them in memory while it plays; only the
    // decoding is spread over time.
    std::unique_ptr<OggStream> stream = OggStream::open(std::move(*bytes), &error);
    if (!stream) {
        logOnce(path, "cannot decode music (" + error + ")");
        return;
    }
    if (!m_music->play(std::move(stream), loop, volume)) {
        logOnce(path, "music has no samples");
    }
}

void OpenAlAudioDevice::stopMusic() {
    if (ok()) {
        m_music->stop();
    }
}

void OpenAlAudioDevice::pauseMusic() {
    if (ok()) {
        m_music->pause();
    }
}

void OpenAlAudioDevice::resumeMusic() {
    if (ok()) {
        m_music->resume();
    }
}

void OpenAlAudioDevice::setMusicVolume(float volume) {
    if (ok()) {
        m_music->setVolume(volume);
    }
}

void OpenAlAudioDevice::feedMusic() {
    if (ok()) {
        // Has an effect only with MusicFeeding::ByCaller, where the owner must call it often
        // enough to keep the queue from running dry.
        m_music->feed();
    }
}

// Needs no ok() check, since without a device there are no voices. A paused effect counts as not
// playing.
bool OpenAlAudioDevice::isEffectPlaying(unsigned id) {
    auto it = m_voices.find(id);
    if (it == m_voices.end()) {
        return false;
    }
    ALint state = AL_STOPPED;
    m_al->getSourcei(it->second.source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

size_t OpenAlAudioDevice::loadedEffectCount() const {
    size_t count = 0;
    for (const auto& [path, samples] : m_buffers) {
        // Paths whose loading failed are kept with buffer 0 and are left out of the count.
        count += samples != 0 ? 1 : 0;
    }
    return count;
}

MusicStream::State OpenAlAudioDevice::musicState() {
    return ok() ? m_music->state() : MusicStream::State::Stopped;
}

int64_t OpenAlAudioDevice::musicFramesPlayed() {
    return ok() ? m_music->framesPlayed() : 0;
}

// Reads how far the device's mixer clock has run, or gives -1 where the extension is not available
// at build time or at run time.
double OpenAlAudioDevice::mixedSeconds() const {
#ifdef ALC_DEVICE_CLOCK_SOFT
    if (!ok() || !m_al->isExtensionPresent(m_device, "ALC_SOFT_device_clock"))
        return -1.0;
    // An extension function has to be looked up by name at run time, and the lookup may return
    // null.
    auto getInteger64 =
        reinterpret_cast<LPALCGETINTEGER64VSOFT>(m_al->getProcAddress(m_device, "alcGetInteger64vSOFT"));
    if (!getInteger64)
        return -1.0;
    ALCint64SOFT nanoseconds = 0;
    getInteger64(m_device, ALC_DEVICE_CLOCK_SOFT, 1, &nanoseconds);
    // The clock counts nanoseconds: 1500000000 becomes 1.5 seconds.
    return static_cast<double>(nanoseconds) / 1e9;
#else
    return -1.0;
#endif
}

}  // namespace engine
