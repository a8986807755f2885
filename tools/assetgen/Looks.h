#pragma once
// Turns a manifest entry's look (shape, colours, text) into a picture.

#include "AssetManifest.h"
#include "Canvas.h"
#include "Text.h"

namespace assetgen {

Canvas drawLook(const assets::ManifestEntry& entry, TextRenderer& text);

}  // namespace assetgen
