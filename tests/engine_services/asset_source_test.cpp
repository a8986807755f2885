// The pack read from a zip archive laid out as an app's assets, and what a bad archive does: one clear
// log line and the missing-resource fallback (for a picture, the cache's placeholder), never a crash.

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "engine/core/TaskQueue.h"
#include "engine/services/AssetSource.h"
#include "engine/services/FileUtils.h"
#include "engine/services/Texture2D.h"
#include "engine/services/TextureCache.h"
#include "engine/services/ZipLibrary.h"
#include "support/LogCapture.h"
#include "support/PngFile.h"
#include "support/TempFolder.h"
#include "support/TestColours.h"
#include "support/ZipWriter.h"

namespace {

using test_support::kBlue;
using test_support::kRed;

using engine::FileUtils;
using engine::ZipAssetSource;
using test_support::ZipEntry;

const std::string kText = "<plist>a text that deflates well, a text that deflates well</plist>";

// Counts the lines that hold both fragments, in whatever order they stand; a line counts once,
// however often a fragment recurs in it.
int linesWith(const std::vector<std::string>& lines, const std::string& a, const std::string& b = "") {
    int n = 0;
    for (const auto& line : lines)
        n += line.find(a) != std::string::npos && line.find(b) != std::string::npos ? 1 : 0;
    return n;
}

// Each test gets its own folder with a freshly written archive. The fixture keeps the archive both
// as a file to open and as bytes in memory, so that a damaged copy can be made from the bytes
// while the file stays as it was.
class ZipPack : public ::testing::Test {
protected:
    void SetUp() override {
        engine::TaskQueue::shared().bindGameThread();
        // The first test relies on these values: it expects the loaded picture to be 30 pixels
        // wide and to have kRed at pixel (0, 0).
        test_support::writeSolidPng(folder.file("ball.png"), 30, 20, kBlue, kRed);
        png = test_support::readWholeFile(folder.file("ball.png"));
        // The last field says whether the entry is deflated or stored. The same picture goes in
        // both ways, so one expected string checks both ways of reading.
        entries = {
            {"assets/images/ball.png", png, false},
            {"assets/images/ball-deflated.png", png, true},
            {"assets/sheets/text.plist", kText, true},
            {"assets/images/folder.png/", "", false},  // a folder where a file should be
            {"classes.dex", "not part of the pack", false},
        };
        archive = folder.file("app.zip");
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on an archive
        // that was not written.
        ASSERT_TRUE(test_support::writeZip(archive, entries));
        bytes = test_support::readWholeFile(archive);
    }
    void TearDown() override {
        cache.shutdown();
        // FileUtils is one object for the whole process; search paths left in it would reach the
        // tests that run after this one.
        FileUtils::shared().setSearchPaths({});
    }

    // The archive written again with `damaged` instead of its bytes, and made the pack.
    void usePack(const std::string& damaged) {
        // A file of its own, so app.zip keeps its good contents.
        test_support::writeWholeFile(folder.file("damaged.zip"), damaged);
        // The result is not asserted, because some damages make an archive that cannot be opened;
        // the tests judge by the log and by what can be read.
        FileUtils::shared().setResourceArchive(folder.file("damaged.zip"));
    }

