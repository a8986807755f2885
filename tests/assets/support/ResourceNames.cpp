/*
 * Turns the string literals of a source text into resource names and checks each name against the
 * asset manifest. scanSource drives the work: it gets the top folders from packRoots, passes each
 * literal to namesOfLiteral and looks the resulting names up with manifestHasName. A literal found
 * in the recipe table is expanded by expandFormat, which splits the format once and then fills it
 * for each tuple; another literal either stands for itself or is reported as a problem. Findings
 * add up in the caller's ScanReport, so one report can cover many sources before describe prints
 * it.
 */
#include "ResourceNames.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>

#include "SourceLiterals.h"

namespace resourcescan {
namespace {

// Matched case-sensitively with the dot included, so "a.PNG" does not count as a picture.
const char* const kExtensions[] = {".png", ".jpg", ".plist", ".fnt", ".ogg", ".mp3", ".wav"};
const std::string kSoundFolder = "music/";

bool endsWith(std::string_view s, std::string_view tail) {
    // The size test must come first: with a tail longer than s the unsigned subtraction would wrap
    // and substr would throw.
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

bool startsWith(std::string_view s, std::string_view head) {
    // substr clamps its length, so a text shorter than head simply compares unequal.
    return s.substr(0, head.size()) == head;
}

bool hasExtension(std::string_view s) {
    return std::any_of(std::begin(kExtensions), std::end(kExtensions),
                       [&](const char* e) { return endsWith(s, e); });
}

// A literal such as ".png" also passes hasExtension, so namesOfLiteral needs this test to drop
// suffixes that name nothing by themselves.
bool isBareExtension(std::string_view s) {
    return std::any_of(std::begin(kExtensions), std::end(kExtensions), [&](const char* e) { return s == e; });
}

// Both ends are included and each number becomes a tuple of one value: range(1, 3) gives ("1"),
// ("2"), ("3"). It is empty when from is above to.
std::vector<std::vector<std::string>> range(int from, int to) {
    std::vector<std::vector<std::string>> out;
    for (int i = from; i <= to; ++i)
        out.push_back({std::to_string(i)});
    return out;
}

// Joins each tuple of a with each tuple of b, with b varying fastest. Twelve stages and ten items
// give 120 pairs: ("1", "1"), ("1", "2") and so on up to ("12", "10").
std::vector<std::vector<std::string>> product(const std::vector<std::vector<std::string>>& a,
                                              const std::vector<std::vector<std::string>>& b) {
    std::vector<std::vector<std::string>> out;
    for (const auto& x : a) {
        for (const auto& y : b) {
            auto t = x;
            t.insert(t.end(), y.begin(), y.end());
            out.push_back(std::move(t));
        }
    }
    return out;
}

std::vector<std::vector<std::string>> words(std::initializer_list<const char*> list) {
    std::vector<std::vector<std::string>> out;
    for (const char* w : list)
        out.push_back({w});
    return out;
}

// Ball n's column letter and n: ("B", "1") .. ("O", "75").
std::vector<std::vector<std::string>> callouts() {
    std::vector<std::vector<std::string>> out;
    // Fifteen balls share a letter. Subtracting 1 first keeps ball 15 at index 0 ('B') and ball 16
    // at index 1 ('I'), and ball 75 stays at index 4 ('O').
    for (int n = 1; n <= 75; ++n)
        out.push_back({std::string(1, "BINGO"[(n - 1) / 15]), std::to_string(n)});
    return out;
}

// One printf conversion: its text ("%02d") and its letter ('d').
struct Conversion {
    // Stored without length modifiers or the letter, so "%02d" is kept as "%02" and formatValue
    // can put its own length modifier before the letter.
    std::string spec;
    char letter = 0;
};

// Splits a format into literal text and conversions; false for a '%' that starts no known conversion.
bool parseFormat(const std::string& format, std::vector<std::string>& texts,
                 std::vector<Conversion>& conversions) {
    // On success texts holds one entry more than conversions: "UI/%dcard.png" gives "UI/" and
    // "card.png" around one conversion. Neighbouring conversions have an empty text between them,
    // and expandFormat relies on this.
    texts.assign(1, "");
    conversions.clear();
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            texts.back() += format[i];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            texts.back() += '%';
            ++i;
            continue;
        }
        size_t j = i + 1;
        std::string flags;
        while (j < format.size() && std::string_view("-+ #0").find(format[j]) != std::string_view::npos)
            flags += format[j++];
        std::string width;
        // The cast matters because isdigit is undefined for negative char values.
        while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j])) != 0)
            width += format[j++];
        while (j < format.size() && std::string_view("hlzjt").find(format[j]) != std::string_view::npos)
            ++j;  // length modifiers do not change the text a value gives
        // A '%' at the end of the format stops here, and so does a precision such as "%.2f", since
        // '.' is not among the accepted letters.
        if (j >= format.size() || std::string_view("diucsx").find(format[j]) == std::string_view::npos)
            return false;
        conversions.push_back({"%" + flags + width, format[j]});
        texts.emplace_back();
        // Leaves i on the conversion letter, and the loop's increment then steps past it.
        i = j;
    }
    return true;
}

