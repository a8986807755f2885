/*
 * Routes OpenAL Soft's mixer output into a WAV file and measures what was heard in it. The first
 * request for the output path creates a temporary folder, writes the configuration and sets the
 * environment variables that point to it. After a test has closed its device, the reader walks the
 * file's chunks into interleaved samples, and the stretch function turns those into a range of
 * frames.
 */
#include "WaveCapture.h"

#include <stdlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace test_support {
namespace {

// Built byte by byte, so neither host byte order nor alignment matters: 44 AC 00 00 gives 44100.
uint32_t le32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint16_t le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

struct WaveSetup {
    std::string folder;
    std::string file;
    WaveSetup() {
        std::string pattern = (std::filesystem::temp_directory_path() / "openal-wave-XXXXXX").string();
        // mkdtemp replaces the X's in place, so the pattern holds the real folder name only after
        // this call.
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        folder = pattern;
        file = folder + "/mix.wav";
        std::ofstream conf(folder + "/alsoft.conf");
        conf << "[general]\ndrivers = wave\nchannels = stereo\nsample-type = int16\nfrequency = 44100\n"
             << "[wave]\nfile = " << file << "\n";
        // Closing flushes the text to disk before OpenAL Soft is told where to find it.
        conf.close();
        ::setenv("ALSOFT_CONF", (folder + "/alsoft.conf").c_str(), 1);
        ::setenv("ALSOFT_DRIVERS", "wave", 1);
    }
    ~WaveSetup() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

}  // namespace

const std::string& useWaveOutput() {
    // Built on the first call and destroyed at process exit, which removes the folder, so the
    // returned reference stays valid throughout the tests.
    static WaveSetup setup;
    return setup.file;
}

WaveFile readWave(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    WaveFile wave;
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        return wave;
    }
    int channels = 0;
    int rate = 0;
    int bits = 0;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t size = le32(bytes.data() + at + 4);
        const uint8_t* body = bytes.data() + at + 8;
        // A chunk may declare more bytes than the file holds; the clamp keeps the reads inside the
        // buffer.
        const size_t available = std::min<size_t>(size, bytes.size() - at - 8);
        // The format chunk has to come before the data chunk, because samples are accepted only
        // once the channels and bit depth are known.
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && available >= 16) {
            channels = le16(body + 2);
            rate = static_cast<int>(le32(body + 4));
            bits = le16(body + 14);
        } else if (std::memcmp(bytes.data() + at, "data", 4) == 0 && bits == 16 && channels > 0) {
            wave.channels = channels;
            wave.sampleRate = rate;
            wave.samples.resize(available / 2);
            for (size_t i = 0; i < wave.samples.size(); ++i) {
                wave.samples[i] = static_cast<int16_t>(le16(body + 2 * i));
            }
            return wave;
        }
        at += 8 + size + (size & 1);
    }
    return wave;
}

// Quiet frames between loud ones count as part of the stretch: peaks 0, 500, 0, 400, 0 at
// threshold 300 give {1, 4}. The channel count must not be zero, which is what a failed readWave
// reports.
Stretch soundingStretch(const std::vector<int16_t>& samples, int channels, int threshold) {
    Stretch stretch;
    bool found = false;
    const size_t frames = samples.size() / static_cast<size_t>(channels);
    for (size_t f = 0; f < frames; ++f) {
        bool loud = false;
        for (int c = 0; c < channels; ++c) {
            // Widened to int first, so that the magnitude of -32768 fits.
            loud =
                loud || std::abs(int{samples[f * static_cast<size_t>(channels) + static_cast<size_t>(c)]}) >
                            threshold;
        }
        if (loud) {
            if (!found) {
                stretch.begin = f;
                found = true;
            }
            stretch.end = f + 1;
        }
    }
    return stretch;
}

}  // namespace test_support
