/*
 * Converts a property-list sprite sheet into plain frame records, an alias list and a texture
 * name. parseSpriteSheet parses the text, settles the format number from the metadata, and hands
 * each entry to the reader for that format. The readers differ in key names and in whether
 * geometry comes as separate numbers or as brace strings, which scanNumbers takes apart. Whatever
 * the format, a frame must then pass the same range check. A bad entry is counted and skipped,
 * while a bad root, frames dictionary or format fails the whole sheet.
 */
#include "engine/ui/SpriteSheetData.h"

#include <cmath>

#include "engine/ui/PlistValue.h"

namespace engine {
namespace {

// No texture a phone loads is larger than this; bigger numbers mean a corrupt sheet.
constexpr float kMaxCoordinate = 16384;

// Pulls up to `capacity` numbers out of a brace-and-comma string. Returns the count found, or -1
// when something other than braces, commas, spaces and numbers appears.
int scanNumbers(std::string_view text, float* values, int capacity) {
    int count = 0;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        // Braces and commas are mere separators and their nesting is not checked:
        // "{{2,3},{40,50}}" gives 2, 3, 40, 50, and so does "2 3 40 50".
        if (c == '{' || c == '}' || c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            ++i;
            continue;
        }
        size_t end = text.find_first_of("{}, \t\r\n", i);
        if (end == std::string_view::npos)
            end = text.size();
        auto number = parseNumberText(text.substr(i, end - i));
        // One number more than the capacity is an error rather than being cut off, so a rect
        // string is not accepted as a vector.
        if (!number || count == capacity)
            return -1;
        values[count++] = static_cast<float>(*number);
        i = end;
    }
    return count;
}

// Both bounds are inclusive; NaN and infinities are refused.
bool inRange(float value, float low, float high) {
    return std::isfinite(value) && value >= low && value <= high;
}

// Clears ok on a missing or non-numeric member and never sets it, so a caller starts with true,
// reads several members and checks once at the end.
float numberMember(const PlistValue& dict, std::string_view key, bool& ok) {
    const PlistValue* value = dict.find(key);
    auto number = value ? value->number() : std::nullopt;
    if (!number) {
        ok = false;
        return 0;
    }
    return static_cast<float>(*number);
}

// An absent or unreadable flag counts as false, so it does not reject the frame.
bool boolMember(const PlistValue& dict, std::string_view key) {
    const PlistValue* value = dict.find(key);
    return value && value->boolean().value_or(false);
}

// Leaves out untouched on failure. A member of a kind without text yields no numbers and fails
// too.
bool rectMember(const PlistValue& dict, std::string_view key, Rect& out) {
    const PlistValue* value = dict.find(key);
    return value && parseRectString(value->text(), out);
}

bool vec2Member(const PlistValue& dict, std::string_view key, Vec2& out) {
    const PlistValue* value = dict.find(key);
    return value && parseVec2String(value->text(), out);
}

bool readFormat0(const PlistValue& entry, SpriteFrameData& frame) {
    bool ok = true;
    // Every member of this format is required; a single missing one rejects the entry through ok.
    frame.rect = {numberMember(entry, "x", ok), numberMember(entry, "y", ok),
                  numberMember(entry, "width", ok), numberMember(entry, "height", ok)};
    frame.offset = {numberMember(entry, "offsetX", ok), numberMember(entry, "offsetY", ok)};
    // Zwoptex wrote negative original sizes at times; the magnitude is what counts.
    frame.originalSize = {std::fabs(numberMember(entry, "originalWidth", ok)),
                          std::fabs(numberMember(entry, "originalHeight", ok))};
    return ok;
}

bool readFormat1or2(const PlistValue& entry, int format, SpriteFrameData& frame) {
    Vec2 sourceSize;
    if (!rectMember(entry, "frame", frame.rect) || !vec2Member(entry, "offset", frame.offset) ||
        !vec2Member(entry, "sourceSize", sourceSize))
        return false;
    // Format 1 ignores a "rotated" key even when present; it counts only in format 2.
    frame.rotated = format == 2 && boolMember(entry, "rotated");
    frame.originalSize = {std::fabs(sourceSize.x), std::fabs(sourceSize.y)};
    return true;
}

bool readFormat3(const PlistValue& entry, SpriteFrameData& frame, SpriteSheetData& sheet) {
    Vec2 spriteSize;
    Vec2 sourceSize;
    Rect textureRect;
    if (!rectMember(entry, "textureRect", textureRect) || !vec2Member(entry, "spriteOffset", frame.offset) ||
        !vec2Member(entry, "spriteSourceSize", sourceSize))
        return false;
    // spriteSize, when present, is authoritative for the trimmed size.
    if (vec2Member(entry, "spriteSize", spriteSize))
        textureRect.size = {spriteSize.x, spriteSize.y};
    // Position comes from textureRect even when spriteSize replaced the size: "{{10,20},{50,30}}"
    // with "{30,50}" gives origin (10, 20) and size 30x50.
    frame.rect = textureRect;
    frame.rotated = boolMember(entry, "textureRotated");
    frame.originalSize = {std::fabs(sourceSize.x), std::fabs(sourceSize.y)};
    // Aliases are optional and point to frame.name, so the caller must set the name first. They
    // are added before the range check, so the list may name a frame that is later skipped.
    if (const PlistValue* aliases = entry.find("aliases"); aliases && aliases->isArray()) {
        for (const PlistValue& alias : aliases->elements()) {
            if (!alias.text().empty())
                sheet.aliases.emplace_back(alias.text(), frame.name);
        }
    }
    return true;
}

bool frameIsSane(const SpriteFrameData& frame) {
    // Origins and sizes must not be negative, but offsets may be, since a trimmed picture can sit
    // left of or below the centre. Zero sizes pass.
    return inRange(frame.rect.origin.x, 0, kMaxCoordinate) &&
           inRange(frame.rect.origin.y, 0, kMaxCoordinate) &&
           inRange(frame.rect.size.width, 0, kMaxCoordinate) &&
           inRange(frame.rect.size.height, 0, kMaxCoordinate) &&
           inRange(frame.offset.x, -kMaxCoordinate, kMaxCoordinate) &&
           inRange(frame.offset.y, -kMaxCoordinate, kMaxCoordinate) &&
           inRange(frame.originalSize.width, 0, kMaxCoordinate) &&
           inRange(frame.originalSize.height, 0, kMaxCoordinate);
}

}  // namespace