// Appends the filled conversion to out, or returns false and leaves out as it was.
bool formatValue(const Conversion& c, const std::string& value, std::string& out) {
    char buffer[256];
    if (c.letter == 's') {
        std::snprintf(buffer, sizeof buffer, (c.spec + "s").c_str(), value.c_str());
    } else if (c.letter == 'c') {
        // "%c" takes exactly one character: "B" fits, "10" does not.
        if (value.size() != 1)
            return false;
        std::snprintf(buffer, sizeof buffer, (c.spec + "c").c_str(), value[0]);
    } else {
        char* end = nullptr;
        // strtol sets errno on overflow but does not clear it on success, so an old error would
        // otherwise reject a good number.
        errno = 0;
        long n = std::strtol(value.c_str(), &end, 10);
        // An empty value needs its own test, because strtol returns 0 for it with end already at
        // the terminator. "12a" fails because end stops at 'a'.
        if (value.empty() || errno != 0 || *end != '\0')
            return false;
        // n is a long, so the spec needs the "l": "%02" with letter 'd' becomes "%02ld".
        std::string spec = c.spec + "l" + (c.letter == 'i' ? 'd' : c.letter);
        std::snprintf(buffer, sizeof buffer, spec.c_str(), n);
    }
    out += buffer;
    return true;
}

}  // namespace

