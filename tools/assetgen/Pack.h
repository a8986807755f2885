#pragma once
// The container formats of the pack: sprite-sheet atlases with their plist, bitmap fonts (BMFont
// text format with one page), particle plists, and the picture encoders.

#include <string>
#include <vector>

#include "AssetManifest.h"
#include "Canvas.h"
#include "Text.h"

namespace assetgen {

bool writePicture(const std::string& file, const Canvas& canvas);  // .png or .jpg by extension

struct SheetFrame {
    std::string name;
    Canvas picture;
};
// Packs the frames into one atlas and writes it with its plist (format 2 of the usual sheet layout).
bool writeSheet(const std::string& plistFile, const std::string& textureFile, const std::string& textureName,
                std::vector<SheetFrame>& frames);

bool writeBitmapFont(const std::string& fntFile, const assets::ManifestEntry& entry, TextRenderer& text);

bool writeParticle(const std::string& plistFile, const assets::ManifestEntry& entry);

bool writeTextFile(const std::string& file, const std::string& content);
bool makeParentDirs(const std::string& file);

}  // namespace assetgen
