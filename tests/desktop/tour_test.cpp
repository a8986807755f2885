// The screenshot tour of the real bingo program: every picture it writes, and where things sit on the
// first screens. Checks are on regions and colour families, so a new look for the pack does not break
// them but a screen drawn in the wrong place, scaled wrongly or not at all does.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <vector>

#include "BuildPaths.h"
#include "ConfigServer.h"
#include "HttplibListener.h"
#include "ScreenshotTour.h"
#include "support/BuiltPack.h"
#include "support/ChildProcess.h"
#include "support/Picture.h"

namespace fs = std::filesystem;
using namespace desktoptest;

namespace {

struct Tour {
    std::unique_ptr<ScopedTempDir> work = std::make_unique<ScopedTempDir>("bingo-tour");
    std::optional<int> exitCode;
    std::string output;
    std::string dir;
    std::vector<std::string> pictures;  // as the program announced them, in order
};

std::vector<std::string> tourArgs(const Tour& t, const std::vector<std::string>& extraArgs) {
    std::vector<std::string> args = {
        "--headless", "--data-dir", t.work->path() + "/data", "--seed", "7", "--screenshot-tour", t.dir};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    return args;
}

Tour runTour(const std::vector<std::string>& extraArgs) {
    Tour t;
    t.dir = t.work->path() + "/tour";
    // Generous: a sanitizer build on a busy two-core machine is slow.
    t.exitCode = runProgram(BINGO_PROGRAM, tourArgs(t, extraArgs), 240.0, t.output);
    t.pictures = tourPictures(t.output);
    return t;
}

// Tours running side by side: each one's threads meet the others' load, so replies and decoded
// pictures reach it at other moments than they would on a quiet machine.
std::vector<Tour> runToursTogether(const std::vector<std::vector<std::string>>& extraArgs) {
    std::vector<Tour> tours(extraArgs.size());
    std::vector<std::unique_ptr<ChildProcess>> children;
    for (size_t i = 0; i < tours.size(); ++i) {
        tours[i].dir = tours[i].work->path() + "/tour";
        children.push_back(std::make_unique<ChildProcess>());
        EXPECT_TRUE(children.back()->start(BINGO_PROGRAM, tourArgs(tours[i], extraArgs[i]),
                                           tours[i].work->path() + "/output.txt"));
    }
    for (size_t i = 0; i < tours.size(); ++i) {
        tours[i].exitCode = children[i]->waitFor(240.0);
        if (!tours[i].exitCode)
            children[i]->terminate();
        tours[i].output = readText(tours[i].work->path() + "/output.txt");
        tours[i].pictures = tourPictures(tours[i].output);
    }
    return tours;
}

Picture loadPicture(const std::string& file) {
    Picture p;
    std::string error;
    EXPECT_TRUE(p.load(file, &error)) << file << ": " << error;
    return p;
}

std::string nameOf(const std::string& file) {
    return fs::path(file).stem().string();
}

// Where the 960 x 640 design space lands in a frame of the given size (show-all letterbox).
struct Content {
    double scale;
    double x0, y0;  // top-left of the design space in the frame, pixels
    // Frame pixel of a design point (origin bottom-left).
    int px(double x) const { return static_cast<int>(x0 + x * scale); }
    int py(double y) const { return static_cast<int>(y0 + (640.0 - y) * scale); }
};

Content contentFor(int w, int h) {
    double scale = std::min(w / 960.0, h / 640.0);
    return {scale, (w - 960.0 * scale) / 2.0, (h - 640.0 * scale) / 2.0};
}

// The configuration check: a background over the whole design space, the 40 x 40 spinner at (314, 137) and
// the white "Checking game status..." label centred at (500, 137).
void expectConfigurationCheck(const Picture& p, const Content& c) {
    SCOPED_TRACE("configuration check at scale " + std::to_string(c.scale));
    // Nothing of the screen is left black: the background covers the design space.
    EXPECT_LT(p.share(c.px(0), c.py(640), c.px(960), c.py(0), nearBlack), 0.02);
    // The label: white text in its row, right of the spinner.
    const double labelWhite = p.share(c.px(400), c.py(152), c.px(600), c.py(122), nearWhite);
    EXPECT_GT(labelWhite, 0.05);
    EXPECT_LT(labelWhite, 0.8);  // text, not a white block
    // Above and below the label row there is no text.
    EXPECT_LT(p.share(c.px(400), c.py(220), c.px(600), c.py(180), nearWhite), 0.01);
    if (packBuilt()) {
        // The spinner (a ring of dots) stands out from the background beside it, to its left where
        // nothing else is. Without the pack both are placeholders of one pattern.
        const Rgb background = p.mean(c.px(180), c.py(157), c.px(220), c.py(117));
        auto unlikeBackground = [&](const Rgb& px) { return colourDistance(px, background) > 90; };
        EXPECT_GT(p.share(c.px(294), c.py(157), c.px(334), c.py(117), unlikeBackground), 0.08);
        EXPECT_LT(p.share(c.px(180), c.py(157), c.px(220), c.py(117), unlikeBackground), 0.02);

        // The spinner keeps clear of the text: just left of the "C" of "Checking" nothing but background
        // shows, however far the spinner has turned (even its faint dots would count here; the letter's own
        // smoothed edge may take two columns, a texel's worth of them when the picture is scaled up).
        int textLeft = -1;
        for (int x = c.px(320); x < c.px(420) && textLeft < 0; ++x) {
            for (int y = c.py(152); y < c.py(122) && textLeft < 0; ++y)
                textLeft = nearWhite(p.at(x, y)) ? x : -1;
        }
        ASSERT_GE(textLeft, 0) << "no text right of the spinner";
        auto faintlyUnlike = [&](const Rgb& px) { return colourDistance(px, background) > 40; };
        const int gap = std::max(1, static_cast<int>(3 * c.scale));
        const int edge = std::max(2, static_cast<int>(std::ceil(c.scale)));
        EXPECT_EQ(p.share(textLeft - edge - gap, c.py(171), textLeft - edge, c.py(103), faintlyUnlike), 0.0)
            << "the spinner touches the text left of x=" << textLeft;
    }
}

// The margins beside (or above and below) the design space carry the scene's background out to the
// screen's edges: no column or row at an edge is pure black.
void expectLetterboxFilled(const Picture& p, const Content& c) {
    auto pureBlack = [](const Rgb& px) { return px.r == 0 && px.g == 0 && px.b == 0; };
    const int left = static_cast<int>(c.x0), top = static_cast<int>(c.y0);
    if (left > 2 || top > 2) {
        EXPECT_LT(p.share(0, 0, 1, p.height(), pureBlack), 1.0) << "the left edge is black";
        EXPECT_LT(p.share(p.width() - 1, 0, p.width(), p.height(), pureBlack), 1.0) << "the right edge";
        EXPECT_LT(p.share(0, 0, p.width(), 1, pureBlack), 1.0) << "the top edge";
        EXPECT_LT(p.share(0, p.height() - 1, p.width(), p.height(), pureBlack), 1.0) << "the bottom edge";
        // The whole margin, not only its outer edge: hardly a black pixel.
        if (left > 2) {
            EXPECT_LT(p.share(0, 0, left - 1, p.height(), pureBlack), 0.01);
        }
        if (top > 2) {
            EXPECT_LT(p.share(0, 0, p.width(), top - 1, pureBlack), 0.01);
        }
    }
}

// The connection-error dialog: a 720 x 500 box centred on the screen, its two white lines of text at
// (480, 350) and (480, 310), the try-again button at (480, 140) standing out from the box.
void expectConnectionErrorDialog(const Picture& dialog) {
    const Content c = contentFor(960, 640);
    const Rgb inside = dialog.mean(c.px(150), c.py(560), c.px(250), c.py(480));
    const Rgb outside = dialog.mean(c.px(20), c.py(560), c.px(100), c.py(480));
    EXPECT_GT(colourDistance(inside, outside), 40) << "no box edge between x 100 and 150";
    EXPECT_GT(dialog.share(c.px(200), c.py(365), c.px(760), c.py(295), nearWhite), 0.05);
    EXPECT_LT(dialog.share(c.px(200), c.py(265), c.px(760), c.py(200), nearWhite), 0.01);
    const Rgb button = dialog.mean(c.px(400), c.py(160), c.px(560), c.py(120));
    const Rgb boxBelowText = dialog.mean(c.px(400), c.py(250), c.px(560), c.py(210));
    EXPECT_GT(colourDistance(button, boxBelowText), 40);
}

TEST(ScreenshotTour, WithoutADataFolderPlaysANewPlayerAndLeavesTheSaveAlone) {
    // The player's save (the default data folder) after a tour: first-play tips seen, rounds booked.
    ScopedTempDir work("bingo-tour-default");
    const std::string xdg = work.path() + "/xdg";
    const std::string save = xdg + "/bingo";
    std::string output;
    ASSERT_EQ(runProgram(BINGO_PROGRAM,
                         {"--headless", "--data-dir", save, "--seed", "7", "--screenshot-tour",
                          work.path() + "/first"},
                         240.0, output),
              0)
        << output;
    auto saved = [&] {
        return readText(save + "/settings.snapshot") + "|" + readText(save + "/settings.journal");
    };
    const std::string before = saved();
    ASSERT_FALSE(before.empty());

    // Without --data-dir the tour starts from a folder of its own: every stop is reached again, and the
    // save is not touched.
    const auto code =
        runProgram(BINGO_PROGRAM, {"--headless", "--seed", "7", "--screenshot-tour", work.path() + "/second"},
                   240.0, output, {{"XDG_DATA_HOME", xdg}});
    EXPECT_EQ(code, 0) << output;
    EXPECT_EQ(output.find("FAILED"), std::string::npos) << output;
    EXPECT_EQ(saved(), before) << "the tour played over the player's save";
}

}  // namespace

