/*
 * Turns manifest entries into Ogg files through jobs that can run side by side. makeSoundJob reads
 * what it needs from an entry and stores it in the job, and runJobs shares the jobs out among
 * threads. A running job first makes a temporary WAV, either with espeak-ng or with the
 * synthesisers here, and encode then hands that to oggenc. Both tools are started through the
 * shell, so they must be installed and found on its path. Noise starts from fixed seeds, so the
 * same entry gives the same samples each time.
 */
#include "Sounds.h"

#include "MathConstants.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

namespace assetgen {
namespace {

// Samples per second of the synthesised sounds. The synthesisers and the WAV header must agree on
// it, or pitch and length would shift.
constexpr int kRate = 22050;

// Single-quotes a shell argument.
std::string quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        // A single quote cannot be escaped inside single quotes, so the string is closed, an
        // escaped quote added and the string opened again: it's becomes 'it'\''s'.
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

// oggenc gives each stream a random serial number unless told one: a serial made from the file's
// name keeps the pack the same from build to build.
uint32_t streamSerial(const std::string& name) {
    uint32_t hash = 2166136261u;  // FNV-1a
    for (unsigned char c : name)
        hash = (hash ^ c) * 16777619u;
    // Clearing the top bit keeps the serial within a positive signed 32-bit number.
    return hash & 0x7fffffffu;
}

// Has oggenc write to a .part file that gets its final name only after success, so a broken run
// leaves no half-written output under that name. quality is oggenc's -q, where higher means better
// and larger.
bool encode(const std::string& wav, const std::string& ogg, int quality) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(ogg).parent_path(), ec);
    const std::string name = std::filesystem::path(ogg).filename().string();
    std::string cmd = "oggenc -Q -q " + std::to_string(quality) + " -s " +
                      std::to_string(streamSerial(name)) + " -o " + quote(ogg + ".part") + " " + quote(wav) +
                      " >/dev/null 2>&1";
    bool ok = std::system(cmd.c_str()) == 0;
    // Removed before the result is looked at, so a failed encode leaves no WAV behind either.
    std::filesystem::remove(wav, ec);
    if (!ok)
        return false;
    std::filesystem::rename(ogg + ".part", ogg, ec);
    return !ec;
}

// Rises over attack seconds, holds, then falls to zero over the last 40% of dur. With dur 0.3 the
// fall takes 0.12 seconds, so t = 0.24 gives 0.5. The floor of 0.01 prevents a division by zero
// for very short sounds.
float envelope(float t, float dur, float attack = 0.005f) {
    float a = std::min(1.f, t / attack);
    float r = std::clamp((dur - t) / std::max(0.01f, dur * 0.4f), 0.f, 1.f);
    return a * r;
}

