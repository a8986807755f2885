/*
 * Loads one manifest, pack first and fallback second, and hands it to the shared texture cache
 * inside a callback that looks sizes up by picture path.
 */
#include "ManifestSizes.h"

#include <memory>

#include "AssetManifest.h"
#include "engine/services/FileUtils.h"
#include "engine/services/Log.h"
#include "engine/services/TextureCache.h"

namespace {

std::optional<assets::Manifest> readManifest(const std::string& fallbackFile, std::string& error) {
    // A manifest text found here settles the choice: the fallback file is not opened, and the two
    // are not merged.
    if (auto text = engine::FileUtils::shared().readText("manifest"))
        return assets::Manifest::parse(*text);
    return assets::Manifest::load(fallbackFile, &error);
}

}  // namespace

bool installManifestSizes(const std::string& fallbackFile) {
    std::string error;
    auto manifest = readManifest(fallbackFile, error);
    if (!manifest) {
        engine::log("assets: %s; missing pictures get the default placeholder size", error.c_str());
        return false;
    }
    // The callback outlives this call, so it shares ownership of the manifest; a reference to the
    // local would dangle.
    auto shared = std::make_shared<assets::Manifest>(std::move(*manifest));
    engine::TextureCache::shared().setPlaceholderSizeProvider(
        [shared](const std::string& path) -> std::optional<engine::Size> {
            auto size = shared->sizeOf(path);
            // An unlisted path yields no size rather than a zero one.
            if (!size)
                return std::nullopt;
            return engine::Size{static_cast<float>(size->first), static_cast<float>(size->second)};
        });
    return true;
}
