/*
 * Forwards the UI nodes' texture needs to TextureCache and Texture2D, so those nodes get by with a
 * forward-declared pointer. Size, retain and release accept nullptr.
 */
#include "engine/ui/TextureAccess.h"

#include "engine/services/Texture2D.h"
#include "engine/services/TextureCache.h"

namespace engine {

Texture2D* uiLoadTexture(const std::string& path) {
    return TextureCache::shared().addImage(path);
}

Size uiTextureSize(const Texture2D* texture) {
    return texture ? texture->contentSize() : Size();
}

Texture2D* uiTextureFromPixels(int width, int height, std::vector<uint8_t> rgba) {
    // The buffer is moved along, not copied here.
    return Texture2D::newWithPixels(width, height, std::move(rgba), "label");
}

void uiRetainTexture(Texture2D* texture) {
    if (texture)
        texture->retain();
}

void uiReleaseTexture(Texture2D* texture) {
    if (texture)
        texture->release();
}

}  // namespace engine