// Computes one sample at a time from its time t and its position u, which runs from 0 to 1. A kind
// that matches no name ends up as the fanfare.
std::vector<float> synthEffect(const std::string& kind, float freq, float dur) {
    size_t n = static_cast<size_t>(dur * kRate);
    std::vector<float> s(n);
    uint32_t noise = 12345;
    auto rnd = [&] {
        // Unsigned overflow is the modulo of this generator. The upper 24 bits are scaled to the
        // range from -1 up to just below 1.
        noise = noise * 1664525u + 1013904223u;
        return static_cast<float>(noise >> 8) / 8388608.f - 1.f;
    };
    float phase = 0;
    float lp = 0;
    for (size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / kRate, u = t / dur, v = 0;
        if (kind == "tick") {
            v = std::sin(2 * kPi * freq * t) * std::exp(-t * 90) + rnd() * 0.3f * std::exp(-t * 200);
        } else if (kind == "pop") {
            // The pitch slides from 1.5 down to 0.8 times freq. With a moving pitch the phase has
            // to be summed step by step; sin(2 * kPi * f * t) would bend it wrongly. The sweep
            // does the same.
            float f = freq * (1.5f - 0.7f * u);
            phase += 2 * kPi * f / kRate;
            v = std::sin(phase) * std::exp(-t * 30);
        } else if (kind == "blip") {
            v = (std::sin(2 * kPi * freq * t) + 0.3f * std::sin(4 * kPi * freq * t)) * envelope(t, dur);
        } else if (kind == "chime") {
            // Root, fifth and octave enter 0.06 seconds apart and ring on over one another.
            for (int k = 0; k < 3; ++k) {
                float f = freq * (k == 0 ? 1.f : (k == 1 ? 1.5f : 2.f));
                float start = 0.06f * static_cast<float>(k);
                if (t >= start)
                    v += std::sin(2 * kPi * f * (t - start)) * std::exp(-(t - start) * 6) * 0.5f;
            }
        } else if (kind == "sweep") {
            float f = freq * (1.f + 2.f * u);
            phase += 2 * kPi * f / kRate;
            v = (std::sin(phase) + 0.2f * rnd()) * envelope(t, dur, 0.02f);
        } else if (kind == "whoosh") {
            // Smooths the noise with a filter that opens towards the middle, where the factor
            // reaches 0.3, and closes again, so the sound is brightest and loudest halfway.
            lp += (rnd() - lp) * (0.05f + 0.25f * std::sin(kPi * u));
            v = lp * 2.5f * std::sin(kPi * u);
        } else if (kind == "buzz") {
            // Two saws 2% apart drift in and out of step: at 660 Hz they beat about 13 times a
            // second.
            float saw = 2 * std::fmod(freq * t, 1.f) - 1;
            float saw2 = 2 * std::fmod(freq * 1.02f * t, 1.f) - 1;
            v = (saw + saw2) * 0.35f * envelope(t, dur, 0.01f);
        } else if (kind == "alarm") {
            // Repeats every half second: 0.18 seconds of tone, then silence.
            float beat = std::fmod(t, 0.5f);
            v = beat < 0.18f ? std::sin(2 * kPi * freq * t) * envelope(beat, 0.18f) : 0.f;
        } else if (kind == "coins") {
            // Four overlapping pings, 0.08 seconds apart, each higher by 12% of freq: 660, 739,
            // 818 and 898 Hz.
            for (int k = 0; k < 4; ++k) {
                float start = 0.08f * static_cast<float>(k);
                if (t >= start) {
                    float tt = t - start;
                    v += (std::sin(2 * kPi * freq * (1 + 0.12f * static_cast<float>(k)) * tt) +
                          0.5f * std::sin(2 * kPi * freq * 2.7f * tt)) *
                         std::exp(-tt * 18) * 0.4f;
                }
            }
        } else {  // fanfare: a rising major arpeggio with a held last note
            const float steps[4] = {1.f, 1.26f, 1.5f, 2.f};
            // The first three notes take a sixth of the time each and the fourth holds for the
            // remaining half. With dur 0.6 they start at 0, 0.1, 0.2 and 0.3.
            int k = std::min(3, static_cast<int>(u * 6));
            float start = dur / 6 * static_cast<float>(k);
            float f = freq * steps[k];
            float tt = t - start;
            v = (std::sin(2 * kPi * f * t) + 0.4f * std::sin(4 * kPi * f * t) +
                 0.2f * std::sin(6 * kPi * f * t)) *
                0.5f * std::min(1.f, tt / 0.01f) * (k == 3 ? envelope(t, dur) : std::exp(-tt * 4));
        }
        // Leaves headroom for the summed voices; peaks that still pass 1 are clamped in writeWav.
        s[i] = v * 0.6f;
    }
    return s;
}

// A friendly looping tune: a chord progression with bass, arpeggio and soft drums. Each stage has
// its own key and tempo so the stages sound different.
std::vector<float> synthTune(int stage, float dur) {
    size_t n = static_cast<size_t>(dur * kRate);
    std::vector<float> s(n);
    // Semitones from 220 Hz. Keys repeat after 13 stages and tempos after 7, so a pair comes back
    // only after 91. Stage 3 gets 7 semitones, about 330 Hz, at 118 beats a minute.
    const float keys[13] = {0, 2, 5, 7, -3, 4, -5, 9, 1, -2, 6, 3, 8};
    float root = 220.f * std::pow(2.f, keys[stage % 13] / 12.f);
    float bpm = 100.f + 6.f * static_cast<float>(stage % 7);
    float beat = 60.f / bpm;
    // Semitones above the root, one chord per bar of four beats. At 100 beats a minute the four
    // bars last 9.6 seconds.
    const int progression[4][3] = {{0, 4, 7}, {-3, 0, 4}, {5, 9, 12}, {7, 11, 14}};
    uint32_t noise = 777u + static_cast<uint32_t>(stage);
    for (size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / kRate;
        int bar = static_cast<int>(t / (beat * 4)) % 4;
        float inBeat = std::fmod(t, beat);
        int eighth = static_cast<int>(t / (beat / 2));
        const int* chord = progression[bar];
        // Walks up the three chord notes, then the same three an octave higher. Eighth 4 picks
        // index 1 plus an octave: 4 + 12 = 16 semitones in the first chord.
        float note =
            root * std::pow(2.f, static_cast<float>(chord[eighth % 3] + 12 * ((eighth / 3) % 2)) / 12.f);
        float inEighth = std::fmod(t, beat / 2);
        float arp = std::sin(2 * kPi * note * t) * std::exp(-inEighth * 8) * 0.22f;
        float bassF = root / 2 * std::pow(2.f, static_cast<float>(chord[0]) / 12.f);
        float bass = (std::sin(2 * kPi * bassF * t) + 0.3f * std::sin(4 * kPi * bassF * t)) * 0.25f *
                     std::exp(-inBeat * 3);
        float pad = 0;
        for (int k = 0; k < 3; ++k)
            pad += std::sin(2 * kPi * root * std::pow(2.f, static_cast<float>(chord[k]) / 12.f) * t) * 0.05f;
        noise = noise * 1664525u + 1013904223u;
        float hat = (static_cast<float>(noise >> 8) / 8388608.f - 1.f) * std::exp(-inEighth * 60) * 0.06f;
        // The squared term makes the pitch drop within the beat, from 90 Hz at its start to 60 Hz
        // a quarter second in.
        float kick = std::sin(2 * kPi * 60 * inBeat * (1.5f - inBeat)) * std::exp(-inBeat * 14) * 0.3f;
        float fade = std::min(1.f, std::min(t, dur - t) / 0.05f);  // no clicks at the loop point
        s[i] = (arp + bass + pad + hat + kick) * fade;
    }
    return s;
}

}  // namespace

