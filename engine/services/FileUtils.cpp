/*
 * Answers reads of named resources from one replaceable source, folders or an archive, and keeps
 * the writable folder's path. A lookup first passes its name through checkedName, then takes its
 * own reference to the source and asks that, so a refused name never reaches the source. The mutex
 * covers just the swap or copy of the pointer and the path string, not the reading itself, so a
 * slow read on one thread doesn't hold up another.
 */
#include "engine/services/FileUtils.h"

#include "engine/services/AssetSource.h"
#include "engine/services/Log.h"

namespace engine {
namespace {

// Strips every slash at the end but keeps a lone one: "data//" becomes "data", while "/" stays the
// root instead of turning into an empty path.
std::string withoutTrailingSlash(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

bool checkedName(const std::string& name) {
    if (FileUtils::isSafeResourceName(name)) {
        return true;
    }
    log("file: refused resource name \"%s\" (absolute or leaving its folder)", name.c_str());
    return false;
}

}  // namespace

FileUtils& FileUtils::shared() {
    static FileUtils instance;
    return instance;
}

void FileUtils::setResourceRoot(const std::string& folder) {
    setSearchPaths({folder});
}

bool FileUtils::setResourceArchive(const std::string& archivePath) {
    auto archive = std::make_shared<ZipAssetSource>(archivePath);
    const bool open = archive->isOpen();
    // Installed even when it failed to open, so the former source is gone either way. The open
    // state is read beforehand because the move leaves `archive` null.
    setAssetSource(std::move(archive));
    return open;
}

void FileUtils::setAssetSource(std::shared_ptr<const AssetSource> source) {
    std::lock_guard lock(m_mutex);
    m_source = std::move(source);
}

std::shared_ptr<const AssetSource> FileUtils::assetSource() const {
    return source();
}

// Returns a shared copy: a caller in the middle of a read keeps its source alive while another
// thread installs a new one.
std::shared_ptr<const AssetSource> FileUtils::source() const {
    std::lock_guard lock(m_mutex);
    return m_source;
}

void FileUtils::addSearchPath(const std::string& folder) {
    // An archive yields an empty list here, which is how the new folder ends up replacing it.
    std::vector<std::string> folders = searchPaths();
    folders.push_back(folder);
    setSearchPaths(folders);
}

void FileUtils::setSearchPaths(const std::vector<std::string>& folders) {
    std::vector<std::string> cleaned;
    for (const auto& folder : folders) {
        cleaned.push_back(withoutTrailingSlash(folder));
    }
    // A new source is built rather than the current one changed, so lookups already running finish
    // with the old folder list.
    setAssetSource(std::make_shared<FolderAssetSource>(std::move(cleaned)));
}

std::vector<std::string> FileUtils::searchPaths() const {
    auto current = source();
    if (const auto* folders = dynamic_cast<const FolderAssetSource*>(current.get())) {
        return folders->folders();
    }
    return {};
}

bool FileUtils::isSafeResourceName(const std::string& name) {
    // A null character would cut the name short in C path calls, and a backslash could hide a ".."
    // from the split on '/' below.
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos ||
        name.find('\\') != std::string::npos) {
        return false;
    }
    size_t start = 0;
    // Compares whole pieces between slashes: "a/../b" is refused at its second piece, while "a..b"
    // passes. With `<=`, a name ending in a slash gets one last, empty piece, which is harmless.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) {
            end = name.size();
        }
        if (name.compare(start, end - start, "..") == 0) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (!checkedName(name)) {
        return "";
    }
    auto current = source();
    return current ? current->filePath(name) : "";
}

bool FileUtils::isFileExist(const std::string& name) const {
    if (!checkedName(name)) {
        return false;
    }
    auto current = source();
    return current && current->contains(name);
}

std::optional<std::vector<uint8_t>> FileUtils::readFile(const std::string& name) const {
    if (!checkedName(name)) {
        return std::nullopt;
    }
    auto current = source();
    return current ? current->read(name) : std::nullopt;
}

std::optional<std::string> FileUtils::readText(const std::string& name) const {
    auto bytes = readFile(name);
    if (!bytes) {
        return std::nullopt;
    }
    // The bytes are copied unchanged; an empty file gives an empty string, not nullopt.
    return std::string(bytes->begin(), bytes->end());
}

void FileUtils::setWritablePath(const std::string& folder) {
    std::lock_guard lock(m_mutex);
    m_writablePath = withoutTrailingSlash(folder);
}

std::string FileUtils::writablePath() const {
    std::lock_guard lock(m_mutex);
    return m_writablePath;
}

}  // namespace engine