const std::vector<NameRecipe>& gameNameRecipes() {
    // Built on the first call and kept until the program ends, so callers may hold the returned
    // reference.
    static const std::vector<NameRecipe> recipes = [] {
        const auto stages = range(1, 12);
        const auto items = range(1, 10);
        const auto stageItems = product(stages, items);
        const auto cardCounts = range(1, 6);
        // The fifteen daily prizes, each with a picture named by its key.
        const auto dailyPrizes =
            words({"COIN_250", "COIN_150", "COIN_125", "COIN_100", "COIN_75", "POWERUPELITE_5",
                   "POWERUPELITE_4", "POWERUPELITE_3", "POWERUPELITE_2", "POWERUP_5", "POWERUP_4",
                   "POWERUP_3", "POWERUP_2", "CREDIT_2", "CREDIT_1"});
        const std::string gainTime = "comm/animations/gaintime/GainTimeAnim_Frame_";
        const std::string loseTime = "comm/animations/losttime/LoseTimeAnim_Frame_";
        const std::string charged = "comm/animations/powerup_charged/animate_charged_";
        // The first string is compared with the whole literal and the first match wins, so a
        // literal that builds several kinds of names needs one entry with several families.
        // "music/" stands for 75 call-outs and 12 stage sounds, 87 names in all.
        return std::vector<NameRecipe>{
            // Formats.
            {"%d.png", {{"%d.png", range(1, 75)}}},
            {"UI/level%d.png", {{"UI/level%d.png", stages}}},
            {"UI/level%d_name.png", {{"UI/level%d_name.png", stages}}},
            {"UI/%dcard.png", {{"UI/%dcard.png", cardCounts}}},
            {"UI/%s.png", {{"UI/%s.png", dailyPrizes}}},
            {"Theme/%d/bg.jpg", {{"Theme/%d/bg.jpg", stages}}},
            {"Theme/%d/ci/ci%d.png", {{"Theme/%d/ci/ci%d.png", stageItems}}},
            {"Theme/%d/ci/ci%du.png", {{"Theme/%d/ci/ci%du.png", stageItems}}},
            {"Theme/%d/cis/ci%d.png", {{"Theme/%d/cis/ci%d.png", stageItems}}},
            {"Theme/%d/cis/ci%du.png", {{"Theme/%d/cis/ci%du.png", stageItems}}},
            {"music/%d", {{"music/%d", stages}}},
            {"music/%c%d", {{"music/%c%d", callouts()}}},
            {"music/%s%d", {{"music/%s%d", callouts()}}},
            {gainTime + "%d.png", {{gainTime + "%d.png", range(1, 23)}}},
            {loseTime + "%d.png", {{loseTime + "%d.png", range(1, 23)}}},
            {charged + "%d.png", {{charged + "%d.png", range(1, 6)}}},
            // Pieces joined with numbers or keys at run time.
            {gainTime, {{gainTime + "%d.png", range(1, 23)}}},
            {loseTime, {{loseTime + "%d.png", range(1, 23)}}},
            {charged, {{charged + "%d.png", range(1, 6)}}},
            {"card.png", {{"UI/%dcard.png", cardCounts}}},
            {"UI/", {{"UI/%s.png", dailyPrizes}, {"UI/%dcard.png", cardCounts}}},
            {"music/", {{"music/%s%d", callouts()}, {"music/%d", stages}}},
        };
    }();
    return recipes;
}

bool hasConversion(std::string_view text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '%')
            continue;
        // Skips both signs of the pair, so the second one cannot pair with what follows: "%%d"
        // holds no conversion.
        if (text[i + 1] == '%') {
            ++i;
            continue;
        }
        return true;
    }
    return false;
}

std::vector<std::string> expandFormat(const std::string& format,
                                      const std::vector<std::vector<std::string>>& values,
                                      std::string* error) {
    std::vector<std::string> texts;
    std::vector<Conversion> conversions;
    // One bad tuple discards the names already built. error may be null and is written only on
    // failure, so a caller that tests it must pass in an empty string.
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return std::vector<std::string>{};
    };
    if (!parseFormat(format, texts, conversions))
        return fail("'" + format + "' holds a conversion the scan does not know");
    std::vector<std::string> out;
    for (const auto& tuple : values) {
        if (tuple.size() != conversions.size())
            return fail("'" + format + "' takes " + std::to_string(conversions.size()) +
                        " values, the table gives " + std::to_string(tuple.size()));
        // Alternates texts and values: "Theme/%d/bg.jpg" with ("3") starts as "Theme/", gains "3"
        // and ends as "Theme/3/bg.jpg".
        std::string name = texts[0];
        for (size_t i = 0; i < conversions.size(); ++i) {
            if (!formatValue(conversions[i], tuple[i], name))
                return fail("'" + tuple[i] + "' does not fit " + conversions[i].spec + conversions[i].letter +
                            " in '" + format + "'");
            name += texts[i + 1];
        }
        out.push_back(std::move(name));
    }
    return out;
}

std::vector<std::string> packRoots(const assets::Manifest& manifest) {
    // The set drops repeated folders and gives the result a sorted order.
    std::set<std::string> roots;
    for (const auto& file : manifest.files()) {
        auto slash = file.find('/');
        // Keeps the slash, so "UI/" does not match a literal like "UIx". Files outside any folder
        // add no root.
        if (slash != std::string::npos)
            roots.insert(file.substr(0, slash + 1));
    }
    return {roots.begin(), roots.end()};
}