    // Declared before the cache and so destroyed after it: the folder is still there while the
    // cache goes.
    test_support::TempFolder folder;
    // In turn: the picture's encoded bytes, the path of the good archive, and the whole of that
    // archive's bytes.
    std::string png, archive, bytes;
    std::vector<ZipEntry> entries;
    engine::TextureCache cache;
};

TEST_F(ZipPack, StoredAndDeflatedEntriesReadAsTheirFiles) {
    ASSERT_TRUE(FileUtils::shared().setResourceArchive(archive));
    FileUtils& files = FileUtils::shared();
    for (const char* name : {"images/ball.png", "images/ball-deflated.png"}) {
        auto read = files.readFile(name);
        ASSERT_TRUE(read.has_value()) << name;
        EXPECT_EQ(std::string(read->begin(), read->end()), png) << name;
        EXPECT_TRUE(files.isFileExist(name)) << name;
        EXPECT_EQ(files.fullPathForFilename(name), "") << "an archive has no paths";
    }
    EXPECT_EQ(files.readText("sheets/text.plist"), kText);
    // Only what lies under assets/ is the pack; folders are not files; names keep their rules.
    EXPECT_FALSE(files.isFileExist("classes.dex"));
    // The archive has this name with a trailing slash, which marks a folder; asking without the
    // slash must not turn it into a file.
    EXPECT_FALSE(files.isFileExist("images/folder.png"));
    EXPECT_FALSE(files.isFileExist("images"));
    test_support::LogCapture log;
    // Taken from assets/, this name would lead to classes.dex, which the archive does hold. The
    // log line therefore shows that the name was refused, not merely that nothing was found.
    EXPECT_FALSE(files.readFile("../classes.dex").has_value());
    EXPECT_EQ(linesWith(log.lines(), "refused"), 1);
    EXPECT_TRUE(files.searchPaths().empty());

    engine::Texture2D* ball = cache.addImage("images/ball-deflated.png");
    ASSERT_NE(ball, nullptr);
    EXPECT_FALSE(ball->placeholder());
    EXPECT_EQ(ball->pixelsWide(), 30);
    EXPECT_EQ(ball->pixelAt(0, 0), kRed);
}

// Each damage: what the pack is made of, the picture asked for, and the log line it must give.
struct Damage {
    // Also the source of the test's name, so it must stay unique after its spaces have become
    // underscores.
    const char* what;
    // Takes the good archive's bytes and returns those to use. The test also compares this pointer
    // to tell which damage it is running.
    std::string (*make)(const std::string& archive);
    const char* picture;
    const char* logLine;  // a fragment of the one line the damage must log ("" for none of its own)
};

// A zip keeps its directory at the end, so the first half holds entry data without the list needed
// to find it.
std::string truncated(const std::string& a) {
    return a.substr(0, a.size() / 2);
}
// The record that closes a zip takes at least 22 bytes, so losing 10 always breaks it, while the
// entries before it stay whole.
std::string cutDirectory(const std::string& a) {
    return a.substr(0, a.size() - 10);
}
std::string notAZip(const std::string&) {
    return "this is not an archive at all";
}
std::string empty(const std::string&) {
    return "";
}
// Changes one bit of the byte 40 places into the entry's data: 0x41 would become 0x51. The length
// and the directory stay the same, so the archive still opens and the damage shows only when the
// entry is read.
std::string flip(const std::string& a, const char* entry) {
    std::string damaged = a;
    const size_t at = test_support::entryDataOffset(a, entry);
    if (at == std::string::npos || at + 40 >= a.size())
        return "";  // the test's own expectation then fails: the entry must be found
    damaged[at + 40] = static_cast<char>(damaged[at + 40] ^ 0x10);
    return damaged;
}
// Stored data has no structure of its own to break; the entry's checksum is what gives the change
// away.
std::string flippedStored(const std::string& a) {
    return flip(a, "assets/images/ball.png");
}
std::string flippedDeflated(const std::string& a) {
    return flip(a, "assets/images/ball-deflated.png");
}
// For the cases where the archive is good and the name asked for is what fails.
std::string unchanged(const std::string& a) {
    return a;
}

// The damages fail at three stages: the first four when the archive is opened, the next two when
// the entry is read, and the last two when the name is looked up, which logs nothing of its own.
const Damage kDamages[] = {
    {"truncated", truncated, "images/ball.png", "cannot open the archive"},
    {"end of its directory cut", cutDirectory, "images/ball.png", "cannot open the archive"},
    {"not a zip", notAZip, "images/ball.png", "cannot open the archive"},
    {"empty file", empty, "images/ball.png", "cannot open the archive"},
    {"flipped byte in a stored entry", flippedStored, "images/ball.png", "is damaged"},
    {"flipped byte in a deflated entry", flippedDeflated, "images/ball-deflated.png", "is damaged"},
    {"missing entry", unchanged, "images/none.png", ""},
    {"folder where the file should be", unchanged, "images/folder.png", ""},
};

class DamagedZipPack : public ZipPack, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedZipPack, LogsAndGivesThePlaceholder) {
    const Damage& d = GetParam();
    const std::string damaged = d.make(bytes);
    // Checked before use, since an entry that was not found would otherwise show up as an archive
    // that cannot be opened and hide the real cause.
    if (d.make == flippedStored || d.make == flippedDeflated) {
        ASSERT_NE(damaged, "") << "the entry's data was not found in the archive";
    }
    // Capturing has to start before usePack, because an archive that cannot be opened is logged
    // while it is being made the pack.
    test_support::LogCapture log;
    usePack(damaged);
    // Asked twice, the damage is still no crash and a placeholder each time.
    for (int round = 0; round < 2; ++round) {
        EXPECT_FALSE(FileUtils::shared().readFile(d.picture).has_value()) << d.what;
        engine::Texture2D* picture = cache.addImage(d.picture);
        ASSERT_NE(picture, nullptr) << d.what;
        EXPECT_TRUE(picture->placeholder()) << d.what;
    }
    if (*d.logLine) {
        // At least one, not exactly one: the picture is read several times over the two rounds,
        // and the test leaves open whether each reading logs the damage.
        EXPECT_GE(linesWith(log.lines(), d.logLine), 1) << d.what;
    }
    // The cache names the picture it could not load, once.
    EXPECT_EQ(linesWith(log.lines(), d.picture, "texture"), 1) << d.what;
    // The other entries of a readable archive are still read.
    if (d.make == flippedStored) {
        // The flipped byte lies in the stored entry alone, so its deflated neighbour must still
        // come out.
        EXPECT_TRUE(FileUtils::shared().readFile("images/ball-deflated.png").has_value());
    }
}

