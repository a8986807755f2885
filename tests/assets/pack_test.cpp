// The generated pack, read the way the game reads it: pictures through the engine's decoder, sheets,
// fonts and particle files through the engine's parsers, at the sizes the manifest gives.

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "AssetManifest.h"
#include "BuildPaths.h"
#include "engine/services/ImageDecoder.h"
#include "engine/ui/BMFontData.h"
#include "engine/ui/ParticleConfig.h"
#include "engine/ui/SpriteSheetData.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string and no exception, so the callers fail at
// their own comparison or parser check.
std::string readFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

engine::DecodedImage decodeFile(const std::string& file) {
    std::string bytes = readFile(file);
    return engine::decodeImage(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

// The slash stays on the result, so a file name can be appended directly: "comm/numbers.plist"
// gives "comm/", and a path without a folder gives "".
std::string folderOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// Asks the shell whether it can find the program; a zero status from std::system means yes.
bool onPath(const char* program) {
    const std::string cmd = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// Checks every file of `manifest` in the pack at `root`; `checkSounds` false skips the sound files.
void expectPackMatches(const assets::Manifest& manifest, const std::string& root, bool checkSounds) {
    // Frames are grouped by sheet path in a pass of their own, so a sheet can be compared with its
    // full set wherever the frame lines stand in the manifest.
    std::map<std::string, std::vector<const assets::ManifestEntry*>> framesBySheet;
    for (const auto& e : manifest.entries()) {
        if (e.kind == "frame")
            framesBySheet[e.path].push_back(&e);
    }
    for (const auto& e : manifest.entries()) {
        const std::string file = root + "/" + e.path;
        // Adds the entry's kind and path to any failure message in this turn of the loop; without
        // it a bare size mismatch would not say which file is meant.
        SCOPED_TRACE(e.kind + " " + e.path);
        // A frame has no file of its own; it is checked when its sheet comes up.
        if (e.kind == "frame")
            continue;
        // Sounds are not decoded. The check reads the four bytes that open an Ogg page, and a
        // missing file fails it too, since it reads as empty. With checkSounds false even their
        // existence goes unchecked.
        if (e.kind == "sound" || e.kind == "music" || e.kind == "callout") {
            if (checkSounds) {
                EXPECT_EQ(readFile(file).substr(0, 4), "OggS");
            }
            continue;
        }
        // A failed ASSERT leaves this function, so later entries are not checked, but the calling
        // test carries on. ASSERT also needs a function returning void, so keep that return type.
        ASSERT_TRUE(fs::exists(file));
        if (e.kind == "image") {
            auto picture = decodeFile(file);
            ASSERT_TRUE(picture.error.empty()) << picture.error;
            EXPECT_EQ(picture.width, e.width);
            EXPECT_EQ(picture.height, e.height);
        } else if (e.kind == "sheet") {
            engine::SpriteSheetData sheet;
            std::string error;
            ASSERT_TRUE(engine::parseSpriteSheet(readFile(file), sheet, error)) << error;
            EXPECT_EQ(sheet.skippedFrames, 0);
            // The sheet names its texture relative to its own folder, so that folder goes back in
            // front before the atlas is opened.
            auto atlas = decodeFile(root + "/" + folderOf(e.path) + sheet.textureFileName);
            ASSERT_TRUE(atlas.error.empty()) << sheet.textureFileName << ": " << atlas.error;
            std::map<std::string, const engine::SpriteFrameData*> byName;
            for (const auto& f : sheet.frames)
                byName[f.name] = &f;
            // The map folds duplicate names together, so equal counts plus the lookup of each
            // wanted name below mean the sheet holds the listed frames and no others.
            EXPECT_EQ(byName.size(), framesBySheet[e.path].size());
            for (const auto* wanted : framesBySheet[e.path]) {
                auto it = byName.find(wanted->frame);
                ASSERT_NE(it, byName.end()) << wanted->frame;
                const auto& f = *it->second;
                // The manifest size is compared with the original size, not with the rect in the
                // atlas, so a frame may be packed into a different area and still pass.
                EXPECT_EQ(f.originalSize.width, wanted->width) << wanted->frame;
                EXPECT_EQ(f.originalSize.height, wanted->height) << wanted->frame;
                // The rect keeps the unrotated size, so the space a rotated frame takes in the
                // atlas has its sides swapped: a 60x58 frame then covers 58 across and 60 down.
                // Without the swap the bounds checks below would measure the wrong sides.
                const float w = f.rotated ? f.rect.size.height : f.rect.size.width;
                const float h = f.rotated ? f.rect.size.width : f.rect.size.height;
                EXPECT_LE(f.rect.origin.x + w, static_cast<float>(atlas.width)) << wanted->frame;
                EXPECT_LE(f.rect.origin.y + h, static_cast<float>(atlas.height)) << wanted->frame;
            }
        } else if (e.kind == "font") {
            engine::BMFontData font;
            std::string error;
            ASSERT_TRUE(engine::parseBMFont(readFile(file), font, error)) << error;
            EXPECT_EQ(font.skippedEntries, 0);
            // Checked before pages[0] is read below, because indexing a map with a missing key
            // would quietly add an empty name.
            ASSERT_EQ(font.pages.count(0), 1u);
            auto page = decodeFile(root + "/" + folderOf(e.path) + font.pages[0]);
            ASSERT_TRUE(page.error.empty()) << page.error;
            // Glyph positions are given in a page of scaleW by scaleH, so a picture of another
            // size would put them in the wrong place.
            EXPECT_EQ(page.width, font.scaleW);
            EXPECT_EQ(page.height, font.scaleH);
            // What the game writes in bitmap fonts: counts, "+10 XP", "round over", "ready?", "GO".
            for (char c : std::string("0123456789+-:x?! abcdefghijklmnopqrstuvwxyzGOXP")) {
                // All these characters are ASCII, so the cast from char cannot turn negative and
                // look up a wrong code.
                ASSERT_NE(font.glyph(static_cast<uint32_t>(c)), nullptr) << "glyph '" << c << "'";
            }
            // A glyph can be listed and still have no area, so one digit is also asked for a real
            // width.
            EXPECT_GT(font.glyph('0')->rect.size.width, 0);
        } else if (e.kind == "particle") {
            engine::ParticleConfig config;
            int bad = 0;
            std::string error;
            ASSERT_TRUE(engine::parseParticleConfig(readFile(file), config, bad, error)) << error;
            // The parser can succeed and still count bad values, so success alone is not enough.
            EXPECT_EQ(bad, 0);
            // The texture is a bare name such as star.png; the next check looks for it in the
            // particle file's own folder.
            EXPECT_EQ(config.textureFileName, e.value("texture"));
            EXPECT_TRUE(fs::exists(root + "/" + folderOf(e.path) + config.textureFileName));
        }
    }
}

}  // namespace

TEST(AssetGenerator, MakesFilesTheEngineReadsAtTheManifestSizes) {
    const std::string assetgen = BINGO_ASSETGEN;
    if (assetgen.empty())
        GTEST_SKIP() << "the generator is built with the desktop backend only (BINGO_DESKTOP=OFF)";
    // The process id keeps test runs going on at the same time apart. The folder is cleared first
    // because a failed ASSERT returns before the cleanup at the end.
    const fs::path work = fs::temp_directory_path() / ("bingo-assetgen-" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work);
    // A small manifest that still reaches each branch of expectPackMatches: its ranges make two
    // backgrounds and twelve number frames, and with cell_invalid.png the sheet holds 13 frames.
    const std::string manifestText =
        "palette 1 name=Meadow fill=#8fd16a fill2=#2f8a3c edge=#1e5e27\n"
        "image UI/btn.png 120x48 shape=button fill=#eb3b5a edge=#8c1f2f text=\"Go\" ink=#ffffff\n"
        "image Theme/{1..2}/bg.jpg 96x64 shape=stagebg stage=1\n"
        "image UI/ball.png 84x84 shape=ball fill=#2e86de edge=#174a80 text=B\n"
        "sheet comm/numbers.plist texture=comm/numbers.png\n"
        "frame comm/numbers.plist {1..12}.png 60x60 shape=number text=$1 ink=#1c2340\n"
        "frame comm/numbers.plist cell_invalid.png 60x58 shape=cross fill=#eb3b5a edge=#8c1f2f\n"
        "font UI/xp.fnt size=24 face=bold fill=#e9d8ff edge=#5b2a8c\n"
        "image comm/ps/star.png 32x32 shape=glow fill=#ffe680\n"
        "particle comm/ps/star.plist texture=star.png fill=#ffd54a fill2=#ff6b9a\n"
        "sound music/tap.ogg synth=pop freq=900 dur=0.08\n";
    const std::string manifestFile = (work / "manifest").string();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the generator opens it.
    std::ofstream(manifestFile) << manifestText;
    const std::string out = (work / "pack").string();
    const std::string log = (work / "log.txt").string();
    // The quotes keep paths with spaces in one piece, and 2>&1 after the redirection sends errors
    // to the same log, which the failure messages print.
    const std::string cmd = "'" + assetgen + "' --manifest '" + manifestFile + "' --out '" + out +
                            "' --jobs 2 > '" + log + "' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << readFile(log);
    // Progress lines while it works, and a summary.
    EXPECT_NE(readFile(log).find("assets: 1/"), std::string::npos) << readFile(log);
    EXPECT_NE(readFile(log).find("files in"), std::string::npos) << readFile(log);

    const assets::Manifest manifest = assets::Manifest::parse(manifestText);
    // The only sound here is a synthesized one with nothing spoken, so oggenc alone decides
    // whether it is checked; the built pack below also asks for espeak-ng.
    expectPackMatches(manifest, out, onPath("oggenc"));
    // The pack carries its manifest (the game's placeholder sizes).
    EXPECT_EQ(readFile(out + "/manifest"), manifestText);
    // A picture has the look asked for: the button's middle is its fill colour, not transparent.
    auto button = decodeFile(out + "/UI/btn.png");
    ASSERT_TRUE(button.error.empty());
    // Four bytes per pixel, rows from the top: for the 120x48 button this is row 12, column 8, so
    // (12 * 120 + 8) * 4 = 5792. Offsets 0, 2 and 3 from there are red, blue and alpha.
    const size_t at = (static_cast<size_t>(button.height) / 4 * static_cast<size_t>(button.width) + 8) * 4;
    EXPECT_GT(button.rgba[at + 3], 200);
    EXPECT_GT(button.rgba[at], button.rgba[at + 2]);  // red-ish, as fill=#eb3b5a
    fs::remove_all(work);
}

TEST(AssetGenerator, ABrokenManifestMakesNoPack) {
    const std::string assetgen = BINGO_ASSETGEN;
    if (assetgen.empty())
        GTEST_SKIP() << "the generator is built with the desktop backend only (BINGO_DESKTOP=OFF)";
    const fs::path work = fs::temp_directory_path() / ("bingo-assetgen-bad-" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work);
    // The first line is good, so the run has to fail because of the second one alone.
    std::ofstream(work / "manifest") << "image UI/a.png 10x10\nimage UI/b.png tenxten\n";
    const std::string stamp = (work / "stamp").string();
    const std::string cmd = "'" + assetgen + "' --manifest '" + (work / "manifest").string() + "' --out '" +
                            (work / "pack").string() + "' --stamp '" + stamp + "' > '" +
                            (work / "log").string() + "' 2>&1";
    EXPECT_NE(std::system(cmd.c_str()), 0);
    EXPECT_NE(readFile((work / "log").string()).find("line 2"), std::string::npos);
    EXPECT_FALSE(fs::exists(stamp));  // the build does not take it for done
    fs::remove_all(work);
}

TEST(BuiltPack, HoldsEveryManifestFileAsTheManifestDescribesIt) {
    if (!BINGO_PACK_BUILT)
        GTEST_SKIP() << "this configuration builds no asset pack (BINGO_ASSETS=OFF)";
    std::string error;
    auto manifest = assets::Manifest::load(std::string(BINGO_SOURCE_DIR "/assets/manifest"), &error);
    ASSERT_TRUE(manifest.has_value()) << error;
    // Refused lines leave no entry, so their files would go unchecked below; the manifest must be
    // free of errors first.
    ASSERT_TRUE(manifest->errors().empty());
    // Both tools are needed before sounds are checked; if either is absent, all sound files are
    // passed over.
    expectPackMatches(*manifest, BINGO_PACK_DIR, onPath("oggenc") && onPath("espeak-ng"));
    // Compared byte for byte, so a pack made from an earlier manifest fails even if its files
    // still fit.
    EXPECT_EQ(readFile(std::string(BINGO_PACK_DIR "/manifest")),
              readFile(std::string(BINGO_SOURCE_DIR "/assets/manifest")));
}