LiteralNames namesOfLiteral(const std::string& literal, const std::vector<std::string>& roots,
                            const std::vector<NameRecipe>& recipes) {
    LiteralNames out;
    // Log lines and messages hold spaces; resource names never do.
    if (literal.empty() || isBareExtension(literal) ||
        std::any_of(literal.begin(), literal.end(),
                    [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }))
        return out;
    const bool underRoot =
        std::any_of(roots.begin(), roots.end(), [&](const std::string& r) { return startsWith(literal, r); });
    if (!underRoot && !hasExtension(literal))
        return out;
    // From here on the literal counts as a resource, even when a problem is returned instead of
    // names.
    out.resource = true;
    // The table must be searched before the checks below: "card.png" would otherwise pass as a
    // plain file name, and known formats would be reported as lacking a range.
    auto recipe = std::find_if(recipes.begin(), recipes.end(),
                               [&](const NameRecipe& r) { return r.literal == literal; });
    if (recipe != recipes.end()) {
        for (const auto& family : recipe->families) {
            std::string error;
            auto names = expandFormat(family.format, family.values, &error);
            if (!error.empty()) {
                // Names from earlier families may remain in out; scanSource looks at problem first
                // and skips them.
                out.problem = error;
                return out;
            }
            out.names.insert(out.names.end(), names.begin(), names.end());
        }
        return out;
    }
    if (hasConversion(literal)) {
        out.problem = "a name format without a range: give it one in the scan's recipe table";
        return out;
    }
    const bool sound = startsWith(literal, kSoundFolder) && !hasExtension(literal);
    // Without an extension only a complete sound name passes: "music/click" is kept, while
    // "music/click_" and "UI/level" are reported as pieces. back() is valid because empty literals
    // returned earlier.
    if (!hasExtension(literal) && (!sound || literal.back() == '/' || literal.back() == '_')) {
        out.problem =
            "a piece of a name built at run time: list the names it builds in the scan's recipe table";
        return out;
    }
    out.names.push_back(literal);
    return out;
}

bool manifestHasName(const assets::Manifest& manifest, const std::string& name) {
    // The code names sounds without an extension but the manifest lists files, so "music/B1" is
    // looked up as "music/B1.ogg".
    if (startsWith(name, kSoundFolder) && !hasExtension(name))
        return manifest.hasFile(name + ".ogg");
    return manifest.hasFile(name) || manifest.hasFrame(name);
}

void scanSource(std::string_view source, const std::string& fileLabel, const assets::Manifest& manifest,
                const std::vector<NameRecipe>& recipes, ScanReport& report) {
    const auto roots = packRoots(manifest);
    for (const auto& literal : stringLiterals(source)) {
        LiteralNames names = namesOfLiteral(literal.text, roots, recipes);
        if (!names.resource)
            continue;
        // Literals with a problem are counted here too, but they add nothing to the names count.
        ++report.resourceLiterals;
        const std::string where = fileLabel + ":" + std::to_string(literal.line);
        if (!names.problem.empty()) {
            report.problems.push_back({where, literal.text, names.problem});
            continue;
        }
        for (const auto& name : names.names) {
            // Counts lookups, not distinct names: a name reached from two literals counts twice.
            ++report.names;
            if (!manifestHasName(manifest, name))
                report.missing.push_back({where, literal.text, name});
        }
    }
}

// Missing names come first, then problems. A report without findings gives an empty string,
// whatever its counts.
std::string describe(const ScanReport& report) {
    std::ostringstream out;
    for (const auto& f : report.missing)
        out << f.where << ": \"" << f.literal << "\" names " << f.detail << ", which assets/manifest lacks\n";
    for (const auto& f : report.problems)
        out << f.where << ": \"" << f.literal << "\": " << f.detail << "\n";
    return out.str();
}

}  // namespace resourcescan
