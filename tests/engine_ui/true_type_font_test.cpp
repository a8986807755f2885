// System-font text as every target draws it: the pack's Liberation Sans through stb_truetype.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/services/FileUtils.h"
#include "engine/ui/TrueTypeFontRasterizer.h"
#include "support/TempDir.h"

namespace {

using engine::TrueTypeFontRasterizer;
using engine_ui_test::LogCapture;
using engine_ui_test::ResourceFolder;

const std::string kSystemFonts = "/usr/share/fonts/truetype/liberation/";

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

struct FontNameCase {
    const char* name;
    const char* file;
};

const FontNameCase kFontNames[] = {
    {"Arial", TrueTypeFontRasterizer::kRegularFile},     {"Arial-BoldMT", TrueTypeFontRasterizer::kBoldFile},
    {"Arial Bold", TrueTypeFontRasterizer::kBoldFile},   {"arial bold", TrueTypeFontRasterizer::kBoldFile},
    {"Helvetica", TrueTypeFontRasterizer::kRegularFile},  // names it does not know get the same face
    {"", TrueTypeFontRasterizer::kRegularFile},
};

class FontNames : public ::testing::TestWithParam<FontNameCase> {};

TEST_P(FontNames, MapOntoThePacksLiberationSans) {
    EXPECT_EQ(TrueTypeFontRasterizer::fontFileFor(GetParam().name), GetParam().file);
}

INSTANTIATE_TEST_SUITE_P(Names, FontNames, ::testing::ValuesIn(kFontNames));

// A pack folder holding the two faces, as the generated pack does.
class PackFonts : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string regular = fileBytes(kSystemFonts + "LiberationSans-Regular.ttf");
        const std::string bold = fileBytes(kSystemFonts + "LiberationSans-Bold.ttf");
        if (regular.empty() || bold.empty())
            GTEST_SKIP() << "fonts-liberation is not installed";
        pack.write(TrueTypeFontRasterizer::kRegularFile, regular);
        pack.write(TrueTypeFontRasterizer::kBoldFile, bold);
    }
    ResourceFolder pack;
    TrueTypeFontRasterizer fonts;
};

// Arial's advances in font units of 2048 per em: H 1479, e 1139, l 455, o 1139; "Hello" = 4667 units.
// Liberation Sans has the same advances; whole-pixel rounding moves each glyph by at most half a pixel.
TEST_F(PackFonts, TextIsAsWideAsInArial) {
    EXPECT_NEAR(fonts.measure("Hello", "Arial", 30), 4667.0 * 30 / 2048, 2.5);
    EXPECT_NEAR(fonts.measure("Hello", "Arial", 60), 4667.0 * 60 / 2048, 2.5);
    EXPECT_FLOAT_EQ(fonts.measure("", "Arial", 30), 0);
    // The bold face is the wider one.
    EXPECT_GT(fonts.measure("Hello", "Arial Bold", 30), fonts.measure("Hello", "Arial", 30) + 2);
    EXPECT_TRUE(fonts.hasFace("Arial"));
}

// Arial's line: ascent 1854 + descent 434 + gap 67 = 2355 units, 1.15 em, rounded up.
TEST_F(PackFonts, LinesAreAsHighAsInArial) {
    EXPECT_FLOAT_EQ(fonts.lineHeight("Arial", 30), 35);
    EXPECT_FLOAT_EQ(fonts.lineHeight("Arial", 20), 23);
}

TEST_F(PackFonts, RasterisedTextIsWhiteOnTransparentInsideItsAdvance) {
    const int w = 120, h = 40;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(fonts.rasterize({{"Hello", 2, 2}}, "Arial", 30, w, h, rgba));
    ASSERT_EQ(rgba.size(), size_t(w * h * 4));
    const int advance = static_cast<int>(fonts.measure("Hello", "Arial", 30));
    int inked = 0, partial = 0, rightOfText = 0, aboveLine = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &rgba[size_t(y * w + x) * 4];
            EXPECT_EQ(p[0], 255);  // white everywhere: edges blend no black in
            if (p[3] == 0)
                continue;
            ++inked;
            partial += p[3] < 255 ? 1 : 0;
            rightOfText += x > 2 + advance ? 1 : 0;
            aboveLine += y < 2 ? 1 : 0;
        }
    }
    EXPECT_GT(inked, 200);
    EXPECT_GT(partial, 50);  // anti-aliased, not boxes
    EXPECT_EQ(rightOfText, 0);
    EXPECT_EQ(aboveLine, 0);
    // Lines placed partly outside the box are cut, not written past the buffer (ASan checks).
    EXPECT_TRUE(fonts.rasterize({{"Hello", 100, 30}, {"Hello", -50, -20}}, "Arial", 30, w, h, rgba));
    EXPECT_FALSE(fonts.rasterize({{"Hello", 0, 0}}, "Arial", 30, 0, 10, rgba));
}

// A face the pack lacks or cannot use is logged once and drawn as the fixed-metrics boxes, so text is
// measured and drawn by the same metrics. Never a crash on a damaged file.
struct BrokenFontCase {
    const char* what;
    std::string bytes;  // empty: the file is missing
};

class BrokenFonts : public ::testing::TestWithParam<BrokenFontCase> {};

TEST_P(BrokenFonts, FallBackToBoxesWithOneLogLine) {
    ResourceFolder pack;
    if (!GetParam().bytes.empty())
        pack.write(TrueTypeFontRasterizer::kRegularFile, GetParam().bytes);
    LogCapture log;
    TrueTypeFontRasterizer fonts;
    engine::FixedMetricsFontRasterizer boxes;
    EXPECT_FLOAT_EQ(fonts.measure("Hello", "Arial", 30), boxes.measure("Hello", "Arial", 30));
    EXPECT_FLOAT_EQ(fonts.lineHeight("Arial", 30), boxes.lineHeight("Arial", 30));
    std::vector<uint8_t> drawn, expected;
    ASSERT_TRUE(fonts.rasterize({{"Hi", 0, 0}}, "Arial", 30, 60, 40, drawn));
    ASSERT_TRUE(boxes.rasterize({{"Hi", 0, 0}}, "Arial", 30, 60, 40, expected));
    EXPECT_EQ(drawn, expected);
    EXPECT_FALSE(fonts.hasFace("Arial"));
    int lines = 0;
    for (const auto& line : log.lines())
        lines += line.find(TrueTypeFontRasterizer::kRegularFile) != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, 1) << GetParam().what;
}

std::vector<BrokenFontCase> brokenFonts() {
    const std::string font = fileBytes(kSystemFonts + "LiberationSans-Regular.ttf");
    std::vector<BrokenFontCase> cases = {{"missing", ""}, {"not a font", "this is not a font"}};
    if (!font.empty()) {
        cases.push_back({"cut after its table directory", font.substr(0, 400)});
        cases.push_back({"cut in half", font.substr(0, font.size() / 2)});
        std::string badDirectory = font;
        badDirectory[12 + 8] = '\x7f';  // the first table's offset far past the end
        cases.push_back({"table outside the file", badDirectory});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Damage, BrokenFonts, ::testing::ValuesIn(brokenFonts()));

TEST_F(PackFonts, AnotherPackLoadsItsOwnFaces) {
    EXPECT_TRUE(fonts.hasFace("Arial"));
    {
        ResourceFolder empty;  // now the source has no fonts
        LogCapture log;
        EXPECT_FALSE(fonts.hasFace("Arial"));
    }
    engine::FileUtils::shared().setResourceRoot(pack.path().string());
    EXPECT_TRUE(fonts.hasFace("Arial"));
}

}  // namespace
