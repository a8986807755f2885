// The Ogg stream decoded by stb_vorbis (Debian's libstb-dev): the browser has no libvorbisfile, and
// this one compiles anywhere. Same contract as the libvorbisfile decoder (OggDecoder.h).
#include <algorithm>
#include <limits>

#include "engine/backend/openal/OggDecoder.h"

// stb_vorbis's functions stay private to this file; it reads from memory only.
#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#include <stb_vorbis.h>

namespace engine {

struct OggStream::Decoder {
    std::vector<uint8_t> bytes;  // stb_vorbis reads them in place
    stb_vorbis* vorbis = nullptr;

    ~Decoder() {
        if (vorbis != nullptr) {
            stb_vorbis_close(vorbis);
        }
    }
};

namespace {

void setError(std::string* error, const char* text) {
    if (error != nullptr) {
        *error = text;
    }
}

}  // namespace

OggStream::OggStream() : m_decoder(std::make_unique<Decoder>()) {}

OggStream::~OggStream() = default;

std::unique_ptr<OggStream> OggStream::open(std::vector<uint8_t> bytes, std::string* error) {
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
        setError(error, "file too large");
        return nullptr;
    }
    if (bytes.empty()) {
        setError(error, "not an Ogg Vorbis stream");
        return nullptr;
    }
    std::unique_ptr<OggStream> stream(new OggStream());
    Decoder& decoder = *stream->m_decoder;
    decoder.bytes = std::move(bytes);
    int failure = 0;
    decoder.vorbis = stb_vorbis_open_memory(decoder.bytes.data(), static_cast<int>(decoder.bytes.size()),
                                            &failure, nullptr);
    if (decoder.vorbis == nullptr) {
        setError(error, "not an Ogg Vorbis stream");
        return nullptr;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(decoder.vorbis);
    if (info.channels < 1 || info.channels > 2 || info.sample_rate == 0 || info.sample_rate > 192000) {
        setError(error, "unsupported channel count or sample rate");
        return nullptr;
    }
    stream->m_channels = info.channels;
    stream->m_rate = static_cast<int>(info.sample_rate);
    return stream;
}

int64_t OggStream::frames() const {
    return static_cast<int64_t>(stb_vorbis_stream_length_in_samples(m_decoder->vorbis));
}

size_t OggStream::read(int16_t* out, size_t capacity) {
    const size_t frameSamples = static_cast<size_t>(m_channels);
    capacity -= capacity % frameSamples;
    size_t filled = 0;
    while (filled < capacity) {
        const int room = static_cast<int>(std::min<size_t>(capacity - filled, 1 << 16));
        // Frames per channel; 0 at the end or where the stream cannot be decoded any further (stb_vorbis
        // skips what it can resynchronise past on its own).
        const int got =
            stb_vorbis_get_samples_short_interleaved(m_decoder->vorbis, m_channels, out + filled, room);
        if (got <= 0) {
            break;
        }
        filled += static_cast<size_t>(got) * frameSamples;
    }
    return filled;
}

bool OggStream::rewind() {
    return stb_vorbis_seek_start(m_decoder->vorbis) != 0;
}

}  // namespace engine
