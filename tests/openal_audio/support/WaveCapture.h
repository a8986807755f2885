#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

// Points OpenAL Soft at its file-writing ("wave") back end for the whole test process: 16-bit stereo
// at 44.1 kHz into a file in a temporary folder. OpenAL Soft reads its configuration once, at its first
// call, so every test calls this before it opens a device. Returns the file the mixer writes; each
// device opened truncates it and rewrites it until it closes.
const std::string& useWaveOutput();

struct WaveFile {
    int channels = 0;
    int sampleRate = 0;
    std::vector<int16_t> samples;  // interleaved
    size_t frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
};

// The 16-bit PCM wave file at `path`; channels 0 when it is missing or not such a file.
WaveFile readWave(const std::string& path);

// First and one-past-last frame whose loudest channel exceeds `threshold` ({0, 0} for silence).
struct Stretch {
    size_t begin = 0;
    size_t end = 0;
    size_t length() const { return end - begin; }
};
Stretch soundingStretch(const std::vector<int16_t>& samples, int channels, int threshold = 300);

}  // namespace test_support
