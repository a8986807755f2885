#pragma once
// Which string literals of the game's sources name resources, and which resource names each stands
// for. Names the game builds at run time (printf formats such as "UI/level%d.png", or pieces joined
// with numbers such as "music/" + "B" + "12") come from a table that gives each format its values,
// so a new format fails the scan until it is given a range.

#include <string>
#include <string_view>
#include <vector>

#include "AssetManifest.h"

namespace resourcescan {

// One family of names: a printf-style format of the whole name and the values it is filled with
// (one tuple per name, one value per conversion). Sound names carry no extension, as in the code.
struct NameFamily {
    std::string format;
    std::vector<std::vector<std::string>> values;
};

// A literal the game builds names from, with every name it takes part in.
struct NameRecipe {
    std::string literal;
    std::vector<NameFamily> families;
};

// The game's own recipes: stages 1..12, items 1..10, balls 1..75, card counts 1..6, the daily prizes,
// the call-outs and the animation frame runs.
const std::vector<NameRecipe>& gameNameRecipes();

// True when the text holds a printf conversion ("%d", "%02d", "%s"; "%%" is not one).
bool hasConversion(std::string_view text);

// Fills the format with each tuple. An empty result and a reason in *error when a tuple does not fit
// the format's conversions.
std::vector<std::string> expandFormat(const std::string& format,
                                      const std::vector<std::vector<std::string>>& values,
                                      std::string* error);

// Top folders of the pack ("UI/", "comm/", ...), taken from the manifest's files.
std::vector<std::string> packRoots(const assets::Manifest& manifest);

struct LiteralNames {
    bool resource = false;           // the literal names resources (or builds their names)
    std::vector<std::string> names;  // the names it stands for
    std::string problem;             // non-empty: a resource literal the table cannot expand
};

LiteralNames namesOfLiteral(const std::string& literal, const std::vector<std::string>& roots,
                            const std::vector<NameRecipe>& recipes);

// A sound is named without extension under "music/"; pictures, sheets, fonts and particle files by
// file path; sheet frames by frame name.
bool manifestHasName(const assets::Manifest& manifest, const std::string& name);

struct ScanFinding {
    std::string where;    // file:line
    std::string literal;  // as written in the source
    std::string detail;   // the missing name, or what is wrong with the literal
};

struct ScanReport {
    int resourceLiterals = 0;
    int names = 0;
    std::vector<ScanFinding> missing;   // names the manifest lacks
    std::vector<ScanFinding> problems;  // literals without a recipe
};

// Scans one source text into the report.
void scanSource(std::string_view source, const std::string& fileLabel, const assets::Manifest& manifest,
                const std::vector<NameRecipe>& recipes, ScanReport& report);

// Every finding on a line of its own, for a test's failure message.
std::string describe(const ScanReport& report);

}  // namespace resourcescan
