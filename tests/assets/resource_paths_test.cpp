// Every resource the game's code names must be listed in assets/manifest: the pack is generated from
// it, and a missing line would mean a placeholder on screen or a silent sound.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "AssetManifest.h"
#include "BuildPaths.h"
#include "support/ResourceNames.h"
#include "support/SourceLiterals.h"

namespace fs = std::filesystem;
using namespace resourcescan;

namespace {

const std::string kManifestFile = std::string(BINGO_SOURCE_DIR "/assets/manifest");

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. If loading fails,
// the caller gets an empty manifest instead of a read from an empty optional.
assets::Manifest sourceManifest() {
    std::string error;
    auto manifest = assets::Manifest::load(kManifestFile, &error);
    EXPECT_TRUE(manifest.has_value()) << error;
    return manifest ? std::move(*manifest) : assets::Manifest{};
}

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The comparison includes the dot and the case, so files with other endings, such as .cc or .H,
// are left out of the scan.
bool isSourceFile(const fs::path& p) {
    const auto ext = p.extension().string();
    return ext == ".cpp" || ext == ".h" || ext == ".hpp" || ext == ".inl";
}

// Drops the line numbers, so the literal tests can compare plain lists of text.
std::vector<std::string> literalTexts(std::string_view source) {
    std::vector<std::string> out;
    for (const auto& l : stringLiterals(source))
        out.push_back(l.text);
    return out;
}

}  // namespace

// Walks src and runs each source file through the scanner. One report gathers the findings of all
// files, so a single run lists all the missing names together.
TEST(ResourcePaths, EveryNameTheGameUsesIsInTheManifest) {
    const assets::Manifest manifest = sourceManifest();
    ASSERT_TRUE(manifest.errors().empty()) << manifest.errors().front();
    ScanReport report;
    int files = 0;
    const fs::path root = fs::path(BINGO_SOURCE_DIR) / "src";
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || !isSourceFile(entry.path()))
            continue;
        ++files;
        // The path is made relative to the source folder, so findings read like src/... and do not
        // depend on where the project lies.
        scanSource(readFile(entry.path()), fs::relative(entry.path(), BINGO_SOURCE_DIR).string(), manifest,
                   gameNameRecipes(), report);
    }
    // The scan must have seen the game: an empty walk would pass for the wrong reason.
    ASSERT_GT(files, 0) << "no sources under " << root;
    ASSERT_GT(report.resourceLiterals, 0) << "no resource names found under " << root;
    EXPECT_TRUE(report.missing.empty() && report.problems.empty()) << describe(report);
}

// Goes through the recipes and not the sources: each family's format is expanded with its values,
// and each resulting name is looked up in the manifest.
TEST(ResourcePaths, EveryRecipeNameIsInTheManifest) {
    // Names the game builds at run time, whether or not the code building them exists yet.
    const assets::Manifest manifest = sourceManifest();
    std::string missing;
    for (const auto& recipe : gameNameRecipes()) {
        for (const auto& family : recipe.families) {
            std::string error;
            auto names = expandFormat(family.format, family.values, &error);
            // Both are checked, since an empty list would pass the loop below without looking
            // anything up.
            EXPECT_TRUE(error.empty()) << recipe.literal << ": " << error;
            EXPECT_FALSE(names.empty()) << recipe.literal;
            for (const auto& name : names) {
                // Names are collected and not asserted one by one, so the message shows the full
                // list with the recipe each came from.
                if (!manifestHasName(manifest, name))
                    missing += "\"" + recipe.literal + "\" -> " + name + "\n";
            }
        }
    }
    EXPECT_TRUE(missing.empty()) << missing;
}

