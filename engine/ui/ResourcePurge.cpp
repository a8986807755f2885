/*
 * Releases unused sheets, textures and sound effects through their shared caches and reports how
 * much went. The reason picks one keep limit, which all three caches receive.
 */
#include "engine/ui/ResourcePurge.h"

#include "engine/services/AudioEngine.h"
#include "engine/services/Log.h"
#include "engine/services/TextureCache.h"
#include "engine/ui/SpriteFrameCache.h"

namespace engine {

PurgeResult purgeUnusedResources(PurgeReason reason) {
    const unsigned keep = reason == PurgeReason::SceneChanged ? kScenesKept : 0;
    PurgeResult result;
    // Sheets first: their frames hold their textures.
    result.sheets = SpriteFrameCache::shared().removeUnusedSpriteFrames(keep);
    const TextureCache::Released textures = TextureCache::shared().removeUnusedTextures(keep);
    result.textures = textures.textures;
    result.textureBytes = textures.bytes;
    result.sounds = AudioEngine::shared().unloadUnusedEffects(keep);
    // Logs only when something was released, so scene changes that free nothing stay silent. The
    // KiB figure is rounded down: 1,500 bytes shows as 1.
    if (result.sheets + result.textures + result.sounds > 0) {
        log("memory: released %zu sheets, %zu textures (%zu KiB of pixels) and %zu sounds %s", result.sheets,
            result.textures, result.textureBytes / 1024, result.sounds,
            reason == PurgeReason::SceneChanged ? "no screen uses any more" : "for the background");
    }
    return result;
}

}  // namespace engine