// Writes 16-bit mono PCM with a hand-made header. Numbers go out in the machine's byte order,
// which matches WAV on little-endian machines.
bool writeWav(const std::string& file, const std::vector<float>& samples, int rate) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f)
        return false;
    auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
    uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    // The size counts what follows it: 4 bytes of WAVE, 24 of format chunk and 8 of data header
    // make 36, plus the samples.
    u32(36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);
    u16(1);
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate * 2));
    u16(2);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(bytes);
    for (float v : samples) {
        // Clamping comes before the cast, so a loud sample flattens instead of wrapping round to
        // the opposite sign.
        auto s = static_cast<int16_t>(std::lround(std::clamp(v, -1.f, 1.f) * 32000.f));
        std::fwrite(&s, 2, 1, f);
    }
    return std::fclose(f) == 0;
}

// The work is only prepared here. The lambdas capture copies, so a job does not depend on entry
// once it is made.
SoundJob makeSoundJob(const assets::ManifestEntry& entry, const std::string& output,
                      const std::string& tmpDir) {
    SoundJob job;
    job.output = output;
    job.label = entry.path;
    // Named after the entry's path, so jobs running at once do not share a WAV.
    std::string wav = tmpDir + "/" + std::to_string(std::hash<std::string>{}(entry.path)) + ".wav";
    // A callout is spoken whatever its synth value says; other entries default to a blip.
    std::string synth = entry.kind == "callout" ? "voice" : entry.value("synth", "blip");
    if (synth == "voice") {
        std::string say = entry.value("say", entry.path);
        job.run = [say, wav, output] {
            // A cheerful caller: a bit faster and higher than espeak's default.
            std::string cmd =
                "espeak-ng -v en-us -s 150 -p 60 -w " + quote(wav) + " " + quote(say) + " >/dev/null 2>&1";
            if (std::system(cmd.c_str()) != 0)
                return false;
            return encode(wav, output, 1);
        };
    } else if (synth == "tune") {
        int stage = entry.intValue("stage", 0);
        float dur = static_cast<float>(entry.doubleValue("dur", 16));
        job.run = [stage, dur, wav, output] {
            return writeWav(wav, synthTune(stage, dur), kRate) && encode(wav, output, 0);
        };
    } else {
        float freq = static_cast<float>(entry.doubleValue("freq", 660));
        float dur = static_cast<float>(entry.doubleValue("dur", 0.3));
        job.run = [synth, freq, dur, wav, output] {
            return writeWav(wav, synthEffect(synth, freq, dur), kRate) && encode(wav, output, 2);
        };
    }
    return job;
}

// Blocks until the jobs are done and returns how many failed; a failure does not stop the others.
int runJobs(std::vector<SoundJob>& jobs, unsigned threads,
            const std::function<void(const SoundJob&, bool)>& progress) {
    std::atomic<size_t> next{0};
    std::atomic<int> failed{0};
    std::mutex progressMutex;
    auto worker = [&] {
        // The atomic counter gives each index to exactly one worker, and a worker stops when it
        // draws one past the end.
        for (size_t i = next++; i < jobs.size(); i = next++) {
            bool ok = jobs[i].run();
            if (!ok)
                ++failed;
            // Taken after the job has run, so jobs overlap while calls to progress come one at a
            // time.
            std::lock_guard lock(progressMutex);
            progress(jobs[i], ok);
        }
    };
    std::vector<std::thread> pool;
    // A thread count of 0 still starts one worker.
    for (unsigned t = 0; t < std::max(1u, threads); ++t)
        pool.emplace_back(worker);
    for (auto& t : pool)
        t.join();
    return failed.load();
}

}  // namespace assetgen
