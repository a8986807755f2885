// The manifest reader: ranges, substitutions, stage palettes, sizes, and lines it refuses.

#include <gtest/gtest.h>

#include "AssetManifest.h"
#include "BuildPaths.h"

using assets::Manifest;

// Two ranges on one line multiply, and the later one runs fastest: the image line gives 3 x 2 = 6
// entries, from 1/ci1 at index 0 to 3/ci2 at index 5. $1 stands for the first range and $2 for the
// second, so "No. $2 of $1" reads "No. 2 of 3" for the last one.
TEST(Manifest, RangesMakeOneEntryPerValueWithTheValuesSubstituted) {
    Manifest m = Manifest::parse(
        "image Theme/{1..3}/ci/ci{1,2}.png 20x30 shape=item text=\"No. $2 of $1\"\n"
        "callout music/B{1..15}.ogg say=\"B $1\"\n");
    ASSERT_TRUE(m.errors().empty()) << m.errors().front();
    ASSERT_EQ(m.entries().size(), 6u + 15u);
    EXPECT_EQ(m.entries()[0].path, "Theme/1/ci/ci1.png");
    EXPECT_EQ(m.entries()[0].value("text"), "No. 1 of 1");
    EXPECT_EQ(m.entries()[5].path, "Theme/3/ci/ci2.png");
    EXPECT_EQ(m.entries()[5].value("text"), "No. 2 of 3");
    // The image line takes indexes 0 to 5 and the call-outs start at 1, so 6 + 11 is ball 12.
    EXPECT_EQ(m.entries()[6 + 11].path, "music/B12.ogg");
    EXPECT_EQ(m.entries()[6 + 11].value("say"), "B 12");
    // Sizes are looked up by the expanded path, not by the pattern written in the line.
    EXPECT_EQ(m.sizeOf("Theme/2/ci/ci1.png"), (std::pair{20, 30}));
}

// The two images differ in their stage: 3 has a palette, 4 has none, and neither case counts as an
// error.
TEST(Manifest, StagePalettesFillWhatALineLeavesOut) {
    Manifest m = Manifest::parse(
        "palette 3 name=Sunset fill=#ffc46b fill2=#e0553b edge=#8c2b1c\n"
        "image UI/level3.png 300x360 shape=cover stage=3 edge=#000000\n"
        "image UI/level4.png 300x360 shape=cover stage=4\n");
    ASSERT_TRUE(m.errors().empty());
    ASSERT_EQ(m.entries().size(), 2u);
    EXPECT_EQ(m.entries()[0].value("fill"), "#ffc46b");
    EXPECT_EQ(m.entries()[0].value("edge"), "#000000");  // the line's own value wins
    EXPECT_EQ(m.entries()[0].value("name"), "Sunset");
    // A key that neither the line nor a palette sets reads as an empty string.
    EXPECT_EQ(m.entries()[1].value("fill"), "");  // no palette for stage 4
    ASSERT_NE(m.palette(3), nullptr);
    EXPECT_EQ(m.palette(3)->fill2, "#e0553b");
}

TEST(Manifest, FilesSheetsFramesAndFontPages) {
    Manifest m = Manifest::parse(
        "# a comment line\n"
        "sheet comm/numbers.plist texture=comm/numbers.png   # a comment after a value\n"
        "frame comm/numbers.plist {1..2}.png 60x60 shape=number text=$1 ink=#1c2340\n"
        "font UI/xp.fnt size=32\n"
        "sound music/tap.ogg synth=pop\n");
    ASSERT_TRUE(m.errors().empty()) << m.errors().front();
    // The list comes back sorted, not in line order. A sheet adds its texture and a font adds a
    // .png page beside its .fnt, so three lines make five files.
    EXPECT_EQ(m.files(), (std::vector<std::string>{"UI/xp.fnt", "UI/xp.png", "comm/numbers.plist",
                                                   "comm/numbers.png", "music/tap.ogg"}));
    EXPECT_TRUE(m.hasFile("comm/numbers.png"));
    EXPECT_TRUE(m.hasFile("UI/xp.png"));
    EXPECT_FALSE(m.hasFile("1.png"));  // a frame is not a file
    EXPECT_TRUE(m.hasFrame("2.png"));
    EXPECT_FALSE(m.hasFrame("3.png"));
    // Frames are found by their bare name, without the sheet's path, and sizeOf answers for them
    // as it does for files.
    EXPECT_EQ(m.sizeOf("1.png"), (std::pair{60, 60}));
    // The sheet is entry 0, so entry 1 is the first frame.
    EXPECT_EQ(m.entries()[1].value("ink"), "#1c2340");  // '#' inside a value is not a comment
    EXPECT_EQ(m.sizeOf("UI/missing.png"), std::nullopt);
}

// Each bad line is put second, after a good one. That shows both that the reported number counts
// from 1 and that the good line survives.
TEST(Manifest, BadLinesAreReportedWithTheirNumberAndSkipped) {
    struct Case {
        const char* line;
        const char* reason;
    };
    const Case cases[] = {
        {"picture UI/a.png 10x10", "unknown kind"},
        {"image", "no path"},
        {"image UI/a.png shape=panel", "without a size"},
        {"image UI/a.png 10xten", "bad size"},
        {"image UI/a.png 0x10", "bad size"},
        {"frame comm/numbers.plist", "without a name"},
        {"palette first fill=#ffffff", "stage number"},
    };
    for (const auto& c : cases) {
        Manifest m = Manifest::parse(std::string("image UI/good.png 4x4\n") + c.line + "\n");
        // The assertion comes first because the checks below read errors()[0], which needs at
        // least one element.
        ASSERT_EQ(m.errors().size(), 1u) << c.line;
        EXPECT_NE(m.errors()[0].find("line 2"), std::string::npos) << m.errors()[0];
        EXPECT_NE(m.errors()[0].find(c.reason), std::string::npos) << m.errors()[0];
        EXPECT_TRUE(m.hasFile("UI/good.png")) << c.line;
    }
}

// Failure has two levels: load gives no value when the file cannot be opened, while refused lines
// leave a manifest whose errors() is not empty. Both have to be ruled out.
TEST(Manifest, TheGamesManifestReadsCleanly) {
    std::string error;
    auto m = Manifest::load(std::string(BINGO_SOURCE_DIR "/assets/manifest"), &error);
    ASSERT_TRUE(m.has_value()) << error;
    EXPECT_TRUE(m->errors().empty()) << m->errors().front();
    // Twelve stages, each with its own colours.
    for (int stage = 1; stage <= 12; ++stage) {
        ASSERT_NE(m->palette(stage), nullptr) << stage;
        EXPECT_FALSE(m->palette(stage)->fill.empty()) << stage;
    }
    EXPECT_FALSE(Manifest::load("/nonexistent/manifest", &error).has_value());
    EXPECT_NE(error.find("/nonexistent/manifest"), std::string::npos);
}
