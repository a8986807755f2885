#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/ui/SpriteFrame.h"

namespace engine {

// Process-wide registry of named frames, filled from sprite sheets. Game thread only.
class SpriteFrameCache {
public:
    static SpriteFrameCache& shared();

    // Loads a plist sheet; its texture is the sheet's texture name (relative to the sheet's folder),
    // or the sheet's own name with ".png" when the sheet names none. Loading a sheet twice is a no-op.
    // A missing or malformed sheet logs one line and adds nothing.
    void addSpriteFramesWithFile(const std::string& plistPath);
    void addSpriteFramesWithFile(const std::string& plistPath, const std::string& texturePath);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);

    // nullptr (and one log line) when unknown.
    SpriteFrame* spriteFrameByName(const std::string& name) const;
    bool hasSpriteFrame(const std::string& name) const { return m_frames.count(name) != 0; }

    void removeSpriteFrames();
    void removeSpriteFramesFromFile(const std::string& plistPath);
    void removeSpriteFrameByName(const std::string& name);
    size_t frameCount() const { return m_frames.size(); }

private:
    void load(const std::string& plistPath, const std::string* texturePath);

    std::unordered_map<std::string, RefPtr<SpriteFrame>> m_frames;
    // Which frame names each sheet brought, so a sheet can be unloaded.
    std::unordered_map<std::string, std::vector<std::string>> m_sheets;
};

}  // namespace engine
