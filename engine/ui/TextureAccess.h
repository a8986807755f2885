#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"

namespace engine {

class Texture2D;

// The few things the UI nodes need from the texture service, kept in one place.

// The cached texture for a resource path, loaded synchronously; the cache logs and decides what a
// missing file gives (nullptr or a placeholder).
Texture2D* uiLoadTexture(const std::string& path);
// Size in pixels; zero for nullptr.
Size uiTextureSize(const Texture2D* texture);
// A texture made from tightly packed RGBA8 pixels (labels rasterised on the fly); not cached. Like
// every fresh Ref it starts unowned: the caller retains it.
Texture2D* uiTextureFromPixels(int width, int height, std::vector<uint8_t> rgba);
void uiRetainTexture(Texture2D* texture);
void uiReleaseTexture(Texture2D* texture);

}  // namespace engine
