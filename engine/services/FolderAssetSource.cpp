#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "engine/services/AssetSource.h"

namespace engine {
namespace {

bool isRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

FolderAssetSource::FolderAssetSource(std::vector<std::string> folders) : m_folders(std::move(folders)) {}

std::string FolderAssetSource::filePath(const std::string& name) const {
    for (const auto& folder : m_folders) {
        std::string candidate = folder.empty() ? name : folder + "/" + name;
        if (isRegularFile(candidate)) {
            return candidate;
        }
    }
    return "";
}

bool FolderAssetSource::contains(const std::string& name) const {
    return !filePath(name).empty();
}

std::optional<std::vector<uint8_t>> FolderAssetSource::read(const std::string& name) const {
    const std::string path = filePath(name);
    if (path.empty()) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return std::nullopt;
    }
    return bytes;
}

std::string FolderAssetSource::describe() const {
    std::string text = "the folder";
    if (m_folders.size() != 1) {
        text += "s";
    }
    for (size_t i = 0; i < m_folders.size(); ++i) {
        text += (i == 0 ? " " : ", ") + m_folders[i];
    }
    return text;
}

}  // namespace engine
