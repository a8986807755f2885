// The Ogg stream decoded by libvorbisfile (every native build).
#include "engine/backend/openal/OggDecoder.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <limits>

#include "engine/backend/openal/VorbisFileLibrary.h"

namespace engine {

// Both the libvorbisfile handle and the data source its callbacks read from. It lives on the heap
// behind m_decoder, so the address given to the library stays valid. The destructor body runs
// while `bytes` still exists, and `opened` keeps clear() away from a file that was never opened.
struct OggStream::Decoder {
    const VorbisFileLibrary* vorbis = nullptr;
    std::vector<uint8_t> bytes;
    size_t position = 0;
    OggVorbis_File file{};
    bool opened = false;

    ~Decoder() {
        if (opened) {
            vorbis->clear(&file);
        }
    }
};

namespace {

// Follows fread: only whole items are copied and counted. With 10 bytes left and a size of 4 it
// copies 2 items and leaves the last 2 bytes unread.
size_t oggRead(void* buffer, size_t size, size_t count, void* source) {
    auto* stream = static_cast<OggStream::Decoder*>(source);
    if (size == 0) {
        return 0;
    }
    const size_t left = stream->bytes.size() - stream->position;
    const size_t items = std::min(count, left / size);
    if (items == 0) {
        return 0;  // also keeps an empty file's null data pointer away from memcpy
    }
    std::memcpy(buffer, stream->bytes.data() + stream->position, items * size);
    stream->position += items * size;
    return items;
}

int oggSeek(void* source, ogg_int64_t offset, int whence) {
    auto* stream = static_cast<OggStream::Decoder*>(source);
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR) {
        base = static_cast<ogg_int64_t>(stream->position);
    } else if (whence == SEEK_END) {
        base = static_cast<ogg_int64_t>(stream->bytes.size());
    } else if (whence != SEEK_SET) {
        return -1;
    }
    // Follows fseek: in a file of 1000 bytes, SEEK_END with -200 lands on 800. The end itself is a
    // valid target, which the library needs to find the length; a target outside the bytes is
    // refused and the position stays as it was.
    const ogg_int64_t target = base + offset;
    if (target < 0 || target > static_cast<ogg_int64_t>(stream->bytes.size())) {
        return -1;
    }
    stream->position = static_cast<size_t>(target);
    return 0;
}

long oggTell(void* source) {
    // The cast cannot overflow, because open() refuses files larger than `long` can hold.
    return static_cast<long>(static_cast<OggStream::Decoder*>(source)->position);
}

int closeNothing(void*) {
    return 0;  // the bytes belong to the stream object
}

void setError(std::string* error, const char* text) {
    if (error != nullptr) {
        *error = text;
    }
}

}  // namespace

OggStream::OggStream() : m_decoder(std::make_unique<Decoder>()) {}

// Every failure after the stream object is made returns through its unique_ptr, so the decoder and
// the bytes are released on the way out.
std::unique_ptr<OggStream> OggStream::open(std::vector<uint8_t> bytes, std::string* error) {
    // A resource larger than `long` can address cannot be seeked by vorbisfile (32-bit phones).
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<long>::max())) {
        setError(error, "file too large");
        return nullptr;
    }
    const VorbisFileLibrary* vorbis = vorbisFileLibrary();
    if (vorbis == nullptr) {
        setError(error, "no Ogg Vorbis decoder (libvorbisfile)");
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<OggStream> stream(new OggStream());
    Decoder& decoder = *stream->m_decoder;
    decoder.vorbis = vorbis;
    // The bytes must be in place before openCallbacks, which reads the headers through the
    // callbacks right away.
    decoder.bytes = std::move(bytes);
    const ov_callbacks callbacks{oggRead, oggSeek, closeNothing, oggTell};
    if (vorbis->openCallbacks(&decoder, &decoder.file, nullptr, 0, callbacks) != 0) {
        setError(error, "not an Ogg Vorbis stream");
        return nullptr;
    }
    // Set before the format check, so that a stream refused below is still cleared by the
    // destructor.
    decoder.opened = true;
    const vorbis_info* info = vorbis->info(&decoder.file, -1);
    if (info == nullptr || info->channels < 1 || info->channels > 2 || info->rate <= 0 ||
        info->rate > 192000) {
        setError(error, "unsupported channel count or sample rate");
        return nullptr;
    }
    stream->m_channels = info->channels;
    stream->m_rate = static_cast<int>(info->rate);
    return stream;
}

// Defaulted here rather than in the header, because deleting m_decoder needs the complete Decoder
// type.
OggStream::~OggStream() = default;

// The library reports an unknown length as a negative number, which becomes 0 here.
int64_t OggStream::frames() const {
    const ogg_int64_t total = m_decoder->vorbis->pcmTotal(&m_decoder->file, -1);
    return total > 0 ? static_cast<int64_t>(total) : 0;
}

// The library usually hands out less than it is asked for, so the loop goes on until `out` is full
// or the stream ends. A short result therefore means the end or a break, not a pause in the data.
size_t OggStream::read(int16_t* out, size_t capacity) {
    constexpr int kBigEndian = std::endian::native == std::endian::big ? 1 : 0;
    const size_t frameSamples = static_cast<size_t>(m_channels);
    // Rounds down to whole frames: 8191 samples of stereo become 8190.
    capacity -= capacity % frameSamples;
    size_t filled = 0;
    // A run of damaged packets ends the stream rather than spinning on it.
    int damagedInARow = 0;
    while (filled < capacity) {
        const size_t bytesLeft = (capacity - filled) * sizeof(int16_t);
        // At most 65536 bytes per call, which keeps the size within an int however large `out` is.
        const int chunk = static_cast<int>(std::min<size_t>(bytesLeft, 1 << 16));
        int section = 0;
        const long got = m_decoder->vorbis->read(&m_decoder->file, reinterpret_cast<char*>(out + filled),
                                                 chunk, kBigEndian, 2, 1, &section);
        // Up to 31 holes in a row are skipped; the 32nd falls through to the check below, where
        // its negative code ends the read. Good data resets the count.
        if (got == OV_HOLE && ++damagedInARow < 32) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        damagedInARow = 0;
        // A chained stream whose later part has another channel count would garble the output.
        const vorbis_info* info = m_decoder->vorbis->info(&m_decoder->file, section);
        if (info == nullptr || info->channels != m_channels) {
            // The samples just written to `out` are not added to `filled`, so the caller never
            // sees them.
            break;
        }
        // The library counts bytes: 4096 of them are 2048 samples.
        filled += static_cast<size_t>(got) / sizeof(int16_t);
    }
    return filled - filled % frameSamples;
}

bool OggStream::rewind() {
    return m_decoder->vorbis->pcmSeek(&m_decoder->file, 0) == 0;
}

}  // namespace engine
