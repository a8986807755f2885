// assetgen: builds the game's resource pack from assets/manifest.
//   assetgen --manifest FILE --out DIR [--jobs N] [--stamp FILE]
// Pictures are redrawn on every run (they take seconds); sounds are kept when their recipe has not
// changed, because encoding is the slow part.

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "AssetManifest.h"
#include "Looks.h"
#include "Pack.h"
#include "Sounds.h"
#include "Text.h"

namespace {

// Goes in front of each sound's recipe in the index. Raising it makes every stored recipe differ,
// so all sounds are encoded again; that is needed when the synthesis code changes, because the
// manifest text alone would not show it.
constexpr const char* kSoundRecipeVersion = "sound-2";

// Shared by the sound workers and the drawing thread, hence the lock held in step(). The total has
// to be set before the first step, as the buckets are computed from it.
struct Progress {
    std::mutex mutex;
    int done = 0;
    int total = 0;
    int lastPrinted = -1;
    void step(const std::string& what) {
        std::lock_guard lock(mutex);
        ++done;
        // One line every 5% keeps logs short but shows movement.
        int bucket = total > 0 ? done * 20 / total : 20;
        // With 200 files, step 1 prints (bucket 0 differs from the initial -1), steps 2 to 9 stay
        // silent, and step 10 prints again because 10 * 20 / 200 is 1. With 20 files or fewer
        // every step reaches a new bucket and prints.
        if (bucket != lastPrinted || done == total) {
            lastPrinted = bucket;
            std::printf("assets: %d/%d %s\n", done, total, what.c_str());
            std::fflush(stdout);
        }
    }
};

// Flattens a manifest entry to one line of text, which serves as its fingerprint: a change in
// size, frame or any value gives another string, and the sound is made again.
std::string recipe(const assets::ManifestEntry& e) {
    std::ostringstream r;
    r << e.kind << ' ' << e.path << ' ' << e.frame << ' ' << e.width << 'x' << e.height;
    for (const auto& [k, v] : e.values)
        r << ' ' << k << '=' << v;
    return r.str();
}

// Reads the path-to-recipe lines of the last run. A missing file gives an empty map, so every
// sound counts as new.
std::map<std::string, std::string> readIndex(const std::string& file) {
    std::map<std::string, std::string> index;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // Splits at the first tab only: a path must not hold one, while a recipe may. Lines
        // without a tab are skipped, which just causes that sound to be made again.
        auto tab = line.find('\t');
        if (tab != std::string::npos)
            index[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return index;
}

constexpr const char* kUsage = "usage: assetgen --manifest FILE --out DIR [--jobs N] [--stamp FILE]\n";

// A usage error: one line naming what is wrong.
int usageError(const std::string& what) {
    std::fprintf(stderr, "assetgen: %s (see --help)\n", what.c_str());
    // Exit code 2 marks a wrong command line; a build that fails returns 1.
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string manifestPath, outDir, stampPath;
    // hardware_concurrency() may return 0 when the count is unknown, so at least two jobs are
    // assumed.
    unsigned jobs = std::max(2u, std::thread::hardware_concurrency());
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves i on only when there is a value to take, so the loop does not read that value as
        // an option. As the last argument, an option gets null.
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--help" || a == "-h") {
            std::printf("%s", kUsage);
            return 0;
        }
        // Unknown names are turned away first, so the final else below can only mean a known
        // option without its value.
        if (a != "--manifest" && a != "--out" && a != "--stamp" && a != "--jobs")
            return usageError("unknown option " + a);
        if (a == "--manifest" && (v = next()))
            manifestPath = v;
        else if (a == "--out" && (v = next()))
            outDir = v;
        else if (a == "--stamp" && (v = next()))
            stampPath = v;
        else if (a == "--jobs" && (v = next()))
            jobs = static_cast<unsigned>(std::max(1, std::atoi(v)));
        else
            return usageError(a + " needs a value");
    }
    if (manifestPath.empty() || outDir.empty())
        return usageError("--manifest and --out are needed");