TEST(ResourcePaths, AMissingLineIsReportedWithItsSourceLine) {
    // The real manifest without the line of one call-out and one picture.
    std::string text = readFile(kManifestFile);
    // Erases from the match up to the newline but leaves the newline, so the following lines keep
    // their numbers. The ASSERT returns from the lambda only, not from the test.
    auto drop = [&](const std::string& line) {
        auto at = text.find(line);
        ASSERT_NE(at, std::string::npos) << line;
        text.erase(at, text.find('\n', at) - at);
    };
    drop("callout music/B{1..15}.ogg");
    drop("image UI/btn_home.png");
    const assets::Manifest manifest = assets::Manifest::parse(text);
    const std::string source =
        "void f() {\n"
        "    auto home = Sprite::create(\"UI/btn_home.png\");\n"
        "    std::snprintf(name, sizeof name, \"music/%s%d\", letter, n);\n"
        "    playEffect(\"music/next_ball\");\n"
        "}\n";
    ScanReport report;
    scanSource(source, "f.cpp", manifest, gameNameRecipes(), report);
    // The picture, the format and music/next_ball each count once, however many names the format
    // stands for.
    EXPECT_EQ(report.resourceLiterals, 3);
    // One picture plus the fifteen B call-outs make 16. The format's other names and
    // music/next_ball are still in the manifest and are not reported.
    ASSERT_EQ(report.missing.size(), 16u) << describe(report);
    EXPECT_EQ(report.missing[0].where, "f.cpp:2");
    EXPECT_EQ(report.missing[0].detail, "UI/btn_home.png");
    EXPECT_EQ(report.missing[1].where, "f.cpp:3");
    EXPECT_EQ(report.missing[1].detail, "music/B1");
    // Index 0 is the picture and the call-outs follow in order, so B15 is at index 15.
    EXPECT_EQ(report.missing[15].detail, "music/B15");
    EXPECT_TRUE(report.problems.empty()) << describe(report);
}

// A literal that looks like a resource but cannot be turned into full names must show up as a
// problem. Otherwise its names would go unchecked without a word.
TEST(ResourcePaths, UnknownFormatsAndPiecesAreProblemsNotPasses) {
    const assets::Manifest manifest = sourceManifest();
    struct Case {
        const char* literal;
        bool problem;
    };
    const Case cases[] = {
        {"UI/badge%d.png", true},  // a new format: it needs a range before it can be checked
        {"Theme/%02d/bg.jpg", true},
        {"Theme/", true},  // a piece joined with something the scan cannot follow
        {"comm/ball_", true},
        {"UI/level%d.png", false},  // known format
        {"music/", false},          // known piece (the call-outs)
        {"music/next_ball", false},
    };
    for (const auto& c : cases) {
        ScanReport report;
        scanSource(std::string("x(\"") + c.literal + "\");", "f.cpp", manifest, gameNameRecipes(), report);
        // The literal counts as a resource in both cases; only the problem list tells known from
        // unknown.
        EXPECT_EQ(report.resourceLiterals, 1) << c.literal;
        EXPECT_EQ(report.problems.size(), c.problem ? 1u : 0u) << c.literal << "\n" << describe(report);
    }
}