// gtest allows only letters, digits and underscores here, so "not a zip" becomes "not_a_zip".
INSTANTIATE_TEST_SUITE_P(Damage, DamagedZipPack, ::testing::ValuesIn(kDamages), [](const auto& info) {
    std::string name;
    for (const char* c = info.param.what; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
});

TEST_F(ZipPack, AMissingArchiveOrAFolderInItsPlaceIsLoggedAndEmpty) {
    for (const std::string& path : {folder.file("no-such.zip"), folder.path()}) {
        test_support::LogCapture log;
        EXPECT_FALSE(FileUtils::shared().setResourceArchive(path)) << path;
        EXPECT_EQ(linesWith(log.lines(), "cannot open the archive", path), 1) << path;
        EXPECT_FALSE(FileUtils::shared().isFileExist("images/ball.png"));
        EXPECT_FALSE(FileUtils::shared().readFile("images/ball.png").has_value());
    }
}

TEST_F(ZipPack, WithoutLibzipNoArchiveOpensAndTheLogSaysWhy) {
    test_support::LogCapture log;
    // The library is looked up by name at run time. A name that does not exist gives null and two
    // log lines: what failed, and what follows from it.
    const std::unique_ptr<const engine::ZipLibrary> libzip = engine::openZipLibrary("libzip-not-here.so.4");
    EXPECT_EQ(libzip, nullptr);
    EXPECT_EQ(linesWith(log.lines(), "cannot open libzip-not-here.so.4"), 1);
    EXPECT_EQ(linesWith(log.lines(), "no archive can be opened"), 1);

    // Cleared so that the count below covers the source alone.
    log.clear();
    const ZipAssetSource source(archive, libzip.get());
    EXPECT_FALSE(source.isOpen());
    EXPECT_FALSE(source.contains("images/ball.png"));
    EXPECT_FALSE(source.read("images/ball.png").has_value());
    // One line in all: the constructor reports the failure, and the later questions to the closed
    // source add nothing.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(linesWith(log.lines(), "cannot open the archive " + archive, "libzip is not available"), 1);
}

TEST_F(ZipPack, ReadsFromManyThreadsAtOnce) {
    ASSERT_TRUE(FileUtils::shared().setResourceArchive(archive));
    std::vector<std::thread> readers;
    std::atomic<int> good{0};
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                // Threads with odd and even t take different entries at the same i, so stored and
                // deflated data are read side by side.
                auto read =
                    FileUtils::shared().readFile((t + i) % 2 ? "images/ball.png" : "sheets/text.plist");
                good += read && !read->empty() ? 1 : 0;
            }
        });
    }
    // The count is final only after every reader has been joined; 4 threads with 50 reads each
    // make 200.
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(good.load(), 200);
}

TEST(ZipAssetSourceAlone, DescribesItselfByItsPath) {
    test_support::TempFolder folder;
    test_support::writeZip(folder.file("a.zip"), {{"assets/x", "1", false}});
    ZipAssetSource source(folder.file("a.zip"));
    EXPECT_TRUE(source.isOpen());
    EXPECT_EQ(source.describe(), "the archive " + folder.file("a.zip"));
    // Names are given relative to assets/, so the full entry name is not found.
    EXPECT_TRUE(source.contains("x"));
    EXPECT_FALSE(source.contains("assets/x"));
}

}  // namespace
