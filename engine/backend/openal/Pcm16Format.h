#pragma once

#include <AL/al.h>

namespace engine {

// The OpenAL buffer format of the 16-bit samples the decoders give: stereo for two channels, else mono.
inline ALenum pcm16Format(int channels) {
    return channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
}

}  // namespace engine
