/*
 * Loads bitmap fonts by path and shares them through shared pointers. On first use the descriptor
 * is read and parsed, then its page textures are loaded from the descriptor's folder and retained;
 * the font's destructor releases them.
 */
#include "engine/ui/BMFontCache.h"

#include "engine/services/Log.h"
#include "engine/ui/ResourceText.h"
#include "engine/ui/TextureAccess.h"

namespace engine {

BMFont::~BMFont() {
    for (auto& [id, texture] : pages)
        uiReleaseTexture(texture);
}

BMFontCache& BMFontCache::shared() {
    static BMFontCache cache;
    return cache;
}

std::shared_ptr<const BMFont> BMFontCache::font(const std::string& fntPath) {
    auto found = m_fonts.find(fntPath);
    if (found != m_fonts.end())
        return found->second;
    std::string error;
    auto text = readResourceText(fntPath, error);
    auto font = std::make_shared<BMFont>();
    if (!text || !parseBMFont(*text, font->data, error)) {
        log("bitmap font %s not loaded: %s", fntPath.c_str(), error.c_str());
        // Remember the failure so a label updated every frame does not retry and log each time.
        m_fonts[fntPath] = nullptr;
        return nullptr;
    }
    if (font->data.skippedEntries > 0)
        log("bitmap font %s: %d malformed entries skipped", fntPath.c_str(), font->data.skippedEntries);
    std::string folder = resourceFolder(fntPath);
    for (const auto& [id, file] : font->data.pages) {
        Texture2D* texture = uiLoadTexture(folder + file);
        uiRetainTexture(texture);
        font->pages[id] = texture;
    }
    m_fonts[fntPath] = font;
    return font;
}

// Remembered failures go too, so their paths are tried again. A font that someone still holds
// keeps its pages until the last shared pointer to it is gone.
void BMFontCache::clear() {
    m_fonts.clear();
}

}  // namespace engine
