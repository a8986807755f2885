#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Geometry.h"

namespace engine {

// One picture of a packed sheet, in the sheet texture's pixels (origin top-left).
struct SpriteFrameData {
    std::string name;
    // Where the trimmed picture lies in the texture. The size is the picture's own (upright) size;
    // when `rotated`, the texture holds it turned a quarter clockwise, covering height x width.
    Rect rect;
    bool rotated = false;
    // Offset of the trimmed picture's centre from the untrimmed picture's centre (y up).
    Vec2 offset;
    // Size of the picture before the packer trimmed its transparent border.
    Size originalSize;
};

struct SpriteSheetData {
    // Texture path as written in the sheet (relative to the sheet's folder); may be empty.
    std::string textureFileName;
    std::vector<SpriteFrameData> frames;
    // Extra names for frames (format 3 "aliases"): alias, frame name.
    std::vector<std::pair<std::string, std::string>> aliases;
    // Frames dropped because their numbers were missing or out of range.
    int skippedFrames = 0;
};

// Parses a TexturePacker / Zwoptex plist sheet (formats 0 to 3). Returns false with `error` set when
// the text is no usable sheet; a sheet with some bad frames keeps the good ones and counts the rest.
bool parseSpriteSheet(std::string_view plistText, SpriteSheetData& out, std::string& error);

// Parses "{a,b}" and "{{a,b},{c,d}}" geometry strings (spaces allowed); false unless exactly the
// expected count of finite numbers is found.
bool parseVec2String(std::string_view text, Vec2& out);
bool parseRectString(std::string_view text, Rect& out);

}  // namespace engine
