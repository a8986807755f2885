// The diagnostic log file: the previous run kept as .1, a hard size cap that ends on a note, whole lines
// from several threads.
#include "engine/services/LogFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "support/TempFolder.h"
#include "support/TextLines.h"

namespace {

using engine::LogFile;
using test_support::readWholeFile;
using test_support::TempFolder;

// Each open moves the existing file to .1 and replaces the older .1, so after three runs "first
// run" is gone and no .2 appears.
TEST(LogFile, EachRunStartsAfreshAndKeepsThePreviousOneAsDotOne) {
    TempFolder dir;
    const std::string path = dir.file("bingo.log");
    for (const char* run : {"first run", "second run", "third run"}) {
        // Declared inside the loop so that each run's log is destroyed before the next open and
        // before the files are read.
        LogFile log;
        ASSERT_TRUE(log.open(path));
        log.write(run);
    }
    EXPECT_EQ(readWholeFile(path), "third run\n");
    EXPECT_EQ(readWholeFile(path + ".1"), "second run\n");
    EXPECT_FALSE(std::filesystem::exists(path + ".2"));
}

TEST(LogFile, LinesAreOnDiskAsSoonAsTheyAreWritten) {
    TempFolder dir;
    LogFile log;
    ASSERT_TRUE(log.open(dir.file("bingo.log")));
    log.write("before a crash");
    // The log is still open here, so the line must reach the file without help from a close or the
    // destructor.
    EXPECT_EQ(readWholeFile(dir.file("bingo.log")), "before a crash\n");
}

TEST(LogFile, StopsAtItsCapWithANoteAndNeverGrowsPastIt) {
    struct Case {
        size_t cap;
        size_t wholeLines;  // of the 10-byte lines below ("line 0000" + newline)
    };
    const std::string noteText = LogFile::capNote();
    // Division rounds down to whole lines: if the note took 43 bytes, a cap of 1000 would leave
    // 957 and so 95 lines.
    const Case cases[] = {
        {1000, (1000 - noteText.size()) / 10},
        {noteText.size() + 10, 1},  // room for exactly one line and the note
        {noteText.size() + 9, 0},   // not even one line: the note alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("cap " + std::to_string(c.cap));
        TempFolder dir;
        const std::string path = dir.file("bingo.log");
        LogFile log;
        ASSERT_TRUE(log.open(path, c.cap));
        // Four digits keep every line at 10 bytes with its newline; 500 of them make 5000 bytes,
        // well over the 1000-byte cap.
        for (int i = 0; i < 500; ++i) {
            char line[32];
            std::snprintf(line, sizeof line, "line %04d", i);
            log.write(line);
        }
        EXPECT_TRUE(log.capped());
        const std::string text = readWholeFile(path);
        EXPECT_LE(text.size(), c.cap);
        const std::vector<std::string> lines = linesOf(text);
        ASSERT_EQ(lines.size(), c.wholeLines + 1);
        for (size_t i = 0; i < c.wholeLines; ++i) {
            char expected[32];
            std::snprintf(expected, sizeof expected, "line %04zu", i);
            EXPECT_EQ(lines[i], expected);
        }
        EXPECT_EQ(lines.back() + "\n", LogFile::capNote());

        // Short lines that would still fit change nothing once the file is cut.
        log.write("x");
        // In the last case the note leaves 9 bytes under the cap, enough for the 2 bytes of "x"
        // and its newline, yet the text must stay the same.
        EXPECT_EQ(readWholeFile(path), text);
    }
}

TEST(LogFile, AFolderThatCannotBeWrittenIsReportedAndWritesAreHarmless) {
    TempFolder dir;
    LogFile log;
    EXPECT_FALSE(log.open(dir.file("missing-folder/bingo.log")));
    EXPECT_FALSE(log.isOpen());
    log.write("nowhere");
    // Neither the failed open nor the write may create the missing parent folder.
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing-folder")));
}

TEST(LogFile, LinesFromSeveralThreadsStayWhole) {
    TempFolder dir;
    LogFile log;
    ASSERT_TRUE(log.open(dir.file("bingo.log")));
    // Identical lines make the order of the threads irrelevant, while a mixed or split write
    // changes a line's length or the count.
    const std::string line(200, 'a');
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        // Captures by reference are valid because the joins below come before log and line go out
        // of scope.
        writers.emplace_back([&] {
            for (int i = 0; i < 200; ++i)
                log.write(line);
        });
    }
    for (auto& w : writers)
        w.join();
    const std::vector<std::string> lines = linesOf(readWholeFile(dir.file("bingo.log")));
    // 4 threads times 200 lines; at 201 bytes each that is 160,800 bytes, which the default cap
    // must leave room for.
    ASSERT_EQ(lines.size(), 800u);
    for (const auto& l : lines)
        ASSERT_EQ(l, line);
}

}  // namespace
