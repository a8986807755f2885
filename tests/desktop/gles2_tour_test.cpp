// The screenshot tour drawn by the phone's renderer (--renderer gles2, headless: an offscreen EGL
// context on Mesa) against the desktop renderer's picture of the very same frames (--reference-dir).
//
// Tolerance (missShare): a pixel matches when the desktop picture has, at the same place or one pixel
// away, a pixel within kChannelTolerance on every channel; at most kMissShare of a picture's pixels
// may miss.
//
// The default build tours at the design shape and at a tall phone's; slower builds (sanitizers) at the
// design shape only, which still visits every stop.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "BuildPaths.h"
#include "engine/backend/gles2/offscreen/EglOffscreenContext.h"
#include "support/ChildProcess.h"
#include "support/Picture.h"
#include "support/TestScale.h"

namespace fs = std::filesystem;
using namespace desktoptest;

namespace {

constexpr int kChannelTolerance = 8;
constexpr double kMissShare = 0.01;

}  // namespace

TEST(Gles2Tour, EveryScreenMatchesTheDesktopRenderersPicture) {
    // Mesa's software rasteriser draws on the calling thread: its worker threads synchronise in ways a
    // thread checker cannot see, and the pictures are the same either way.
    ::setenv("LP_NUM_THREADS", "0", 0);
    std::string why;
    if (!engine::EglOffscreenContext::create(64, 64, &why))
        GTEST_SKIP() << "no OpenGL ES 2.0 context here: " << why;
    std::vector<std::string> sizes = {"960x640"};
    if (test_support::testSlowdown() == 1)
        sizes.push_back("540x1170");
    for (const std::string& size : sizes) {
        SCOPED_TRACE(size);
        ScopedTempDir work("bingo-gles2-tour");
        const std::string tour = work.path() + "/tour", reference = work.path() + "/reference";
        std::string output;
        const auto code =
            runProgram(BINGO_PROGRAM,
                       {"--headless", "--data-dir", work.path() + "/data", "--seed", "7", "--size", size,
                        "--renderer", "gles2", "--reference-dir", reference, "--screenshot-tour", tour},
                       240.0, output);
        ASSERT_EQ(code, 0) << output;
        const std::vector<std::string> pictures = tourPictures(output);
        ASSERT_GE(pictures.size(), 3u) << output;
        for (const std::string& file : pictures) {
            SCOPED_TRACE(file);
            Picture gles2, desktop;
            std::string error;
            ASSERT_TRUE(gles2.load(file, &error)) << error;
            ASSERT_TRUE(desktop.load(reference + "/" + fs::path(file).filename().string(), &error)) << error;
            ASSERT_EQ(gles2.width(), desktop.width());
            ASSERT_EQ(gles2.height(), desktop.height());
            // The start screen always shows a picture (later screens may be plain while they are built).
            if (file == pictures.front()) {
                // Inside the letterboxed design area.
                const double scale = std::min(gles2.width() / 960.0, gles2.height() / 640.0);
                const int x0 = int((gles2.width() - 960 * scale) / 2),
                          y0 = int((gles2.height() - 640 * scale) / 2);
                EXPECT_LT(gles2.share(x0, y0, gles2.width() - x0, gles2.height() - y0, nearBlack), 0.5);
            }
            EXPECT_LE(missShare(gles2, desktop, kChannelTolerance), kMissShare);
        }
    }
}
