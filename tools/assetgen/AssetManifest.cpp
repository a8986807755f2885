/*
 * Reads a line-based text manifest of assets and answers questions about the files, frames and
 * picture sizes it declares. Manifest::parse turns each line into tokens, checks them, and expands
 * brace patterns so that one line can yield many entries. Bad lines are collected as errors and
 * parsing goes on with the next one. Once all lines are read, stage palettes fill in missing
 * colours and the size table is built, and the query methods work from those results.
 */
#include "AssetManifest.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace assets {
namespace {

// Splits a line at spaces, keeping double-quoted parts of a token together (quotes removed).
std::vector<std::string> tokenize(std::string_view line) {
    std::vector<std::string> tokens;
    std::string current;
    bool inQuotes = false;
    // Tells an empty quoted token from a mere gap: a pair of quotes with nothing inside still
    // counts as a token, while repeated spaces produce none. Quotes may also open in mid-token, so
    // name="Deep Blue" becomes the single token name=Deep Blue.
    bool haveToken = false;
    for (char c : line) {
        if (c == '"') {
            inQuotes = !inQuotes;
            haveToken = true;
        } else if ((c == ' ' || c == '\t') && !inQuotes) {
            if (haveToken)
                tokens.push_back(current);
            current.clear();
            haveToken = false;
        } else {
            current += c;
            haveToken = true;
        }
    }
    if (haveToken)
        tokens.push_back(current);
    return tokens;
}

// Accepts width, x, height with both numbers positive and the whole token used up: 64x32 passes,
// while 64x32px, x32 and 0x10 do not. The outputs may already have been written when it returns
// false, so the caller must then discard them.
bool parseSize(const std::string& token, int& w, int& h) {
    auto x = token.find('x');
    if (x == std::string::npos || x == 0 || x + 1 >= token.size())
        return false;
    auto first = std::from_chars(token.data(), token.data() + x, w);
    auto second = std::from_chars(token.data() + x + 1, token.data() + token.size(), h);
    return first.ec == std::errc{} && first.ptr == token.data() + x && second.ec == std::errc{} &&
           second.ptr == token.data() + token.size() && w > 0 && h > 0;
}

bool isKind(const std::string& kind) {
    static const std::set<std::string> kinds = {"image", "sheet", "frame",   "font",   "particle",
                                                "sound", "music", "callout", "palette"};
    return kinds.count(kind) != 0;
}

}  // namespace

std::string ManifestEntry::value(const std::string& key, const std::string& fallback) const {
    auto it = values.find(key);
    return it == values.end() ? fallback : it->second;
}

// Reads a leading integer, so 12px gives 12. A missing key, text without a number at the front, or
// a number too large for int gives the fallback.
int ManifestEntry::intValue(const std::string& key, int fallback) const {
    auto it = values.find(key);
    if (it == values.end())
        return fallback;
    int v = fallback;
    auto r = std::from_chars(it->second.data(), it->second.data() + it->second.size(), v);
    return r.ec == std::errc{} ? v : fallback;
}

double ManifestEntry::doubleValue(const std::string& key, double fallback) const {
    auto it = values.find(key);
    if (it == values.end())
        return fallback;
    char* end = nullptr;
    double v = std::strtod(it->second.c_str(), &end);
    // strtod returns 0 for text that is no number, just as for a real 0. Only the end pointer
    // tells them apart, as it stays at the start when nothing was read.
    return end != it->second.c_str() ? v : fallback;
}

