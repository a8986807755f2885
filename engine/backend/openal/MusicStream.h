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
#include "engine/backend/openal/OpenAlLibrary.h"

namespace engine {

// Who refills the music's buffers: a thread of the stream's own, or its owner calling feed() often
// (every frame), where OpenAL may be called from one thread only (the browser's main thread).
enum class MusicFeeding { OwnThread, ByCaller };

// The background music: one OpenAL source fed from a decoding Ogg stream through a few queued
// buffers, so a track is never decoded whole on the game thread. The feeder refills the buffers the
// mixer has played, rewinds a looping track at its end and restarts the source after an underrun (a
// busy phone). Made with the device's context current, through the device's OpenAL functions (`al`,
// which outlive it); a feeder thread keeps to that context. All calls are serialised by one mutex.
class MusicStream {
public:
    enum class State { Stopped, Playing, Paused };

    MusicStream(const OpenAlLibrary& al, ALCcontext* context, MusicFeeding feeding = MusicFeeding::OwnThread);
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
    // MusicFeeding::ByCaller: tops the queue up (a few milliseconds of decoding at most). Does nothing
    // when the stream has its own feeder.
    void feed();

private:
    static constexpr int kBuffers = 4;
    static constexpr size_t kFramesPerBuffer = 8192;

    void feederThread();
    // One round of the feeder's work: refill, restart after an underrun, notice a track's end.
    void feedLocked();
    // Refills the played buffers and queues them again; false once the track has nothing left.
    bool refillLocked();
    bool fillLocked(ALuint buffer);
    void stopLocked();

    const OpenAlLibrary& m_al;
    ALCcontext* m_context;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_quit = false;
    ALuint m_source = 0;
    std::array<ALuint, kBuffers> m_buffers{};
    std::array<int64_t, kBuffers> m_bufferFrames{};
    std::unique_ptr<OggStream> m_stream;
    std::vector<int16_t> m_scratch;
    MusicFeeding m_feedingBy;
    bool m_loop = false;
    bool m_paused = false;
    bool m_feeding = false;  // the stream still has samples to queue
    int64_t m_framesDone = 0;
    std::thread m_feeder;
};

}  // namespace engine
