/*
 * Maps frame names to frames and remembers which sheet each name came from, so a whole sheet can
 * be dropped and brought back. Both ways of adding a sheet end in load(), which parses the plist,
 * loads the texture and fills the maps. A purge drops idle sheets but leaves a reload record;
 * spriteFrameByName() goes from name to sheet to that record and calls load() again. The purge
 * counter acts as the clock: uses are stamped with it and idle time is measured against it.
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
    // A sheet that is already loaded only has its use stamped; a different texturePath given the
    // second time has no effect.
    if (auto loaded = m_sheets.find(plistPath); loaded != m_sheets.end()) {
        loaded->second.lastUse = m_purges;
        return;
    }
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
        // For example "ui/menu.plist" gives "ui/menu.png"; a path without a dot just gets ".png"
        // appended.
        size_t dot = plistPath.find_last_of('.');
        textureFile = (dot == std::string::npos ? plistPath : plistPath.substr(0, dot)) + ".png";
    }
    Texture2D* texture = uiLoadTexture(textureFile);
    if (sheet.skippedFrames > 0)
        log("sprite sheet %s: %d malformed frames skipped", plistPath.c_str(), sheet.skippedFrames);

    // Reached only after a successful parse, so a failed reload keeps its record and the next
    // request for one of its frames tries again.
    m_released.erase(plistPath);
    Sheet& loaded = m_sheets[plistPath];
    loaded.texturePath = texturePath ? *texturePath : std::string();
    loaded.lastUse = m_purges;
    std::vector<std::string>& names = loaded.names;
    for (const SpriteFrameData& data : sheet.frames) {
        m_frames[data.name] =
            SpriteFrame::create(texture, data.rect, data.rotated, data.offset, data.originalSize);
        names.push_back(data.name);
    }
    // Aliases come after the frames because they share an existing frame object. One whose target
    // is unknown, or whose name is already taken, is skipped.
    for (const auto& [alias, name] : sheet.aliases) {
        auto it = m_frames.find(name);
        if (it != m_frames.end() && !m_frames.count(alias)) {
            m_frames[alias] = it->second;
            names.push_back(alias);
        }
    }
    // The latest sheet to bring a name owns it, though an earlier sheet may still list it; the
    // purge relies on this.
    for (const std::string& name : names)
        m_sheetOfFrame[name] = plistPath;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (frame)
        m_frames[name] = frame;
}

// The result is a plain pointer backed by the cache's own reference, so a caller that keeps it
// must retain it or a later purge may free it.
SpriteFrame* SpriteFrameCache::spriteFrameByName(const std::string& name) {
    auto it = m_frames.find(name);
    auto sheetPath = m_sheetOfFrame.find(name);
    if (it == m_frames.end() && sheetPath != m_sheetOfFrame.end()) {
        auto released = m_released.find(sheetPath->second);
        if (released != m_released.end()) {
            const Released again = released->second;  // load() forgets the entry
            load(again.plistPath, again.texturePath.empty() ? nullptr : &again.texturePath);
            it = m_frames.find(name);
        }
    }
    if (it != m_frames.end() && sheetPath != m_sheetOfFrame.end()) {
        if (auto sheet = m_sheets.find(sheetPath->second); sheet != m_sheets.end())
            sheet->second.lastUse = m_purges;
    }
    if (it == m_frames.end()) {
        log("sprite frame %s not found", name.c_str());
        return nullptr;
    }
    return it->second.get();
}

// The reload records go too, so no name brings its sheet back until that sheet is added again.
void SpriteFrameCache::removeSpriteFrames() {
    m_frames.clear();
    m_sheets.clear();
    m_sheetOfFrame.clear();
    m_released.clear();
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plistPath) {
    auto sheet = m_sheets.find(plistPath);
    if (sheet == m_sheets.end())
        return;
    for (const std::string& name : sheet->second.names) {
        // Unlike a purge, this forgets the name's sheet and writes no reload record.
        m_frames.erase(name);
        m_sheetOfFrame.erase(name);
    }
    m_sheets.erase(sheet);
}

bool SpriteFrameCache::inUse(const Sheet& sheet) const {
    // A frame is held outside when its count exceeds the entries of this cache that point at it (an
    // alias is a second entry).
    std::unordered_map<const SpriteFrame*, int> entries;
    for (const std::string& name : sheet.names) {
        auto it = m_frames.find(name);
        if (it != m_frames.end())
            ++entries[it->second.get()];
    }
    // With one name and one alias the cache holds 2 references: a count of 2 means unused, 3 means
    // someone else holds the frame.
    for (const auto& [frame, count] : entries) {
        if (frame->referenceCount() > count)
            return true;
    }
    return false;
}

size_t SpriteFrameCache::removeUnusedSpriteFrames(unsigned keepPurges) {
    size_t released = 0;
    for (auto it = m_sheets.begin(); it != m_sheets.end();) {
        Sheet& sheet = it->second;
        if (inUse(sheet)) {
            sheet.lastUse = m_purges;
            ++it;
            continue;
        }
        // With keepPurges 2, a sheet last stamped at purge 0 survives the calls at counts 0 and 1
        // and goes at count 2. With 0 the test never holds, so an unused sheet goes at once.
        if (m_purges - sheet.lastUse < keepPurges) {
            ++it;
            continue;
        }
        // A name a later sheet loaded again belongs to that sheet now.
        for (const std::string& name : sheet.names) {
            if (m_sheetOfFrame[name] == it->first)
                m_frames.erase(name);
        }
        // The m_sheetOfFrame entries stay, since they lead a later request to this record. It must
        // be written before the erase, which destroys the key and the sheet it copies from.
        m_released[it->first] = Released{it->first, sheet.texturePath};
        it = m_sheets.erase(it);
        ++released;
    }
    ++m_purges;
    return released;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    m_frames.erase(name);
}

}  // namespace engine
