/*
 * Checks which resource names are accepted, how a name is looked up along the search paths, and
 * how the data folder is stored. The search tests use two temporary folders and the process-wide
 * FileUtils, whose search paths are saved before each of them and put back afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/services/FileUtils.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace {

using engine::FileUtils;

// A ".." counts only as a whole path part: "a..b" and "..hidden" are ordinary names, while
// "a/b/../c" is refused although it would stay inside. Backslashes separate parts as well. Only
// the text of the name is judged, so none of these files has to exist.
TEST(FileUtilsNames, RelativeNamesInsideTheirFolderOnly) {
    struct Case {
        const char* name;
        bool safe;
    };
    const Case cases[] = {
        {"images/ball.png", true},
        {"music/B12.ogg", true},
        {"a..b/c.png", true},
        {"..hidden", true},
        {"./images/x.png", true},
        {"", false},
        {"/etc/passwd", false},
        {"../secret", false},
        {"images/../../x", false},
        {"images/..", false},
        {"..", false},
        {"images\\..\\x", false},
        {"a/b/../c", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileUtils::isSafeResourceName(c.name), c.safe) << c.name;
    }
}

class FileUtilsSearch : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(first.file("images"));
        std::filesystem::create_directories(second.file("images"));
        // The same name with different text in each folder, so the content tells which one was
        // found.
        test_support::writeWholeFile(first.file("images/both.png"), "first");
        test_support::writeWholeFile(second.file("images/both.png"), "second");
        // The length is given because the data holds a zero byte; without it the string would end
        // after four bytes instead of six.
        test_support::writeWholeFile(second.file("images/only-second.png"), std::string("\x89PNG\0\1", 6));
        saved = FileUtils::shared().searchPaths();
        // One path has a trailing slash and one has not, and results from both must look the same.
        FileUtils::shared().setSearchPaths({first.path(), second.path() + "/"});
    }
    void TearDown() override { FileUtils::shared().setSearchPaths(saved); }

    test_support::TempFolder first;
    test_support::TempFolder second;
    std::vector<std::string> saved;
};

TEST_F(FileUtilsSearch, FirstSearchPathHoldingTheFileWins) {
    FileUtils& files = FileUtils::shared();
    EXPECT_EQ(files.fullPathForFilename("images/both.png"), first.file("images/both.png"));
    EXPECT_EQ(files.fullPathForFilename("images/only-second.png"), second.file("images/only-second.png"));
    EXPECT_EQ(files.readText("images/both.png"), "first");
    auto bytes = files.readFile("images/only-second.png");
    // Stops before the empty optional would be read.
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, (std::vector<uint8_t>{0x89, 'P', 'N', 'G', 0, 1}));
    EXPECT_TRUE(files.isFileExist("images/both.png"));
    // A folder is not a file.
    EXPECT_FALSE(files.isFileExist("images"));
}

// A missing file is an ordinary answer and logs nothing; a refused name logs one line, even when
// the file it points to exists.
TEST_F(FileUtilsSearch, MissingIsQuietRefusedLogsOneLine) {
    test_support::LogCapture log;
    FileUtils& files = FileUtils::shared();
    EXPECT_EQ(files.fullPathForFilename("images/none.png"), "");
    EXPECT_FALSE(files.readFile("images/none.png").has_value());
    EXPECT_TRUE(log.lines().empty());
    // The escape names a file that exists, and must still be refused.
    std::string escape =
        "../" + std::filesystem::path(second.path()).filename().string() + "/images/both.png";
    // The name climbs out of the first folder and down into the second, its neighbour.
    EXPECT_FALSE(files.readFile(escape).has_value());
    // An absolute path is refused even though it lies inside a search folder.
    EXPECT_FALSE(files.readFile(second.file("images/both.png")).has_value());
    EXPECT_EQ(log.lines().size(), 2u);
}

// The trailing slash is dropped when the path is stored.
TEST(FileUtilsWritable, KeepsTheDataFolder) {
    FileUtils::shared().setWritablePath("/tmp/data/");
    EXPECT_EQ(FileUtils::shared().writablePath(), "/tmp/data");
    FileUtils::shared().setWritablePath("");
}

}  // namespace
