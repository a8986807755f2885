// System-font labels on the desktop: "Arial" is drawn with Liberation Sans, whose metrics match Arial's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backend/desktop/SdlFontRasterizer.h"

namespace {

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

struct FontNameCase {
    const char* name;
    const char* file;
};

const FontNameCase kFontNames[] = {
    {"Arial", "LiberationSans-Regular.ttf"},
    {"Arial-BoldMT", "LiberationSans-Bold.ttf"},
    {"Arial Bold", "LiberationSans-Bold.ttf"},
    {"Helvetica", "LiberationSans-Regular.ttf"},  // names it does not know get the same face
    {"", "LiberationSans-Regular.ttf"},
};

class FontNames : public ::testing::TestWithParam<FontNameCase> {};

TEST_P(FontNames, MapOntoLiberationSans) {
    const std::string file = engine::SdlFontRasterizer::fontFileFor(GetParam().name);
    if (file.find("Liberation") == std::string::npos)
        GTEST_SKIP() << "fonts-liberation is not installed (scripts/install-deps installs it)";
    EXPECT_TRUE(endsWith(file, GetParam().file)) << file;
}

INSTANTIATE_TEST_SUITE_P(Names, FontNames, ::testing::ValuesIn(kFontNames));

class ArialMetrics : public ::testing::Test {
protected:
    void SetUp() override {
        if (engine::SdlFontRasterizer::fontFileFor("Arial").find("Liberation") == std::string::npos)
            GTEST_SKIP() << "fonts-liberation is not installed";
        ASSERT_TRUE(fonts.ok());
    }
    engine::SdlFontRasterizer fonts;
};

// Arial's advances in font units of 2048 per em: H 1479, e 1139, l 455, o 1139; "Hello" = 4667 units.
// Liberation Sans has the same advances; DejaVu Sans (the other fallback) would give about 76 points.
TEST_F(ArialMetrics, TextIsAsWideAsInArial) {
    EXPECT_NEAR(fonts.measure("Hello", "Arial", 30), 4667.0 * 30 / 2048, 2.0);
    EXPECT_NEAR(fonts.measure("Hello", "Arial", 60), 4667.0 * 60 / 2048, 3.0);
    EXPECT_FLOAT_EQ(fonts.measure("", "Arial", 30), 0);
}

// Arial's line: ascent 1854 + descent 434 + gap 67 = 2355 units, 1.15 em.
TEST_F(ArialMetrics, LinesAreAsHighAsInArial) {
    EXPECT_NEAR(fonts.lineHeight("Arial", 30), 2355.0 * 30 / 2048, 1.5);
}

TEST_F(ArialMetrics, RasterisedTextIsWhiteOnTransparentInsideItsBox) {
    const int w = 120, h = 40;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(fonts.rasterize({{"Hello", 2, 2}}, "Arial", 30, w, h, rgba));
    ASSERT_EQ(rgba.size(), size_t(w * h * 4));
    int inked = 0, rightOfText = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &rgba[size_t(y * w + x) * 4];
            if (p[3] == 0)
                continue;
            EXPECT_EQ(p[0], 255);
            ++inked;
            if (x > 2 + 72)
                ++rightOfText;
        }
    }
    EXPECT_GT(inked, 200);
    EXPECT_EQ(rightOfText, 0);  // nothing beyond the text's advance
    // A line placed partly outside the box is cut, not written past the buffer (ASan checks).
    EXPECT_TRUE(fonts.rasterize({{"Hello", 100, 30}, {"Hello", -50, -20}}, "Arial", 30, w, h, rgba));
}

}  // namespace