TEST(ScreenshotTour, WritesADecodablePictureOfEveryScreen) {
    Tour t = runTour({});
    ASSERT_EQ(t.exitCode, 0) << t.output;
    ASSERT_FALSE(t.pictures.empty()) << t.output;
    std::set<std::string> announced;
    std::vector<Picture> decoded;  // each decoded once: the checks below look at them again
    for (const auto& file : t.pictures) {
        SCOPED_TRACE(file);
        announced.insert(fs::path(file).filename().string());
        ASSERT_TRUE(fs::exists(file));
        EXPECT_GT(fs::file_size(file), 1000u);
        decoded.push_back(loadPicture(file));
        EXPECT_EQ(decoded.back().width(), 960);
        EXPECT_EQ(decoded.back().height(), 640);
    }
    // Nothing else in the folder: every file is one the program stands behind.
    std::set<std::string> onDisk;
    for (const auto& e : fs::directory_iterator(t.dir))
        onDisk.insert(e.path().filename().string());
    EXPECT_EQ(onDisk, announced);
    // The start of the game always exists: the check, its connection-error dialog, the stage selection.
    ASSERT_GE(t.pictures.size(), 3u) << t.output;
    EXPECT_EQ(nameOf(t.pictures[0]), "01-configuration-check");
    EXPECT_EQ(nameOf(t.pictures[1]), "02-connection-error");
    EXPECT_EQ(nameOf(t.pictures[2]), "03-stage-selection");
    // Consecutive pictures differ: the tour drops a stop whose screen does not exist.
    for (size_t i = 1; i < t.pictures.size(); ++i) {
        const Picture& a = decoded[i - 1];
        const Picture& b = decoded[i];
        int differing = 0;
        for (int y = 0; y < 640; y += 8)
            for (int x = 0; x < 960; x += 8)
                differing += colourDistance(a.at(x, y), b.at(x, y)) > 24 ? 1 : 0;
        EXPECT_GT(differing, 10) << t.pictures[i - 1] << " and " << t.pictures[i];
    }

    expectConfigurationCheck(decoded[0], contentFor(960, 640));
    // One tour serves the dialog's own check too: a tour is the slowest thing the suite runs.
    if (packBuilt())
        expectConnectionErrorDialog(decoded[1]);
}