// Expands the first brace group and calls itself for the rest of the pattern, so the leftmost
// group varies slowest. a{1..2}_{x,y} gives a1_x, a1_y, a2_x, a2_y. Each result also carries its
// choices in order, here 1 and x for the first, which substitute uses for $1 and $2.
std::vector<Expansion> expandRanges(const std::string& pattern) {
    auto open = pattern.find('{');
    auto close = open == std::string::npos ? std::string::npos : pattern.find('}', open);
    // This also ends the recursion: a tail without a complete group comes back as one result with
    // no values, so the loop below still runs once for it.
    if (close == std::string::npos)
        return {Expansion{pattern, {}}};
    std::string inner = pattern.substr(open + 1, close - open - 1);
    std::vector<std::string> choices;
    auto dots = inner.find("..");
    if (dots != std::string::npos) {
        int from = 0, to = -1;
        auto a = std::from_chars(inner.data(), inner.data() + dots, from);
        auto b = std::from_chars(inner.data() + dots + 2, inner.data() + inner.size(), to);
        // A malformed, descending or very long range is not an error here. The pattern is returned
        // as literal text, braces included, and later groups are not expanded either.
        if (a.ec != std::errc{} || b.ec != std::errc{} || to < from || to - from > 100000) {
            return {Expansion{pattern, {}}};
        }
        // Numbers are written without padding, so {01..03} gives 1, 2 and 3.
        for (int i = from; i <= to; ++i)
            choices.push_back(std::to_string(i));
    } else {
        std::stringstream ss(inner);
        std::string part;
        while (std::getline(ss, part, ','))
            choices.push_back(part);
    }
    std::vector<Expansion> out;
    for (const auto& choice : choices) {
        std::string head = pattern.substr(0, open) + choice;
        for (auto& rest : expandRanges(pattern.substr(close + 1))) {
            Expansion e{head + rest.text, {choice}};
            e.values.insert(e.values.end(), rest.values.begin(), rest.values.end());
            out.push_back(std::move(e));
        }
    }
    return out;
}

// A placeholder is a dollar sign and one digit from 1 to 9, so $12 means the first value followed
// by a 2. With the single value 7, stage$1 becomes stage7, while $2 has no value and stays as
// written.
std::string substitute(const std::string& text, const std::vector<std::string>& values) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '$' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            size_t index = static_cast<size_t>(text[i + 1] - '1');
            if (index < values.size()) {
                out += values[index];
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// The page image sits beside the font file under the same name: fonts/big.fnt gives fonts/big.png.
// A path without a dot just gets the ending added.
std::string fontPagePath(const std::string& fntPath) {
    auto dot = fntPath.rfind('.');
    return (dot == std::string::npos ? fntPath : fntPath.substr(0, dot)) + ".png";
}

Manifest Manifest::parse(std::string_view text) {
    Manifest m;
    int lineNo = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // After the last line this moves past the end of the text, so the loop also stops when a
        // bad last line is left through continue.
        pos = end + 1;
        ++lineNo;
        if (auto hash = line.find('#'); hash != std::string_view::npos) {
            // A '#' inside a value (colours) is not a comment: only a '#' starting a token is.
            if (hash == 0 || line[hash - 1] == ' ' || line[hash - 1] == '\t')
                line = line.substr(0, hash);
        }
        auto tokens = tokenize(line);
        // Blank and comment-only lines are skipped without an error, but they have been counted,
        // so line numbers in messages match the text.
        if (tokens.empty()) {
            if (end == text.size())
                break;
            continue;
        }
        auto fail = [&](const std::string& why) {
            m.m_errors.push_back("manifest line " + std::to_string(lineNo) + ": " + why);
        };
        if (!isKind(tokens[0])) {
            fail("unknown kind '" + tokens[0] + "'");
            continue;
        }
        if (tokens.size() < 2) {
            fail("no path");
            continue;
        }
        ManifestEntry base;
        base.kind = tokens[0];
        base.path = tokens[1];
        base.line = lineNo;
        size_t next = 2;
        if (base.kind == "frame") {
            if (tokens.size() < 3) {
                fail("frame without a name");
                continue;
            }
            base.frame = tokens[2];
            next = 3;
        }
        bool bad = false;
        // Values are held back here because their placeholders can only be filled once the ranges
        // are expanded. When a key is repeated on a line, the last value wins.
        std::map<std::string, std::string> rawValues;
        for (; next < tokens.size(); ++next) {
            const auto& t = tokens[next];
            // The split is at the first equals sign, so a value may contain more of them. A token
            // without one must be a size. The loop goes on after a bad token, so each of them on
            // the line is reported.
            auto eq = t.find('=');
            if (eq == std::string::npos) {
                if (!parseSize(t, base.width, base.height)) {
                    fail("bad size or value '" + t + "'");
                    bad = true;
                }
                continue;
            }
            rawValues[t.substr(0, eq)] = t.substr(eq + 1);
        }
        if (bad)
            continue;
        // Zero width stands for no size given, as parseSize accepts positive numbers only.
        if ((base.kind == "image" || base.kind == "frame") && base.width == 0) {
            fail("picture without a size");
            continue;
        }
        // For a palette the second token is the stage number and not a path. The line goes into
        // the palette map and makes no entry. Keys left out become empty strings, and a later line
        // for the same stage replaces the earlier one.
        if (base.kind == "palette") {
            int stage = 0;
            auto r = std::from_chars(base.path.data(), base.path.data() + base.path.size(), stage);
            if (r.ec != std::errc{}) {
                fail("palette needs a stage number");
                continue;
            }
            m.m_palettes[stage] =
                Palette{rawValues["name"], rawValues["fill"], rawValues["fill2"], rawValues["edge"]};
            continue;
        }
        // In a frame line the range is expanded in the frame name and the path stays as written.
        // With gem_{1..3} and stage=$1 the line yields gem_1 to gem_3, each with its own stage
        // number.
        std::string& templated = base.kind == "frame" ? base.frame : base.path;
        for (auto& exp : expandRanges(templated)) {
            ManifestEntry e = base;
            (base.kind == "frame" ? e.frame : e.path) = exp.text;
            for (const auto& [k, v] : rawValues)
                e.values[k] = substitute(v, exp.values);
            m.m_entries.push_back(std::move(e));
        }
        if (end == text.size())
            break;
    }
    // Stage colours fill in what a line leaves out.
    for (auto& e : m.m_entries) {
        if (auto s = e.values.find("stage"); s != e.values.end()) {
            if (const Palette* p = m.palette(std::atoi(s->second.c_str()))) {
                e.values.try_emplace("fill", p->fill);
                e.values.try_emplace("fill2", p->fill2);
                e.values.try_emplace("edge", p->edge);
                e.values.try_emplace("name", p->name);
            }
        }
        // Frame names and file paths share this one table. A later entry with the same key
        // overwrites the size, and entries without a size are left out, so sizeOf finds nothing
        // for them.
        if (e.width > 0)
            m.m_sizes[e.kind == "frame" ? e.frame : e.path] = {e.width, e.height};
    }
    return m;
}

