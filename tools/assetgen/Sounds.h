#pragma once
// Sounds of the pack: effects and music synthesised here as PCM, call-outs spoken by espeak-ng,
// all encoded to Ogg Vorbis by oggenc. Encodes run as parallel jobs.

#include <functional>
#include <string>
#include <vector>

#include "AssetManifest.h"

namespace assetgen {

struct SoundJob {
    std::string output;  // .ogg path
    std::string label;
    std::function<bool()> run;
};

// Makes the job for one sound/music/callout entry; temporary files go to tmpDir.
SoundJob makeSoundJob(const assets::ManifestEntry& entry, const std::string& output,
                      const std::string& tmpDir);

// Runs the jobs on `threads` workers; calls progress after each; returns the number that failed.
int runJobs(std::vector<SoundJob>& jobs, unsigned threads,
            const std::function<void(const SoundJob&, bool)>& progress);

// Writes 16-bit mono PCM as a WAV file.
bool writeWav(const std::string& file, const std::vector<float>& samples, int rate);

}  // namespace assetgen
