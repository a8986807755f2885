#include "engine/services/AssetSource.h"
#include "engine/services/Log.h"

// The page reads its pack from the folder the loader unpacked into memory (its preloaded data file); it has no zip
// reader (libzip is not built for the browser), so an archive given to it reads as empty, said once.
namespace engine {

struct ZipAssetSource::Archive {};

ZipAssetSource::ZipAssetSource(std::string archivePath) : m_path(std::move(archivePath)) {
    log("assets: %s: archives are not read in the browser build; the pack is its preloaded folder",
        m_path.c_str());
}

ZipAssetSource::~ZipAssetSource() = default;

bool ZipAssetSource::isOpen() const {
    return false;
}

bool ZipAssetSource::contains(const std::string&) const {
    return false;
}

std::optional<std::vector<uint8_t>> ZipAssetSource::read(const std::string&) const {
    return std::nullopt;
}

std::string ZipAssetSource::describe() const {
    return m_path + " (not read in the browser)";
}

}  // namespace engine
