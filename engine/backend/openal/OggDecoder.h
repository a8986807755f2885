#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// An Ogg Vorbis sound read from bytes in memory (resources come through FileUtils, which may not be a
// plain folder on every platform). Output is interleaved signed 16-bit PCM in the machine's byte order,
// one or two channels. The decoder behind it is libvorbisfile (OggDecoder.cpp) where the system has it,
// stb_vorbis in the browser (backend/web/StbOggDecoder.cpp).
class OggStream {
public:
    // Nothing when the bytes are not a Vorbis stream of one or two channels; `error` says why.
    static std::unique_ptr<OggStream> open(std::vector<uint8_t> bytes, std::string* error = nullptr);
    ~OggStream();
    OggStream(const OggStream&) = delete;
    OggStream& operator=(const OggStream&) = delete;

    int channels() const { return m_channels; }
    int sampleRate() const { return m_rate; }
    // Length in sample frames as the stream's header tells it (0 when unknown).
    int64_t frames() const;

    // Fills `out` with up to `capacity` samples (whole frames); returns how many, 0 at the end or on a
    // broken stream. A damaged packet in the middle is skipped, as players do.
    size_t read(int16_t* out, size_t capacity);
    // Back to the first sample (for looping music).
    bool rewind();

    // The decoder's own state, defined by the file that implements the stream.
    struct Decoder;

private:
    OggStream();

    std::unique_ptr<Decoder> m_decoder;
    int m_channels = 0;
    int m_rate = 0;
};

struct PcmSound {
    int channels = 0;
    int sampleRate = 0;
    std::vector<int16_t> samples;  // interleaved
};

// The whole sound decoded (effects are short); nothing when it is not a usable Vorbis stream.
std::optional<PcmSound> decodeOgg(std::vector<uint8_t> bytes, std::string* error = nullptr);

}  // namespace engine