TEST(ScreenshotTour, KeepsTheDesignSpaceAndFillsTheMarginsOfOtherShapes) {
    struct Case {
        int width, height;
    };
    // A wide phone, a 16:9 screen, a 16:10 tablet, 4:3, and a few odd shapes.
    const Case cases[] = {{2340, 1080}, {1920, 1080}, {2560, 1600}, {1280, 960},
                          {1200, 640},  {960, 800},   {480, 320}};
    for (const auto& k : cases) {
        const std::string size = std::to_string(k.width) + "x" + std::to_string(k.height);
        SCOPED_TRACE(size);
        // The check screen, as the tour's first stop shows it; a picture of the start is enough here. The
        // first frame: later the configuration may already have come (a build without the pack loads its
        // placeholders at once) and the lobby be fading in.
        ScopedTempDir work("bingo-letterbox");
        const std::string shot = work.path() + "/check.png";
        std::string output;
        const std::optional<int> code =
            runProgram(BINGO_PROGRAM,
                       {"--headless", "--data-dir", work.path() + "/data", "--seed", "7", "--size", size,
                        "--screenshot", shot, "--at", "0", "--quit-after", "0.1"},
                       240.0, output);
        ASSERT_EQ(code, 0) << output;
        Picture p = loadPicture(shot);
        ASSERT_EQ(p.width(), k.width);
        ASSERT_EQ(p.height(), k.height);
        const Content c = contentFor(k.width, k.height);
        expectLetterboxFilled(p, c);
        expectConfigurationCheck(p, c);
    }
}