// An empty result means the file could not be opened. Faulty lines still give a manifest, with the
// messages kept in m_errors. The error pointer may be null.
std::optional<Manifest> Manifest::load(const std::string& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error)
            *error = "cannot read " + file;
        return std::nullopt;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return parse(ss.str());
}

// The pointer leads into the manifest's own map, so it must not be used after the manifest is
// gone. It is null for a stage without a palette.
const Palette* Manifest::palette(int stage) const {
    auto it = m_palettes.find(stage);
    return it == m_palettes.end() ? nullptr : &it->second;
}

// Lists the files the entries stand for: a sheet adds its texture and a font its page image.
// Frames are skipped, as they are named parts and not files of their own.
std::vector<std::string> Manifest::files() const {
    std::vector<std::string> out;
    for (const auto& e : m_entries) {
        if (e.kind == "frame")
            continue;
        out.push_back(e.path);
        if (e.kind == "sheet")
            out.push_back(e.value("texture"));
        if (e.kind == "font")
            out.push_back(fontPagePath(e.path));
    }
    // unique removes only neighbouring duplicates, so the list has to be sorted first.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Follows the same rules as files() without building the list. A kind that brings an extra file
// must be added in both places, or the two will disagree.
bool Manifest::hasFile(const std::string& path) const {
    for (const auto& e : m_entries) {
        if (e.kind == "frame")
            continue;
        if (e.path == path)
            return true;
        if (e.kind == "sheet" && e.value("texture") == path)
            return true;
        if (e.kind == "font" && fontPagePath(e.path) == path)
            return true;
    }
    return false;
}

bool Manifest::hasFrame(const std::string& name) const {
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [&](const ManifestEntry& e) { return e.kind == "frame" && e.frame == name; });
}

std::optional<std::pair<int, int>> Manifest::sizeOf(const std::string& pathOrFrame) const {
    auto it = m_sizes.find(pathOrFrame);
    if (it == m_sizes.end())
        return std::nullopt;
    return it->second;
}

}  // namespace assets
