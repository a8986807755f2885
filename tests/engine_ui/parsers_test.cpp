/*
 * Feeds text documents to the parsers for sprite sheets, geometry strings, bitmap fonts and
 * particle settings, and checks the structures they fill. The three document parsers return false
 * with an error text when the document as a whole is unusable. A single bad entry is treated more
 * mildly: it is skipped or replaced by a default, counted, and the parse still succeeds. The
 * failure tests are tables of small broken inputs, run through one loop, with each case's label
 * added to the failure message.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/BMFontData.h"
#include "engine/ui/ParticleConfig.h"
#include "engine/ui/PlistValue.h"
#include "engine/ui/SpriteSheetData.h"
#include "support/Fixtures.h"

using namespace engine;
using engine_ui_test::plistDocument;

namespace {

// Looks a frame up by name, so tests don't depend on the order in which the parser stores frames.
// The pointer leads into the sheet's own list and is valid while the sheet lives and its frames
// don't change; an unknown name gives null.
const SpriteFrameData* frameNamed(const SpriteSheetData& sheet, const std::string& name) {
    for (const auto& frame : sheet.frames) {
        if (frame.name == name)
            return &frame;
    }
    return nullptr;
}

TEST(SpriteSheetParse, Format2ReadsTrimmedAndRotatedFrames) {
    SpriteSheetData sheet;
    std::string error;
    ASSERT_TRUE(parseSpriteSheet(engine_ui_test::format2Sheet(), sheet, error)) << error;
    // The texture name comes from the metadata, where more than one key can supply it.
    EXPECT_EQ(sheet.textureFileName, "sheet.png");  // realTextureFileName wins
    ASSERT_EQ(sheet.frames.size(), 3u);
    // A zero count shows that the three frames are the whole sheet, with none dropped on the way.
    EXPECT_EQ(sheet.skippedFrames, 0);

    const SpriteFrameData* trimmed = frameNamed(sheet, "trimmed.png");
    ASSERT_NE(trimmed, nullptr);
    EXPECT_EQ(trimmed->rect, Rect(32, 0, 20, 10));
    EXPECT_EQ(trimmed->offset, Vec2(3, -2));
    EXPECT_EQ(trimmed->originalSize, Size(32, 16));
    EXPECT_FALSE(trimmed->rotated);

    const SpriteFrameData* turned = frameNamed(sheet, "turned.png");
    ASSERT_NE(turned, nullptr);
    EXPECT_TRUE(turned->rotated);
    EXPECT_EQ(turned->rect, Rect(64, 0, 40, 20));
}

TEST(SpriteSheetParse, Format0UsesNumericKeysAndPositiveOriginalSize) {
    std::string text = plistDocument(R"(<dict><key>frames</key><dict>
      <key>a.png</key><dict>
        <key>x</key><real>2</real><key>y</key><real>4</real>
        <key>width</key><real>10</real><key>height</key><real>12</real>
        <key>offsetX</key><real>1</real><key>offsetY</key><real>-1</real>
        <key>originalWidth</key><real>-14</real><key>originalHeight</key><real>16</real>
      </dict></dict>
      <key>metadata</key><dict><key>format</key><integer>0</integer></dict></dict>)");
    SpriteSheetData sheet;
    std::string error;
    ASSERT_TRUE(parseSpriteSheet(text, sheet, error)) << error;
    ASSERT_EQ(sheet.frames.size(), 1u);
    EXPECT_EQ(sheet.frames[0].rect, Rect(2, 4, 10, 12));
    EXPECT_EQ(sheet.frames[0].offset, Vec2(1, -1));
    // The sign of the original size is dropped, -14 becoming 14, while the offset of -1 above
    // keeps its sign because an offset may point either way.
    EXPECT_EQ(sheet.frames[0].originalSize, Size(14, 16));
    // A sheet without a texture name is still valid. The name stays empty, and finding the picture
    // is left to the caller.
    EXPECT_TRUE(sheet.textureFileName.empty());
}

TEST(SpriteSheetParse, Format3ReadsAliasesAndSpriteSize) {
    std::string text = plistDocument(R"(<dict><key>frames</key><dict>
      <key>b.png</key><dict>
        <key>aliases</key><array><string>b_copy.png</string></array>
        <key>spriteOffset</key><string>{0,1}</string>
        <key>spriteSize</key><string>{8,6}</string>
        <key>spriteSourceSize</key><string>{10,10}</string>
        <key>textureRect</key><string>{{5,7},{8,6}}</string>
        <key>textureRotated</key><true/>
      </dict></dict>
      <key>metadata</key><dict><key>format</key><integer>3</integer>
        <key>textureFileName</key><string>b.png</string></dict></dict>)");
    SpriteSheetData sheet;
    std::string error;
    ASSERT_TRUE(parseSpriteSheet(text, sheet, error)) << error;
    ASSERT_EQ(sheet.frames.size(), 1u);
    // The size stays 8 by 6 as written; rotation is reported by its flag and does not swap width
    // and height.
    EXPECT_EQ(sheet.frames[0].rect, Rect(5, 7, 8, 6));
    EXPECT_TRUE(sheet.frames[0].rotated);
    EXPECT_EQ(sheet.frames[0].offset, Vec2(0, 1));
    ASSERT_EQ(sheet.aliases.size(), 1u);
    // An alias is stored as a pair, the extra name first and the real frame's name second. It does
    // not add a frame of its own, hence the single frame above.
    EXPECT_EQ(sheet.aliases[0], std::make_pair(std::string("b_copy.png"), std::string("b.png")));
}

// Frames with unusable numbers are dropped one by one; the rest of the sheet survives.
TEST(SpriteSheetParse, BadFramesAreSkippedAndCounted) {
    struct Case {
        const char* what;
        std::string frame;
    };
    // Each entry has one defect. The "huge" width is a readable number but far too large for a
    // picture, so being numeric is not enough to pass.
    const std::vector<Case> cases = {
        {"garbage rect",
         "<key>frame</key><string>{{a,b},{c,d}}</string>"
         "<key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{1,1}</string>"},
        {"too few numbers",
         "<key>frame</key><string>{{1,2},{3}}</string>"
         "<key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{1,1}</string>"},
        {"negative size",
         "<key>frame</key><string>{{0,0},{-3,4}}</string>"
         "<key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{1,1}</string>"},
        {"huge",
         "<key>frame</key><string>{{0,0},{1e30,4}}</string>"
         "<key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{1,1}</string>"},
        {"missing offset",
         "<key>frame</key><string>{{0,0},{3,4}}</string>"
         "<key>sourceSize</key><string>{1,1}</string>"},
        {"not a dict", ""},
    };
    for (const Case& c : cases) {
        // An empty body stands for the case where the frame is not a dictionary, and a plain
        // string takes its place.
        std::string entry = c.frame.empty() ? "<string>x</string>" : "<dict>" + c.frame + "</dict>";
        // The bad frame is followed by a good one in the same dictionary, which shows that parsing
        // goes on after the skip.
        std::string text = plistDocument(
            "<dict><key>frames</key><dict><key>bad.png</key>" + entry +
            "<key>good.png</key><dict><key>frame</key><string>{{0,0},{3,4}}</string>"
            "<key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{3,4}</string></dict>"
            "</dict><key>metadata</key><dict><key>format</key><integer>2</integer></dict></dict>");
        SpriteSheetData sheet;
        std::string error;
        ASSERT_TRUE(parseSpriteSheet(text, sheet, error)) << c.what << ": " << error;
        // Exactly one skip is expected: the bad frame is counted once, and the good one must not
        // be counted with it.
        EXPECT_EQ(sheet.skippedFrames, 1) << c.what;
        ASSERT_EQ(sheet.frames.size(), 1u) << c.what;
        EXPECT_EQ(sheet.frames[0].name, "good.png") << c.what;
    }
}

TEST(SpriteSheetParse, UnusableDocumentsFailWithAReason) {
    const std::string valid = engine_ui_test::format2Sheet();
    // These defects concern the document as a whole, so nothing can be rescued by skipping a
    // frame. The word "two" as a format must fail and not be read as 0, because 0 is a format the
    // parser accepts.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"garbage", "\x01\x02 not xml at all <<<"},
        {"truncated", valid.substr(0, valid.size() / 2)},
        {"no frames", plistDocument("<dict><key>metadata</key><dict/></dict>")},
        {"frames not a dict", plistDocument("<dict><key>frames</key><array/></dict>")},
        {"future format", plistDocument("<dict><key>frames</key><dict/><key>metadata</key><dict>"
                                        "<key>format</key><integer>9</integer></dict></dict>")},
        {"bad integer", plistDocument("<dict><key>frames</key><dict/><key>metadata</key><dict>"
                                      "<key>format</key><integer>two</integer></dict></dict>")},
        {"key without value", plistDocument("<dict><key>frames</key></dict>")},
        {"deep nesting", plistDocument([] {
             // Opens and closes a hundred arrays in balance, so the tags themselves match. The
             // parser has to turn this down with an ordinary error.
             std::string s;
             for (int i = 0; i < 100; ++i)
                 s += "<array>";
             for (int i = 0; i < 100; ++i)
                 s += "</array>";
             return s;
         }())},
    };
    for (const auto& [what, text] : cases) {
        SpriteSheetData sheet;
        std::string error;
        EXPECT_FALSE(parseSpriteSheet(text, sheet, error)) << what;
        EXPECT_FALSE(error.empty()) << what;
        // A failed parse must not leave half a sheet behind, which matters most for the truncated
        // document, where frames may have been read before the break.
        EXPECT_TRUE(sheet.frames.empty()) << what;
    }
}

TEST(GeometryStrings, ParseExactCounts) {
    Vec2 point;
    Rect rect;
    // Spaces around the numbers are allowed, but the count must be exact: two for a point, four
    // for a rectangle. One number too many fails just like one too few.
    EXPECT_TRUE(parseVec2String("{ 1.5 , -2 }", point));
    EXPECT_EQ(point, Vec2(1.5f, -2));
    EXPECT_TRUE(parseRectString("{{1,2},{3,4}}", rect));
    EXPECT_EQ(rect, Rect(1, 2, 3, 4));
    EXPECT_FALSE(parseVec2String("{1,2,3}", point));
    EXPECT_FALSE(parseVec2String("{1}", point));
    // Some number readers accept "nan" as a float. It has to be refused here, since comparisons
    // with it are false and it would slip through later range checks.
    EXPECT_FALSE(parseVec2String("{nan,1}", point));
    EXPECT_FALSE(parseRectString("{{1,2},{3,x}}", rect));
    EXPECT_FALSE(parseRectString("", rect));
}

// Uses the same font text as the bitmap label tests, so these numbers explain the positions there:
// a line height of 20, less the offset of 4 and the glyph height of 12, puts A's bottom edge at 4.
TEST(BMFontParse, ReadsGlyphsPagesAndKerning) {
    BMFontData font;
    std::string error;
    ASSERT_TRUE(parseBMFont(engine_ui_test::kernedFont(), font, error)) << error;
    EXPECT_EQ(font.face, "Test Font");
    EXPECT_EQ(font.size, 16);
    EXPECT_EQ(font.lineHeight, 20);
    EXPECT_EQ(font.base, 16);
    EXPECT_EQ(font.scaleW, 64);
    // Checked first because at() throws when the page is not there.
    ASSERT_EQ(font.pages.count(0), 1u);
    EXPECT_EQ(font.pages.at(0), "font page.png");  // quoted value with a space
    ASSERT_EQ(font.glyphs.size(), 4u);
    const BMFontGlyph* a = font.glyph('A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->rect, Rect(0, 0, 10, 12));
    EXPECT_EQ(a->xOffset, 1);
    EXPECT_EQ(a->yOffset, 4);
    EXPECT_EQ(a->xAdvance, 11);
    EXPECT_EQ(font.kerning('A', 'V'), -2);
    // Kerning depends on the order of the pair. A pair that is not listed gives 0, so callers can
    // add the result without testing for it.
    EXPECT_EQ(font.kerning('V', 'A'), 0);
    EXPECT_EQ(font.skippedEntries, 0);
}

TEST(BMFontParse, MalformedLinesAreSkippedNotTrusted) {
    // Character 67 is 'C' and the kerning pair 65, 66 is 'A', 'B', which the checks below look
    // for. 1114112 is 0x110000, one past the last Unicode code point.
    const std::vector<std::pair<const char*, std::string>> badLines = {
        {"letters in a number", "char id=67 x=1a y=0 width=5 height=5 xadvance=5"},
        {"negative width", "char id=67 x=0 y=0 width=-5 height=5 xadvance=5"},
        {"overflowing x", "char id=67 x=99999999999999999999 y=0 width=5 height=5 xadvance=5"},
        {"id beyond unicode", "char id=1114112 x=0 y=0 width=5 height=5 xadvance=5"},
        {"missing advance", "char id=67 x=0 y=0 width=5 height=5"},
        {"empty value", "char id= x=0 y=0 width=5 height=5 xadvance=5"},
        {"kerning without amount", "kerning first=65 second=66"},
        {"page without file", "page id=1"},
    };
    for (const auto& [what, line] : badLines) {
        // The bad line stands between a valid common line and a valid 'A', so finding 'A' shows
        // that the parser resumed at the next line. It also shows that the last line is read
        // without a newline after it.
        std::string text = "common lineHeight=10 base=8 scaleW=32 scaleH=32 pages=1\n" + line +
                           "\nchar id=65 x=0 y=0 width=4 height=4 xadvance=5";  // no final newline
        BMFontData font;
        std::string error;
        ASSERT_TRUE(parseBMFont(text, font, error)) << what << ": " << error;
        EXPECT_EQ(font.skippedEntries, 1) << what;
        // A glyph line with one bad field is dropped whole; no 'C' with a zero in place of the bad
        // number may appear.
        EXPECT_EQ(font.glyph('C'), nullptr) << what;
        EXPECT_NE(font.glyph('A'), nullptr) << what;
        EXPECT_EQ(font.kerning('A', 'B'), 0) << what;
    }
}

TEST(BMFontParse, UnusableFontsFail) {
    const std::string valid = engine_ui_test::kernedFont();
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"garbage",
         [] {
             static const char bytes[] = "\0\xff\xfe garbage = = \"";
             // The length is passed because the text begins with a zero byte. Built from the
             // pointer alone, the string would be empty and repeat the first case. The 1 taken off
             // is the terminating zero.
             return std::string(bytes, sizeof bytes - 1);
         }()},
        {"no common line", valid.substr(valid.find("page"))},
        {"zero line height", "common lineHeight=0 base=0\n"},
        {"open quote swallows the line", "common lineHeight=\"12 base=3\n"},
        {"truncated before common", valid.substr(0, 40)},
    };
    for (const auto& [what, text] : cases) {
        BMFontData font;
        std::string error;
        EXPECT_FALSE(parseBMFont(text, font, error)) << what;
        EXPECT_FALSE(error.empty()) << what;
    }
}

TEST(ParticleParse, ReadsDesignerKeys) {
    ParticleConfig config;
    // Starts at -1 so that the 0 expected below proves the parser sets the count itself.
    int bad = -1;
    std::string error;
    ASSERT_TRUE(parseParticleConfig(engine_ui_test::gravityParticles(), config, bad, error)) << error;
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(config.maxParticles, 50);
    EXPECT_FLOAT_EQ(config.duration, 2);
    EXPECT_EQ(config.emitterType, ParticleConfig::EmitterType::Gravity);
    EXPECT_EQ(config.gravity, Vec2(0, -100));
    EXPECT_FLOAT_EQ(config.speed, 120);
    EXPECT_FLOAT_EQ(config.angleVariance, 30);
    EXPECT_FLOAT_EQ(config.lifespan, 1);
    EXPECT_EQ(config.startColor, (ColorF{1, 0.5f, 0.25f, 1}));
    EXPECT_FLOAT_EQ(config.startSize, 16);
    // A negative finish size is kept as it is and not counted as bad.
    EXPECT_FLOAT_EQ(config.finishSize, -1);
    EXPECT_FLOAT_EQ(config.rotationEnd, 90);
    EXPECT_EQ(config.sourcePositionVariance, Vec2(10, 5));
    EXPECT_EQ(config.blendFunc, BlendFunc::additive());
    EXPECT_EQ(config.textureFileName, "star.png");
    // The rate is derived when the document gives none: 50 particles over a lifespan of 1 second
    // make 50 per second.
    EXPECT_FLOAT_EQ(config.emissionRate, 50);
    EXPECT_FALSE(config.hasEmbeddedTexture);
}

TEST(ParticleParse, RadiusModeAndEmbeddedTexture) {
    ParticleConfig config;
    int bad = 0;
    std::string error;
    // These entries are added to the gravity settings. The emitter type becomes Radius although
    // the base document describes a gravity emitter.
    std::string extra = R"(<key>emitterType</key><integer>1</integer>
      <key>maxRadius</key><real>100</real><key>minRadius</key><string>10</string>
      <key>rotatePerSecond</key><real>45</real><key>textureImageData</key><data>H4sI</data>
      <key>emissionRate</key><real>12.5</real><key>positionType</key><integer>2</integer>)";
    // A later duplicate key replaces the earlier one, as in the tools' own readers.
    ASSERT_TRUE(parseParticleConfig(engine_ui_test::gravityParticles(extra), config, bad, error)) << error;
    EXPECT_EQ(config.emitterType, ParticleConfig::EmitterType::Radius);
    EXPECT_FLOAT_EQ(config.maxRadius, 100);
    EXPECT_FLOAT_EQ(config.minRadius, 10);  // numeric string accepted
    EXPECT_FLOAT_EQ(config.rotatePerSecond, 45);
    // The flag reports that the document carries picture data; the test does not look at the
    // picture itself.
    EXPECT_TRUE(config.hasEmbeddedTexture);
    // Derived from the base document, the rate would have been 50.
    EXPECT_FLOAT_EQ(config.emissionRate, 12.5f);  // an explicit rate beats maxParticles / lifespan
    EXPECT_EQ(config.positionType, 2);
}

TEST(ParticleParse, OutOfRangeValuesFallBackAndAreCounted) {
    struct Case {
        const char* what;
        std::string entry;
    };
    // Each document holds a single entry, and its value is out of range or of the wrong kind. The
    // remaining keys are absent, which is no error.
    const std::vector<Case> cases = {
        {"too many particles", "<key>maxParticles</key><integer>100000000</integer>"},
        {"negative particles", "<key>maxParticles</key><integer>-5</integer>"},
        {"word for a number", "<key>maxParticles</key><string>lots</string>"},
        {"negative lifespan", "<key>particleLifespan</key><real>-3</real>"},
        {"colour above one", "<key>startColorRed</key><real>7</real>"},
        {"duration below -1", "<key>duration</key><real>-7</real>"},
        {"unknown blend factor", "<key>blendFuncSource</key><integer>12345</integer>"},
    };
    for (const Case& c : cases) {
        std::string text = plistDocument("<dict>" + c.entry + "</dict>");
        ParticleConfig config;
        int bad = 0;
        std::string error;
        ASSERT_TRUE(parseParticleConfig(text, config, bad, error)) << c.what << ": " << error;
        // A count of 1 shows that the bad value was noticed and that absent keys are not counted.
        EXPECT_EQ(bad, 1) << c.what;
        // The full set of defaults is checked in each case, so a bad value must neither be stored
        // in its own field nor disturb another one.
        EXPECT_EQ(config.maxParticles, 0) << c.what;
        EXPECT_FLOAT_EQ(config.lifespan, 0) << c.what;
        // -1 is both the default and the lowest duration allowed, so -7 is replaced and not
        // stored.
        EXPECT_FLOAT_EQ(config.duration, -1) << c.what;
        EXPECT_FLOAT_EQ(config.startColor.r, 0) << c.what;
        // One unknown factor is enough to give the normal blend function as a whole.
        EXPECT_EQ(config.blendFunc, BlendFunc::normal()) << c.what;
    }
}

TEST(ParticleParse, NonDictionaryDocumentsFail) {
    // The three texts fail in different ways: nothing to read, a well-formed document whose root
    // is an array, and tags that are never closed.
    for (const std::string& text :
         {std::string(""), plistDocument("<array/>"), std::string("<plist><dict>")}) {
        ParticleConfig config;
        int bad = 0;
        std::string error;
        EXPECT_FALSE(parseParticleConfig(text, config, bad, error)) << text;
        // After a failure the settings still hold their defaults, so a caller that goes on would
        // emit no particles.
        EXPECT_EQ(config.maxParticles, 0);
    }
}

}  // namespace