TEST(HeadlessRun, TakesOneScreenshotAtTheGivenTimeAndEndsOnTime) {
    ScopedTempDir work("bingo-headless");
    const std::string shot = work.path() + "/shot.png";
    std::string output;
    auto code =
        runProgram(BINGO_PROGRAM,
                   {"--headless", "--data-dir", work.path() + "/data", "--screenshot", shot, "--at", "0.05"},
                   240.0, output);
    ASSERT_EQ(code, 0) << output;
    EXPECT_NE(output.find("screenshot: " + shot), std::string::npos) << output;
    Picture p = loadPicture(shot);
    EXPECT_EQ(p.width(), 960);
    EXPECT_EQ(p.height(), 640);
    // The first frames show the start screen's label.
    EXPECT_GT(p.share(400, 640 - 152, 600, 640 - 122, nearWhite), 0.05);

    code = runProgram(BINGO_PROGRAM, {"--headless", "--data-dir", work.path() + "/data", "--quit-after", "3"},
                      240.0, output);
    ASSERT_EQ(code, 0) << output;
    EXPECT_NE(output.find("bingo: ending after 3.0 s"), std::string::npos) << output;
}

TEST(ScreenshotTour, FailsWhenAStopItKnowsIsNotReached) {
    // An outside configuration server cannot be made to fail: the stops of the connection errors
    // cannot be reached, the rest of the tour still is.
    configserver::ConfigServer server{configserver::makeHttplibListener};
    ASSERT_TRUE(server.start(0));
    Tour t = runTour({"--config-url", server.hostUrl()});
    ASSERT_TRUE(t.exitCode.has_value()) << t.output;
    EXPECT_NE(*t.exitCode, 0) << t.output;
    EXPECT_NE(t.output.find("tour: FAILED: the stop 02-connection-error was not reached"), std::string::npos)
        << t.output;
    EXPECT_NE(t.output.find("tour: FAILED: the stop 07-stage-selection-connection-error was not reached"),
              std::string::npos)
        << t.output;
    std::set<std::string> names;
    for (const auto& file : t.pictures)
        names.insert(nameOf(file));
    EXPECT_TRUE(names.count("03-stage-selection")) << t.output;
    EXPECT_TRUE(names.count("15-card-count-selection")) << t.output;
}

TEST(ScreenshotTour, ReachesEveryStopOfTheScreensThatExist) {
    Tour t = runTour({});
    ASSERT_EQ(t.exitCode, 0) << t.output;
    EXPECT_EQ(t.output.find("FAILED"), std::string::npos) << t.output;
    std::set<std::string> names;
    for (const auto& file : t.pictures)
        names.insert(nameOf(file));
    for (const TourStop& stop : screenshotTourRoute()) {
        if (stop.capture && !stop.pending) {
            EXPECT_TRUE(names.count(stop.name)) << stop.name << " missing\n" << t.output;
        }
    }
}

TEST(ScreenshotTour, DrawsTheSamePicturesOnEveryRunAndFromThePacksArchive) {
    // Headless at full speed the virtual clock waits for every reply and decoded picture on its way, so
    // a seed gives the same frames whatever the machine's speed; the pack read from its zip archive
    // gives the same pictures as its folder.
    std::vector<std::string> what = {"the folder", "the folder again"};
    std::vector<std::vector<std::string>> extraArgs = {{}, {}};
    if (packBuilt()) {
        what.push_back("the archive");
        extraArgs.push_back({"--assets", BINGO_ASSET_ARCHIVE});
    }
    const std::vector<Tour> tours = runToursTogether(extraArgs);
    for (size_t r = 0; r < tours.size(); ++r)
        ASSERT_EQ(tours[r].exitCode, 0) << what[r] << "\n" << tours[r].output;
    const Tour& first = tours.front();
    ASSERT_FALSE(first.pictures.empty()) << first.output;
    for (size_t r = 1; r < tours.size(); ++r) {
        SCOPED_TRACE(what[r]);
        const Tour& other = tours[r];
        ASSERT_EQ(other.pictures.size(), first.pictures.size()) << other.output;
        for (size_t i = 0; i < first.pictures.size(); ++i) {
            ASSERT_EQ(nameOf(other.pictures[i]), nameOf(first.pictures[i]));
            const std::string a = readText(first.pictures[i]);
            EXPECT_FALSE(a.empty()) << first.pictures[i];
            EXPECT_TRUE(a == readText(other.pictures[i])) << nameOf(first.pictures[i]) << " differs";
        }
    }
}
