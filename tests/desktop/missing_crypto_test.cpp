// Without libcrypto no record of the save can be read or written: the program must stop before it
// starts a game on an unreadable save (whose wallet would read as nothing and whose earnings and
// purchases would be dropped), and leave the save's files as they were.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "BuildPaths.h"
#include "support/ChildProcess.h"

namespace fs = std::filesystem;
using namespace desktoptest;

namespace {

std::map<std::string, std::string> saveFiles(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("bingo.log", 0) != 0)
            files[name] = readText(entry.path().string());
    }
    return files;
}

TEST(MissingLibrary, WithoutLibcryptoTheProgramStopsAndLeavesTheSaveAsItWas) {
    ScopedTempDir temp("bingo-no-crypto");
    const std::string data = temp.path() + "/data";
    const std::vector<std::string> args = {"--headless", "--quit-after", "2", "--data-dir", data};
    std::string output;
    ASSERT_EQ(runProgram(BINGO_PROGRAM, args, 60.0, output), 0) << output;
    const std::map<std::string, std::string> before = saveFiles(data);
    ASSERT_FALSE(before.empty());

    // A file the dynamic linker finds first under libcrypto's name, which is no library.
    const std::string libraries = temp.path() + "/libraries";
    fs::create_directories(libraries);
    std::ofstream(libraries + "/libcrypto.so.3") << "not a library";
    const std::optional<int> exit =
        runProgram(BINGO_PROGRAM, args, 60.0, output, {{"LD_LIBRARY_PATH", libraries}});
    ASSERT_TRUE(exit.has_value());
    EXPECT_EQ(*exit, 1) << output;
    EXPECT_NE(output.find("the save's cipher cannot run"), std::string::npos) << output;
    EXPECT_EQ(saveFiles(data), before);
    const std::string log = readText(data + "/bingo.log");
    EXPECT_NE(log.find("cannot open libcrypto.so.3"), std::string::npos) << log;
}

}  // namespace
