// A pack with broken and missing files: the game keeps running, says so once per file, and draws a
// placeholder of the size the manifest gives, so every screen keeps its layout.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>

#include "BuildPaths.h"
#include "support/ChildProcess.h"
#include "support/Picture.h"
#include "support/TextLines.h"

namespace fs = std::filesystem;
using namespace desktoptest;

namespace {

const Rgb kTeal{0, 128, 128};

bool teal(const Rgb& c) {
    return colourDistance(c, kTeal) < 30;
}

// Lines naming the file itself (not a longer name that starts with it).
int linesMentioning(const std::string& output, const std::string& file) {
    int n = 0;
    for (const std::string& line : linesOf(output)) {
        auto at = line.find(file);
        if (at == std::string::npos)
            continue;
        char after = at + file.size() < line.size() ? line[at + file.size()] : ' ';
        n += (std::isalnum(static_cast<unsigned char>(after)) || after == '_' || after == '.') ? 0 : 1;
    }
    return n;
}

// Frame pixel of a design point in a 960 x 640 frame.
int px(double x) {
    return static_cast<int>(x);
}
int py(double y) {
    return static_cast<int>(640.0 - y);
}

}  // namespace

TEST(BrokenPack, PlaceholdersOfTheManifestSizeAndOneLinePerFile) {
    ScopedTempDir temp("bingo-broken-pack");
    const std::string& work = temp.path();
    const std::string pack = work + "/pack";
    fs::create_directories(pack + "/UI");
    fs::copy_file(BINGO_SOURCE_MANIFEST, pack + "/manifest");
    // A good background of one colour, a spinner that is not a picture, a truncated button; the
    // dialog box and its header are missing.
    ASSERT_TRUE(writeSolidPng(pack + "/UI/loading.jpg", 960, 640, kTeal));
    std::ofstream(pack + "/UI/icon_loading_yellow.png") << "this is not a picture";
    ASSERT_TRUE(writeSolidPng(work + "/button.png", 220, 64, {200, 40, 40}));
    {
        std::string bytes = readText(work + "/button.png");
        std::ofstream(pack + "/UI/btn_tryagain.png", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }

    std::string output;
    auto code = runProgram(
        BINGO_PROGRAM,
        {"--headless", "--data-dir", work + "/data", "--assets", pack, "--screenshot-tour", work + "/tour"},
        240.0, output);
    ASSERT_EQ(code, 0) << output;

    // One line in the diagnostic log for each broken or missing file, however often the game asks for it.
    const std::string log = readText(work + "/data/bingo.log");
    for (const char* file : {"UI/icon_loading_yellow.png", "UI/btn_tryagain.png", "UI/dlg_bg.png",
                             "UI/header_connection_error.png", "UI/main_bg.png"}) {
        EXPECT_EQ(linesMentioning(log, file), 1) << file << "\n" << log;
    }
    EXPECT_EQ(linesMentioning(log, "UI/loading.jpg"), 0) << log;

    Picture check;
    ASSERT_TRUE(check.load(work + "/tour/01-configuration-check.png")) << output;
    // The background is the good picture; the spinner's placeholder is 40 x 40 at (314, 137), turning,
    // so it covers its centre and stays within 46 points of it.
    EXPECT_GT(check.share(0, 0, 960, 640, teal), 0.8);
    EXPECT_FALSE(teal(check.mean(px(306), py(145), px(322), py(129))));
    for (auto [dx, dy] : {std::pair{0, 50}, {0, -50}, {-50, 0}, {-50, 50}, {-50, -50}})
        EXPECT_TRUE(teal(check.at(px(314 + dx), py(137 + dy)))) << dx << "," << dy;

    Picture dialog;
    ASSERT_TRUE(dialog.load(work + "/tour/02-connection-error.png")) << output;
    // The missing 720 x 500 box is a placeholder of that size, centred: inside its edges nothing of the
    // background shows, just outside them the background does.
    for (auto [x, y] : {std::pair{140, 320}, {820, 320}, {480, 80}, {480, 560}})
        EXPECT_FALSE(teal(dialog.at(px(x), py(y)))) << "inside at " << x << "," << y;
    for (auto [x, y] : {std::pair{100, 320}, {860, 320}, {480, 50}, {480, 590}})
        EXPECT_TRUE(teal(dialog.at(px(x), py(y)))) << "outside at " << x << "," << y;
}
