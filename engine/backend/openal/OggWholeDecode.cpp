// A short sound decoded whole into memory, through whichever Ogg decoder the build has.
#include <algorithm>

#include "engine/backend/openal/OggDecoder.h"

namespace engine {

std::optional<PcmSound> decodeOgg(std::vector<uint8_t> bytes, std::string* error) {
    std::unique_ptr<OggStream> stream = OggStream::open(std::move(bytes), error);
    if (!stream) {
        return std::nullopt;
    }
    PcmSound sound;
    sound.channels = stream->channels();
    sound.sampleRate = stream->sampleRate();
    // The header's length is a hint only: a damaged file may claim anything.
    const int64_t hinted = std::min<int64_t>(stream->frames(), int64_t{sound.sampleRate} * 60);
    sound.samples.reserve(static_cast<size_t>(hinted) * static_cast<size_t>(sound.channels));
    std::vector<int16_t> chunk(8192);
    for (;;) {
        const size_t got = stream->read(chunk.data(), chunk.size());
        if (got == 0) {
            break;
        }
        sound.samples.insert(sound.samples.end(), chunk.begin(), chunk.begin() + static_cast<long>(got));
    }
    if (sound.samples.empty()) {
        if (error != nullptr) {
            *error = "no samples";
        }
        return std::nullopt;
    }
    return sound;
}

}  // namespace engine
