#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/ui/SpriteFrame.h"

namespace engine {

// Process-wide registry of named frames, filled from sprite sheets. Sheets that nothing uses any more
// can be released (removeUnusedSpriteFrames); a frame of a released sheet is found again on request,
// which loads its sheet anew. Game thread only.
class SpriteFrameCache {
public:
    static SpriteFrameCache& shared();

    // Loads a plist sheet; its texture is the sheet's texture name (relative to the sheet's folder),
    // or the sheet's own name with ".png" when the sheet names none. Loading a sheet twice is a no-op.
    // A missing or malformed sheet logs one line and adds nothing.
    void addSpriteFramesWithFile(const std::string& plistPath);
    void addSpriteFramesWithFile(const std::string& plistPath, const std::string& texturePath);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);

    // nullptr (and one log line) when unknown. A frame of a released sheet reloads that sheet.
    SpriteFrame* spriteFrameByName(const std::string& name);
    bool hasSpriteFrame(const std::string& name) const { return m_frames.count(name) != 0; }
    // The frame while its sheet is loaded, else nullptr: a look that neither logs, reloads a released
    // sheet nor counts as a use of it (for tools that inspect a frame on screen).
    SpriteFrame* loadedSpriteFrame(const std::string& name) const {
        auto it = m_frames.find(name);
        return it == m_frames.end() ? nullptr : it->second.get();
    }

    void removeSpriteFrames();
    void removeSpriteFramesFromFile(const std::string& plistPath);
    void removeSpriteFrameByName(const std::string& name);
    size_t frameCount() const { return m_frames.size(); }
    size_t sheetCount() const { return m_sheets.size(); }

    // Releases the sheets none of whose frames is held outside this cache (by a sprite or an animation)
    // and that nobody loaded or asked a frame of during the last `keepPurges` purges (0: every unused
    // sheet). Their textures are then left to the texture cache's own purge. Returns the sheets released.
    size_t removeUnusedSpriteFrames(unsigned keepPurges = 0);

private:
    struct Sheet {
        std::vector<std::string> names;  // the frame names it brought, so it can be unloaded
        std::string texturePath;         // as given to addSpriteFramesWithFile; empty: the sheet's own
        uint64_t lastUse = 0;            // the purge count when it was last loaded, asked or seen in use
    };
    // How to load a released sheet again when one of its frames is asked for.
    struct Released {
        std::string plistPath;
        std::string texturePath;
    };

    void load(const std::string& plistPath, const std::string* texturePath);
    bool inUse(const Sheet& sheet) const;

    std::unordered_map<std::string, RefPtr<SpriteFrame>> m_frames;
    std::unordered_map<std::string, Sheet> m_sheets;
    // The sheet each frame name came from (loaded or released).
    std::unordered_map<std::string, std::string> m_sheetOfFrame;
    std::unordered_map<std::string, Released> m_released;  // by sheet path
    uint64_t m_purges = 0;
};

}  // namespace engine