    auto started = std::chrono::steady_clock::now();
    std::string error;
    // Has to outlive everything below: the lists and the look-up map hold pointers to its entries.
    auto manifest = assets::Manifest::load(manifestPath, &error);
    if (!manifest) {
        std::fprintf(stderr, "assetgen: %s\n", error.c_str());
        return 1;
    }
    for (const auto& e : manifest->errors())
        std::fprintf(stderr, "assetgen: %s\n", e.c_str());
    if (!manifest->errors().empty())
        return 1;

    std::vector<const assets::ManifestEntry*> pictures, sheets, fonts, particles;
    // A frame entry's path names the sheet it belongs to, so the frames are grouped under that
    // path and drawn together with the sheet.
    std::map<std::string, std::vector<const assets::ManifestEntry*>> framesBySheet;
    std::vector<const assets::ManifestEntry*> sounds;
    for (const auto& e : manifest->entries()) {
        if (e.kind == "image")
            pictures.push_back(&e);
        else if (e.kind == "sheet")
            sheets.push_back(&e);
        else if (e.kind == "frame")
            framesBySheet[e.path].push_back(&e);
        else if (e.kind == "font")
            fonts.push_back(&e);
        else if (e.kind == "particle")
            particles.push_back(&e);
        else
            sounds.push_back(&e);
    }

    std::filesystem::create_directories(outDir);
    const std::string indexPath = outDir + "/.assetgen-sounds";
    auto oldIndex = readIndex(indexPath);
    std::map<std::string, std::string> newIndex;
    std::string tmpDir = outDir + "/.tmp";
    std::filesystem::create_directories(tmpDir);

    Progress progress;
    // Frames are not counted: a sheet is one step, however many frames it has.
    progress.total =
        static_cast<int>(pictures.size() + sheets.size() + fonts.size() + particles.size() + sounds.size());

    // Sounds first, on worker threads, so that encoding overlaps the drawing below.
    std::vector<assetgen::SoundJob> soundJobs;
    for (const auto* e : sounds) {
        std::string out = outDir + "/" + e->path;
        std::string r = std::string(kSoundRecipeVersion) + " " + recipe(*e);
        newIndex[e->path] = r;
        auto old = oldIndex.find(e->path);
        // A sound is kept only if its recipe is the same and its file is still there; deleting an
        // .ogg is enough to have it made again.
        if (old != oldIndex.end() && old->second == r && std::filesystem::exists(out)) {
            progress.step(e->path + " (unchanged)");
            continue;
        }
        soundJobs.push_back(assetgen::makeSoundJob(*e, out, tmpDir));
    }
    std::atomic<int> soundFailures{0};
    std::mutex failedMutex;
    std::set<std::string> failedSounds;
    // The thread uses locals of main by reference, among them soundJobs, which must not change
    // until the join below.
    std::thread soundThread([&] {
        // Leaves one job for the drawing on this thread: 8 jobs give 7 workers. With one job there
        // is still one worker beside the drawing.
        unsigned workers = jobs > 1 ? jobs - 1 : 1;
        soundFailures = assetgen::runJobs(soundJobs, workers, [&](const assetgen::SoundJob& j, bool ok) {
            if (!ok) {
                std::fprintf(stderr, "assets: could not make %s\n", j.label.c_str());
                std::lock_guard lock(failedMutex);
                failedSounds.insert(j.label);
            }
            progress.step(j.label);
        });
    });

