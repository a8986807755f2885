/*
 * Turns the text of a bitmap font descriptor into lookup tables for glyphs, kernings and pages.
 * parseBMFont walks the text line by line, splitLine cuts each line into a tag and key/value
 * views, and intField converts the numbers and checks their range. A bad page, char or kerning
 * entry only raises a counter, whereas a missing or bad common line fails the whole parse. The
 * views point into the caller's text, so whatever is kept is copied into the output.
 */
#include "engine/ui/BMFontData.h"

#include <charconv>
#include <optional>
#include <vector>

namespace engine {
namespace {

// Limits far above any real font; they keep a corrupt file from allocating without bound.
constexpr size_t kMaxGlyphs = 70000;
constexpr size_t kMaxKernings = 1 << 20;
// Bounds sizes and positions, and offsets in both directions. Accepted values therefore fit an int
// and convert to float without rounding.
constexpr int kMaxPixels = 16384;
constexpr uint32_t kMaxCodePoint = 0x10FFFF;

// Both views refer to the line being parsed and own nothing.
struct Field {
    std::string_view key;
    std::string_view value;
};

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// Splits "tag key=value key="quoted value" ..." into its tag and fields. A quote left open runs
// to the end of the line, which is then taken as the value.
std::string_view splitLine(std::string_view line, std::vector<Field>& fields) {
    // The vector is reused from line to line, which saves allocations but means that fields of the
    // previous line must be dropped first.
    fields.clear();
    size_t i = 0;
    while (i < line.size() && isSpace(line[i]))
        ++i;
    size_t tagStart = i;
    while (i < line.size() && !isSpace(line[i]))
        ++i;
    std::string_view tag = line.substr(tagStart, i - tagStart);
    while (i < line.size()) {
        while (i < line.size() && isSpace(line[i]))
            ++i;
        if (i >= line.size())
            break;
        size_t keyStart = i;
        while (i < line.size() && line[i] != '=' && !isSpace(line[i]))
            ++i;
        std::string_view key = line.substr(keyStart, i - keyStart);
        std::string_view value;
        if (i < line.size() && line[i] == '=') {
            ++i;
            if (i < line.size() && line[i] == '"') {
                size_t close = line.find('"', i + 1);
                size_t end = close == std::string_view::npos ? line.size() : close;
                // Here i is the index of the opening quote. For file="a.png" it is 5 and the
                // closing quote is at 11, so 5 characters are taken from index 6.
                value = line.substr(i + 1, end - i - 1);
                i = close == std::string_view::npos ? line.size() : close + 1;
            } else {
                size_t valueStart = i;
                while (i < line.size() && !isSpace(line[i]))
                    ++i;
                value = line.substr(valueStart, i - valueStart);
            }
        }
        // A word without '=' is kept as a key with an empty value, which intField treats like an
        // absent field.
        fields.push_back({key, value});
    }
    return tag;
}

// When a key is repeated on a line, the first one wins.
std::optional<std::string_view> fieldValue(const std::vector<Field>& fields, std::string_view key) {
    for (const Field& field : fields) {
        if (field.key == key)
            return field.value;
    }
    return std::nullopt;
}

// An integer field within [low, high]; nothing when absent, malformed or out of range.
std::optional<long long> intField(const std::vector<Field>& fields, std::string_view key, long long low,
                                  long long high) {
    auto text = fieldValue(fields, key);
    if (!text || text->empty())
        return std::nullopt;
    long long value = 0;
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
    // Checking where the conversion stopped rejects trailing characters: "12px" parses as 12 but
    // ends at 'p', so it counts as malformed. A number too large for long long is reported through
    // ec.
    if (ec != std::errc() || end != text->data() + text->size() || value < low || value > high)
        return std::nullopt;
    return value;
}

// The id, position, size and advance are required; offsets and page fall back to 0 when absent or
// unusable. The glyph is written only after the required fields have passed, so a failed call
// leaves it untouched.
bool readChar(const std::vector<Field>& fields, BMFontGlyph& glyph) {
    auto id = intField(fields, "id", 0, kMaxCodePoint);
    auto x = intField(fields, "x", 0, kMaxPixels);
    auto y = intField(fields, "y", 0, kMaxPixels);
    auto width = intField(fields, "width", 0, kMaxPixels);
    auto height = intField(fields, "height", 0, kMaxPixels);
    auto xOffset = intField(fields, "xoffset", -kMaxPixels, kMaxPixels);
    auto yOffset = intField(fields, "yoffset", -kMaxPixels, kMaxPixels);
    auto xAdvance = intField(fields, "xadvance", -kMaxPixels, kMaxPixels);
    if (!id || !x || !y || !width || !height || !xAdvance)
        return false;
    glyph.id = static_cast<uint32_t>(*id);
    glyph.rect = {static_cast<float>(*x), static_cast<float>(*y), static_cast<float>(*width),
                  static_cast<float>(*height)};
    glyph.xOffset = static_cast<int>(xOffset.value_or(0));
    glyph.yOffset = static_cast<int>(yOffset.value_or(0));
    glyph.xAdvance = static_cast<int>(*xAdvance);
    glyph.page = static_cast<int>(intField(fields, "page", 0, 255).value_or(0));
    return true;
}

}  // namespace

bool parseBMFont(std::string_view text, BMFontData& out, std::string& error) {
    // Clears results of an earlier parse. After a failure the output may still hold what was read
    // before the error, so callers must go by the return value.
    out = {};
    bool haveCommon = false;
    std::vector<Field> fields;
    size_t position = 0;
    while (position < text.size()) {
        size_t newline = text.find('\n', position);
        size_t end = newline == std::string_view::npos ? text.size() : newline;
        std::string_view line = text.substr(position, end - position);
        // For a last line without a newline this moves past the end of the text and stops the
        // loop. The '\r' of Windows line endings is skipped as a space by splitLine.
        position = end + 1;

        std::string_view tag = splitLine(line, fields);
        // The counts announced on these lines are not used; the limits are checked against the
        // entries actually stored.
        if (tag.empty() || tag == "chars" || tag == "kernings")
            continue;
        if (tag == "info") {
            out.face = std::string(fieldValue(fields, "face").value_or(""));
            out.size = static_cast<int>(intField(fields, "size", -kMaxPixels, kMaxPixels).value_or(0));
        } else if (tag == "common") {
            auto lineHeight = intField(fields, "lineHeight", 1, kMaxPixels);
            if (!lineHeight) {
                error = "bad common line";
                return false;
            }
            haveCommon = true;
            out.lineHeight = static_cast<int>(*lineHeight);
            out.base = static_cast<int>(intField(fields, "base", 0, kMaxPixels).value_or(out.lineHeight));
            out.scaleW = static_cast<int>(intField(fields, "scaleW", 0, kMaxPixels).value_or(0));
            out.scaleH = static_cast<int>(intField(fields, "scaleH", 0, kMaxPixels).value_or(0));
        } else if (tag == "page") {
            auto id = intField(fields, "id", 0, 255);
            auto file = fieldValue(fields, "file");
            if (id && file && !file->empty())
                out.pages[static_cast<int>(*id)] = std::string(*file);
            else
                ++out.skippedEntries;
        } else if (tag == "char") {
            BMFontGlyph glyph;
            // The limit is tested first, so once it is reached even a repeated id is skipped and
            // counted. Below it, a later line with the same id replaces the earlier glyph.
            if (out.glyphs.size() < kMaxGlyphs && readChar(fields, glyph))
                out.glyphs[glyph.id] = glyph;
            else
                ++out.skippedEntries;
        } else if (tag == "kerning") {
            auto first = intField(fields, "first", 0, kMaxCodePoint);
            auto second = intField(fields, "second", 0, kMaxCodePoint);
            auto amount = intField(fields, "amount", -kMaxPixels, kMaxPixels);
            // Both ids are below 2^32, so the two halves of the key cannot overlap. The pair 65,
            // 86 is stored under 65 * 4294967296 + 86 = 279172874326. The cast to 64 bits has to
            // come before the shift.
            if (first && second && amount && out.kernings.size() < kMaxKernings)
                out.kernings[(static_cast<uint64_t>(*first) << 32) | static_cast<uint64_t>(*second)] =
                    static_cast<int>(*amount);
            else
                ++out.skippedEntries;
        }
        // Other tags (e.g. from newer tool versions) carry nothing we draw with.
    }
    if (!haveCommon) {
        error = "no common line";
        return false;
    }
    return true;
}

}  // namespace engine
