/*
 * Streams one music track at a time through a single OpenAL source and a ring of four buffers.
 * play() fills and queues the first buffers on the calling thread; after that feedLocked()
 * recycles the played ones, run either by the feeder thread or by the owner through feed().
 * Methods ending in Locked expect m_mutex to be held already. A non-null m_stream means there is a
 * current track, while m_feeding only says that it may still yield samples, so the queued tail of
 * a track plays on after m_feeding has gone false.
 */
#include "engine/backend/openal/MusicStream.h"

#include <algorithm>
#include <chrono>

#include "engine/backend/openal/Pcm16Format.h"
#include "engine/backend/openal/ThreadContext.h"

namespace engine {
namespace {

// Four buffers of 8192 frames hold about 0.7 s at 44.1 kHz; waking every 50 ms keeps them topped up
// with a wide margin.
constexpr auto kFeedInterval = std::chrono::milliseconds(50);

}  // namespace

// On failure m_source stays 0, which ok() reports and which play(), feed() and the destructor test
// before they touch OpenAL.
MusicStream::MusicStream(const OpenAlLibrary& al, ALCcontext* context, MusicFeeding feeding)
    : m_al(al), m_context(context), m_feedingBy(feeding) {
    // Reading the error also clears it, so the check after genSources cannot pick up a failure
    // left by an earlier call.
    m_al.getError();
    m_al.genSources(1, &m_source);
    if (m_al.getError() != AL_NO_ERROR) {
        m_source = 0;
        return;
    }
    m_al.genBuffers(kBuffers, m_buffers.data());
    if (m_al.getError() != AL_NO_ERROR) {
        m_al.deleteSources(1, &m_source);
        m_source = 0;
        return;
    }
    // The position is taken relative to the listener, so the music stays centred wherever the
    // listener is.
    m_al.sourcei(m_source, AL_SOURCE_RELATIVE, AL_TRUE);
    // Sized for stereo, 8192 * 2 = 16384 samples; a mono track uses half of it.
    m_scratch.resize(kFramesPerBuffer * 2);
    // Started last, because the thread uses the source, the buffers and the scratch memory at
    // once.
    if (m_feedingBy == MusicFeeding::OwnThread) {
        m_feeder = std::thread([this] { feederThread(); });
    }
}

MusicStream::~MusicStream() {
    if (m_source == 0) {
        return;
    }
    {
        // m_quit changes under the mutex, so the feeder cannot test it, miss the change and then
        // sleep through the notification.
        std::lock_guard lock(m_mutex);
        m_quit = true;
        stopLocked();
    }
    m_wake.notify_all();
    if (m_feeder.joinable()) {
        // The feeder must be gone before the source and the buffers it works on are deleted.
        m_feeder.join();
    }
    m_al.deleteSources(1, &m_source);
    m_al.deleteBuffers(kBuffers, m_buffers.data());
}

bool MusicStream::play(std::unique_ptr<OggStream> stream, bool loop, float volume) {
    if (m_source == 0 || !stream) {
        return false;
    }
    {
        std::lock_guard lock(m_mutex);
        stopLocked();
        m_stream = std::move(stream);
        m_loop = loop;
        m_paused = false;
        m_framesDone = 0;
        m_al.sourcef(m_source, AL_GAIN, volume);
        int queued = 0;
        m_feeding = true;
        // A track shorter than the queue ends the loop early: 10000 frames without looping give
        // buffers of 8192 and 1808 frames, then the third fill finds nothing and clears m_feeding.
        for (int i = 0; i < kBuffers && m_feeding; ++i) {
            if (!fillLocked(m_buffers[static_cast<size_t>(i)])) {
                break;
            }
            m_al.sourceQueueBuffers(m_source, 1, &m_buffers[static_cast<size_t>(i)]);
            ++queued;
        }
        if (queued == 0) {
            stopLocked();
            return false;
        }
        m_al.sourcePlay(m_source);
    }
    // With no track or a paused one the feeder waits without a timeout, so it has to be told that
    // there is work again.
    m_wake.notify_all();
    return true;
}

void MusicStream::stop() {
    std::lock_guard lock(m_mutex);
    stopLocked();
}

void MusicStream::stopLocked() {
    if (m_source == 0) {
        return;
    }
    // The source must be stopped first: OpenAL refuses to change AL_BUFFER on a playing or paused
    // source.
    m_al.sourceStop(m_source);
    m_al.sourcei(m_source, AL_BUFFER, 0);  // unqueues every buffer
    m_stream.reset();
    m_feeding = false;
    m_paused = false;
    m_bufferFrames.fill(0);
}

void MusicStream::pause() {
    std::lock_guard lock(m_mutex);
    if (m_stream && !m_paused) {
        m_paused = true;
        m_al.sourcePause(m_source);
    }
}

void MusicStream::resume() {
    {
        std::lock_guard lock(m_mutex);
        if (!m_stream || !m_paused) {
            return;
        }
        m_paused = false;
        ALint queued = 0;
        m_al.getSourcei(m_source, AL_BUFFERS_QUEUED, &queued);
        if (queued > 0) {
            m_al.sourcePlay(m_source);
        }
    }
    m_wake.notify_all();
}

void MusicStream::setVolume(float volume) {
    std::lock_guard lock(m_mutex);
    if (m_source != 0) {
        m_al.sourcef(m_source, AL_GAIN, volume);
    }
}

MusicStream::State MusicStream::state() {
    std::lock_guard lock(m_mutex);
    if (!m_stream) {
        return State::Stopped;
    }
    if (m_paused) {
        return State::Paused;
    }
    ALint sourceState = AL_STOPPED;
    m_al.getSourcei(m_source, AL_SOURCE_STATE, &sourceState);
    // Between an underrun and the feeder's restart the track still counts as playing.
    return sourceState == AL_PLAYING || m_feeding ? State::Playing : State::Stopped;
}

// AL_SAMPLE_OFFSET counts from the start of the current queue, including played buffers not yet
// unqueued, so m_framesDone holds only the buffers already taken off. With two full buffers
// removed and an offset of 1000 the result is 16384 + 1000 = 17384.
int64_t MusicStream::framesPlayed() {
    std::lock_guard lock(m_mutex);
    if (!m_stream) {
        return 0;
    }
    ALint offset = 0;
    m_al.getSourcei(m_source, AL_SAMPLE_OFFSET, &offset);
    return m_framesDone + std::max<ALint>(offset, 0);
}

bool MusicStream::fillLocked(ALuint buffer) {
    const size_t capacity = kFramesPerBuffer * static_cast<size_t>(m_stream->channels());
    size_t got = m_stream->read(m_scratch.data(), capacity);
    // The rewind happens only once a read returns nothing, so the last buffer of a pass may be
    // short and the next pass begins in a fresh one. If the read after the rewind is empty too,
    // the track counts as ended instead of looping over nothing.
    if (got == 0 && m_loop && m_stream->rewind()) {
        got = m_stream->read(m_scratch.data(), capacity);
    }
    if (got == 0) {
        m_feeding = false;
        return false;
    }
    m_al.bufferData(buffer, pcm16Format(m_stream->channels()), m_scratch.data(),
                    static_cast<ALsizei>(got * sizeof(int16_t)), m_stream->sampleRate());
    const auto index =
        static_cast<size_t>(std::find(m_buffers.begin(), m_buffers.end(), buffer) - m_buffers.begin());
    // Kept in frames, not samples: 16384 stereo samples are 8192 frames. refillLocked() adds this
    // to m_framesDone when the buffer comes back.
    m_bufferFrames[index] = static_cast<int64_t>(got) / m_stream->channels();
    return true;
}

bool MusicStream::refillLocked() {
    ALint processed = 0;
    m_al.getSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0) {
        ALuint buffer = 0;
        m_al.sourceUnqueueBuffers(m_source, 1, &buffer);
        const auto index =
            static_cast<size_t>(std::find(m_buffers.begin(), m_buffers.end(), buffer) - m_buffers.begin());
        // A name that is not one of the stream's buffers gives an index past the end and is not
        // counted.
        if (index < m_bufferFrames.size()) {
            m_framesDone += m_bufferFrames[index];
            m_bufferFrames[index] = 0;
        }
        // Once m_feeding is false the played buffers stay off the queue, so it drains and the
        // source stops by itself.
        if (m_feeding && fillLocked(buffer)) {
            m_al.sourceQueueBuffers(m_source, 1, &buffer);
        }
    }
    ALint queued = 0;
    m_al.getSourcei(m_source, AL_BUFFERS_QUEUED, &queued);
    return queued > 0;
}