bool parseVec2String(std::string_view text, Vec2& out) {
    float values[2];
    // Demands exactly two numbers, so "{5}" and "{1,2,3}" both fail and leave out as it was.
    if (scanNumbers(text, values, 2) != 2)
        return false;
    out = {values[0], values[1]};
    return true;
}

bool parseRectString(std::string_view text, Rect& out) {
    float values[4];
    if (scanNumbers(text, values, 4) != 4)
        return false;
    out = {values[0], values[1], values[2], values[3]};
    return true;
}

bool parseSpriteSheet(std::string_view plistText, SpriteSheetData& out, std::string& error) {
    // Starts from an empty result, so nothing from an earlier parse mixes in.
    out = {};
    auto root = parsePlist(plistText, error);
    if (!root)
        return false;
    const PlistValue* frames = root->find("frames");
    if (!frames || !frames->isDict()) {
        error = "no frames dictionary";
        return false;
    }
    // Stays 0 when the metadata or its format key is absent. A format that is present but not
    // numeric becomes -1 and is refused below.
    int format = 0;
    if (const PlistValue* metadata = root->find("metadata"); metadata && metadata->isDict()) {
        if (const PlistValue* value = metadata->find("format"))
            format = static_cast<int>(value->number().value_or(-1));
        // realTextureFileName names the texture without a scale suffix; prefer it.
        for (const char* key : {"realTextureFileName", "textureFileName"}) {
            const PlistValue* name = metadata->find(key);
            if (name && !name->text().empty()) {
                out.textureFileName = name->text();
                break;
            }
        }
    }
    // Must come before the loop, whose default case treats whatever is left as format 3.
    if (format < 0 || format > 3) {
        error = "unsupported sheet format " + std::to_string(format);
        return false;
    }
    for (const auto& [name, entry] : frames->members()) {
        SpriteFrameData frame;
        frame.name = name;
        bool ok = entry.isDict();
        if (ok) {
            switch (format) {
                case 0:
                    ok = readFormat0(entry, frame);
                    break;
                case 1:
                case 2:
                    ok = readFormat1or2(entry, format, frame);
                    break;
                default:
                    ok = readFormat3(entry, frame, out);
                    break;
            }
        }
        // Only this entry is lost; the sheet still succeeds, even if all its frames are skipped,
        // and the count lets the caller report it.
        if (!ok || !frameIsSane(frame)) {
            ++out.skippedFrames;
            continue;
        }
        out.frames.push_back(std::move(frame));
    }
    return true;
}

}  // namespace engine