    int pictureFailures = 0;
    {
        assetgen::TextRenderer text;
        // Counted as a failure, but the run goes on, so the other problems are reported too before
        // the exit code becomes 1.
        if (!text.ok()) {
            std::fprintf(stderr, "assetgen: no usable TrueType font (install fonts-liberation)\n");
            ++pictureFailures;
        }
        // Lets a look find another picture's entry by path. emplace keeps the first entry if a
        // path occurs twice.
        std::map<std::string, const assets::ManifestEntry*> byPath;
        for (const auto* e : pictures)
            byPath.emplace(e->path, e);
        const assetgen::PictureLookUp lookUp =
            [&byPath](const std::string& path) -> const assets::ManifestEntry* {
            auto found = byPath.find(path);
            return found != byPath.end() ? found->second : nullptr;
        };
        for (const auto* e : pictures) {
            if (!assetgen::writePicture(outDir + "/" + e->path, assetgen::drawLook(*e, text, lookUp))) {
                std::fprintf(stderr, "assets: could not write %s\n", e->path.c_str());
                ++pictureFailures;
            }
            progress.step(e->path);
        }
        for (const auto* s : sheets) {
            std::vector<assetgen::SheetFrame> frames;
            // A sheet without frame entries gets an empty list here, since operator[] creates it.
            for (const auto* f : framesBySheet[s->path])
                frames.push_back({f->frame, assetgen::drawLook(*f, text, lookUp)});
            std::string texture = s->value("texture");
            // The sheet is given only the file name of its texture, while the texture itself is
            // written under its full path: "ui/a.png" is passed as "a.png".
            std::string textureName = std::filesystem::path(texture).filename().string();
            if (!assetgen::writeSheet(outDir + "/" + s->path, outDir + "/" + texture, textureName, frames)) {
                std::fprintf(stderr, "assets: could not write %s\n", s->path.c_str());
                ++pictureFailures;
            }
            progress.step(s->path);
        }
        for (const auto* f : fonts) {
            if (!assetgen::writeBitmapFont(outDir + "/" + f->path, *f, text)) {
                std::fprintf(stderr, "assets: could not write %s\n", f->path.c_str());
                ++pictureFailures;
            }
            progress.step(f->path);
        }
        for (const auto* p : particles) {
            if (!assetgen::writeParticle(outDir + "/" + p->path, *p))
                ++pictureFailures;
            progress.step(p->path);
        }
    }
    // Must come before the index is written: after the join, failedSounds and soundFailures are
    // final and can be read without the lock.
    soundThread.join();

    // Only sounds that were made (or kept) go into the index, so a failed one is retried next time;
    // an older file left where a new recipe failed is not taken for the new sound.
    {
        // Rewritten from scratch out of the current manifest, so sounds that have left it also
        // leave the index.
        std::ofstream index(indexPath, std::ios::trunc);
        for (const auto& [path, r] : newIndex) {
            if (failedSounds.count(path) == 0 && std::filesystem::exists(outDir + "/" + path))
                index << path << '\t' << r << '\n';
        }
    }
    std::error_code ec;
    // An error here is dropped, as the copy below sets ec anew; leftover temporary files do not
    // fail the build.
    std::filesystem::remove_all(tmpDir, ec);
    // The pack carries its manifest: the game reads the placeholder sizes from it.
    std::filesystem::copy_file(manifestPath, outDir + "/manifest",
                               std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
        std::fprintf(stderr, "assets: could not copy the manifest: %s\n", ec.message().c_str());
        ++pictureFailures;
    }

    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("assets: %d files in %s (%.1f s)\n", progress.total, outDir.c_str(), seconds);
    // Failed sounds only give a warning and leave the exit code at 0, unlike pictures, so a
    // machine without the sound tools can still build a pack.
    if (soundFailures > 0) {
        std::fprintf(stderr,
                     "assets: warning: %d sounds failed (are espeak-ng and vorbis-tools installed?)\n",
                     soundFailures.load());
    }
    if (pictureFailures > 0)
        return 1;
    // Reached only when no picture failure was counted, so a failed run does not renew the stamp.
    if (!stampPath.empty())
        assetgen::writeTextFile(stampPath, "ok\n");
    return 0;
}
