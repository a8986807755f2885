/*
 * Fills a shared name-to-frame map from sprite sheets and answers lookups from it. Loading reads
 * the sheet text, parses it, picks and loads the texture, then registers the frames followed by
 * their aliases. A second map records the names registered by each sheet; it both blocks repeated
 * loads and tells removal what to erase.
 */
#include "engine/ui/SpriteFrameCache.h"

#include "engine/services/Log.h"
#include "engine/ui/ResourceText.h"
#include "engine/ui/SpriteSheetData.h"
#include "engine/ui/TextureAccess.h"

namespace engine {

SpriteFrameCache& SpriteFrameCache::shared() {
    static SpriteFrameCache cache;
    return cache;
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistPath) {
    load(plistPath, nullptr);
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistPath, const std::string& texturePath) {
    load(plistPath, &texturePath);
}

void SpriteFrameCache::load(const std::string& plistPath, const std::string* texturePath) {
    // A sheet is entered in m_sheets only after it parses, so a failed load can be tried again
    // later.
    if (m_sheets.count(plistPath))
        return;
    std::string error;
    auto text = readResourceText(plistPath, error);
    SpriteSheetData sheet;
    if (!text || !parseSpriteSheet(*text, sheet, error)) {
        log("sprite sheet %s not loaded: %s", plistPath.c_str(), error.c_str());
        return;
    }
    std::string textureFile;
    if (texturePath) {
        textureFile = *texturePath;
    } else if (!sheet.textureFileName.empty()) {
        textureFile = resourceFolder(plistPath) + sheet.textureFileName;
    } else {
        // With no name given, the extension is swapped: "UI/menu.plist" leads to "UI/menu.png".
        size_t dot = plistPath.find_last_of('.');
        textureFile = (dot == std::string::npos ? plistPath : plistPath.substr(0, dot)) + ".png";
    }
    Texture2D* texture = uiLoadTexture(textureFile);
    if (sheet.skippedFrames > 0)
        log("sprite sheet %s: %d malformed frames skipped", plistPath.c_str(), sheet.skippedFrames);

    std::vector<std::string>& names = m_sheets[plistPath];
    for (const SpriteFrameData& data : sheet.frames) {
        // A frame already registered under this name is replaced; sprites holding the old one keep
        // it through their own reference.
        m_frames[data.name] =
            SpriteFrame::create(texture, data.rect, data.rotated, data.offset, data.originalSize);
        names.push_back(data.name);
    }
    for (const auto& [alias, name] : sheet.aliases) {
        auto it = m_frames.find(name);
        // Runs after all frames are in, so an alias never displaces a real name. Aliases of
        // unregistered frames are dropped, and the rest share the frame object.
        if (it != m_frames.end() && !m_frames.count(alias)) {
            m_frames[alias] = it->second;
            names.push_back(alias);
        }
    }
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (frame)
        m_frames[name] = frame;
}

SpriteFrame* SpriteFrameCache::spriteFrameByName(const std::string& name) const {
    auto it = m_frames.find(name);
    if (it == m_frames.end()) {
        log("sprite frame %s not found", name.c_str());
        return nullptr;
    }
    return it->second.get();
}

void SpriteFrameCache::removeSpriteFrames() {
    m_frames.clear();
    // Forgetting the sheets as well lets them be loaded again.
    m_sheets.clear();
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plistPath) {
    auto sheet = m_sheets.find(plistPath);
    if (sheet == m_sheets.end())
        return;
    for (const std::string& name : sheet->second)
        m_frames.erase(name);
    m_sheets.erase(sheet);
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    // The sheet stays marked as loaded, so adding it again does not restore this frame.
    m_frames.erase(name);
}

}  // namespace engine