void MusicStream::feedLocked() {
    // Refilling comes before the restart, because playing a stopped source begins at the head of
    // its queue, and buffers already heard must be gone by then.
    const bool anythingQueued = refillLocked();
    ALint sourceState = AL_STOPPED;
    m_al.getSourcei(m_source, AL_SOURCE_STATE, &sourceState);
    if (sourceState == AL_STOPPED) {
        if (anythingQueued) {
            m_al.sourcePlay(m_source);  // the mixer ran dry before we refilled: carry on
        } else {
            stopLocked();  // a track that does not loop has ended
        }
    }
}

void MusicStream::feed() {
    if (m_feedingBy != MusicFeeding::ByCaller || m_source == 0) {
        return;
    }
    std::lock_guard lock(m_mutex);
    if (m_stream && !m_paused) {
        feedLocked();
    }
}

void MusicStream::feederThread() {
    // Set for this thread before any other OpenAL call, since those act on the current context.
    setThreadContext(m_al, m_context);
    std::unique_lock lock(m_mutex);
    while (!m_quit) {
        if (!m_stream || m_paused) {
            // Nothing to feed: sleep until a track starts or resumes.
            m_wake.wait(lock, [this] { return m_quit || (m_stream && !m_paused); });
            continue;
        }
        feedLocked();
        if (!m_stream) {
            // The track has just ended; going round again reaches the untimed wait instead of
            // polling.
            continue;
        }
        // The wait releases the mutex, which lets the other calls in between rounds. Waking early
        // does no harm, it only runs another round.
        m_wake.wait_for(lock, kFeedInterval);
    }
    lock.unlock();
    setThreadContext(m_al, nullptr);
}

}  // namespace engine
