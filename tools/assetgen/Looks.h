#pragma once
// Turns a manifest entry's look (shape, colours, text) into a picture.

#include <functional>
#include <string>

#include "AssetManifest.h"
#include "Canvas.h"
#include "Text.h"

namespace assetgen {

// Finds another picture of the manifest by its path (nullptr when there is none), for looks that
// show other pictures inside them (pictures=).
using PictureLookUp = std::function<const assets::ManifestEntry*(const std::string& path)>;

Canvas drawLook(const assets::ManifestEntry& entry, TextRenderer& text, const PictureLookUp& lookUp = {});

}  // namespace assetgen
