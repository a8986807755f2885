#pragma once

#include <cstdint>
#include <vector>

namespace test_support {

// An Ogg Vorbis file of a sine tone at half of full scale, made with libvorbisenc: `silentLead` and
// `silentTail` seconds of silence around `seconds` of tone.
std::vector<uint8_t> vorbisTone(double seconds, int sampleRate = 22050, int channels = 1,
                                double silentLead = 0.0, double silentTail = 0.0, double frequency = 440.0);

}  // namespace test_support