// Either sign can be enough: "cell_invalid.png" has no folder but has a picture extension, and
// "music/tap" has no extension but starts with a root. A bare extension, or a message that merely
// ends in a path, does not count.
TEST(ResourcePaths, OnlyResourceLookingLiteralsCount) {
    const auto roots = std::vector<std::string>{"UI/", "comm/", "music/"};
    struct Case {
        const char* literal;
        bool resource;
    };
    const Case cases[] = {
        {"UI/main_bg.png", true},
        {"cell_invalid.png", true},  // a sheet frame
        {"comm/numbers.plist", true},
        {"UI/xp.fnt", true},
        {"music/tap", true},  // sounds are named without extension
        {"music/tap.ogg", true},
        {"Arial", false},
        {".png", false},  // the extension alone is added to names elsewhere
        {"next ball:%d", false},
        {"cannot load UI/main_bg.png", false},  // a message, not a name
        {"GAME_OVER", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(namesOfLiteral(c.literal, roots, gameNameRecipes()).resource, c.resource) << c.literal;
}

// Each inner list makes one name and fills the conversions from left to right: {{"1"}, {"12"}}
// makes two names, while {{"3", "10"}} makes one name with two values. A %% takes no value.
TEST(ResourcePaths, FormatsExpandOverTheirRanges) {
    struct Case {
        std::string format;
        std::vector<std::vector<std::string>> values;
        std::vector<std::string> names;
    };
    // Widths pad as in printf: %02d turns 7 into 07 and leaves 42 as it is.
    const Case cases[] = {
        {"UI/level%d.png", {{"1"}, {"12"}}, {"UI/level1.png", "UI/level12.png"}},
        {"Theme/%d/ci/ci%du.png", {{"3", "10"}}, {"Theme/3/ci/ci10u.png"}},
        {"f%02d.png", {{"7"}, {"42"}}, {"f07.png", "f42.png"}},
        {"music/%c%d", {{"B", "12"}}, {"music/B12"}},
        {"music/%s%ld", {{"O", "75"}}, {"music/O75"}},
        {"UI/%s.png", {{"COIN_250"}}, {"UI/COIN_250.png"}},
        {"100%%/%d.png", {{"5"}}, {"100%/5.png"}},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(expandFormat(c.format, c.values, &error), c.names) << c.format;
        EXPECT_TRUE(error.empty()) << error;
    }
    struct Bad {
        std::string format;
        std::vector<std::vector<std::string>> values;
    };
    // Values arrive as text, so each must suit its conversion: a number for %d, exactly one
    // character for %c.
    const Bad bad[] = {
        {"Theme/%d/ci/ci%d.png", {{"3"}}},  // too few values
        {"UI/level%d.png", {{"one"}}},      // not a number
        {"music/%c", {{"BI"}}},             // not one character
        {"x%q.png", {{"1"}}},               // unknown conversion
    };
    for (const auto& b : bad) {
        std::string error;
        // A failed expansion gives no names at all and sets the error, so a caller cannot mistake
        // a partial list for a full one.
        EXPECT_TRUE(expandFormat(b.format, b.values, &error).empty()) << b.format;
        EXPECT_FALSE(error.empty()) << b.format;
    }
}

TEST(ResourcePaths, CallOutsFollowTheBallColumns) {
    const auto& recipes = gameNameRecipes();
    auto it = std::find_if(recipes.begin(), recipes.end(),
                           [](const NameRecipe& r) { return r.literal == "music/%c%d"; });
    ASSERT_NE(it, recipes.end());
    std::string error;
    auto names = expandFormat(it->families[0].format, it->families[0].values, &error);
    // Must hold before the fixed indexes below are read, the highest being 74.
    ASSERT_EQ(names.size(), 75u) << error;
    EXPECT_EQ(names[0], "music/B1");
    EXPECT_EQ(names[14], "music/B15");
    EXPECT_EQ(names[15], "music/I16");
    EXPECT_EQ(names[44], "music/N45");
    EXPECT_EQ(names[45], "music/G46");
    EXPECT_EQ(names[74], "music/O75");
}

TEST(SourceLiterals, ReadsLiteralsAsTheCompilerDoes) {
    struct Case {
        const char* source;
        std::vector<std::string> literals;
    };
    // The less obvious cases: neighbouring literals join across spaces and comments but not across
    // a comma; a quote inside '"' opens no string; the ' in 1'000 opens no character; a raw string
    // ends only at its own delimiter, so )" inside R"x(...)x" is text; and an unterminated literal
    // still gives what was read.
    const Case cases[] = {
        {"f(\"UI/a.png\");", {"UI/a.png"}},
        {"// f(\"UI/commented.png\");\nf(\"UI/b.png\");", {"UI/b.png"}},
        {"/* \"UI/x.png\"\n */ g(\"UI/c.png\");", {"UI/c.png"}},
        {"f(\"UI/\" \"joined.png\");", {"UI/joined.png"}},
        {"f(\"UI/\" /* gap */ \"joined.png\");", {"UI/joined.png"}},
        {"f(\"UI/\", \"apart.png\");", {"UI/", "apart.png"}},
        {"f(\"say \\\"hi\\\"\");", {"say \"hi\""}},
        {"char q = '\"'; f(\"UI/d.png\");", {"UI/d.png"}},
        {"int n = 1'000; f(\"UI/e.png\");", {"UI/e.png"}},
        {"f(R\"(UI/raw \"quoted\".png)\");", {"UI/raw \"quoted\".png"}},
        {"f(R\"x(a)\"b)x\");", {"a)\"b"}},
        {"f(u8\"UI/f.png\");", {"UI/f.png"}},
        {"f(\"unterminated", {"unterminated"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(literalTexts(c.source), c.literals) << c.source;
}

TEST(SourceLiterals, KnowsTheLineOfEachLiteral) {
    auto literals = stringLiterals("a\n\"one\";\n/* \n\n */ \"two\"\n  \"three\"\n");
    ASSERT_EQ(literals.size(), 2u);
    EXPECT_EQ(literals[0].line, 2);
    EXPECT_EQ(literals[0].text, "one");
    EXPECT_EQ(literals[1].line, 5);
    EXPECT_EQ(literals[1].text, "twothree");
}
