#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <array>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/backend/openal/OggDecoder.h"

namespace engine {

// The background music: one OpenAL source fed from a decoding Ogg stream through a few queued
// buffers, so a track is never decoded whole on the game thread. A feeder thread refills the buffers
// the mixer has played, rewinds a looping track at its end and restarts the source after an underrun
// (a busy phone). Made with the device's context current; the feeder keeps to that context. All calls
// are serialised by one mutex.
class MusicStream {
public:
    enum class State { Stopped, Playing, Paused };

    explicit MusicStream(ALCcontext* context);
    ~MusicStream();
    MusicStream(const MusicStream&) = delete;
    MusicStream& operator=(const MusicStream&) = delete;

    bool ok() const { return m_source != 0; }
    // Replaces what plays. False (and silence) when the source cannot be fed.
    bool play(std::unique_ptr<OggStream> stream, bool loop, float volume);
    void stop();
    void pause();
    void resume();
    void setVolume(float volume);

    State state();
    // Sample frames the mixer has played of the current track since it started (loops included).
    int64_t framesPlayed();

private:
    static constexpr int kBuffers = 4;
    static constexpr size_t kFramesPerBuffer = 8192;

    void feed();
    // Refills the played buffers and queues them again; false once the track has nothing left.
    bool refillLocked();
    bool fillLocked(ALuint buffer);
    void stopLocked();

    ALCcontext* m_context;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_quit = false;
    ALuint m_source = 0;
    std::array<ALuint, kBuffers> m_buffers{};
    std::array<int64_t, kBuffers> m_bufferFrames{};
    std::unique_ptr<OggStream> m_stream;
    std::vector<int16_t> m_scratch;
    bool m_loop = false;
    bool m_paused = false;
    bool m_feeding = false;  // the stream still has samples to queue
    int64_t m_framesDone = 0;
    std::thread m_feeder;
};

}  // namespace engine
