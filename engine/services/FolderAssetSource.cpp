#include <sys/stat.h>

#include <fstream>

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
    // Read in blocks, not a character at a time through a stream iterator (that took most of a
    // millisecond for a font file on the start's path). The file's size only sizes the first block (one
    // more byte, to see its end): the file may change meanwhile.
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.clear();  // a size that could not be told leaves the first block at kBlock
    in.seekg(0, std::ios::beg);
    constexpr size_t kBlock = 64 * 1024;
    std::vector<uint8_t> bytes;
    for (size_t block = size > 0 ? static_cast<size_t>(size) + 1 : kBlock; in; block = kBlock) {
        const size_t had = bytes.size();
        bytes.resize(had + block);
        in.read(reinterpret_cast<char*>(bytes.data() + had), static_cast<std::streamsize>(block));
        bytes.resize(had + static_cast<size_t>(in.gcount()));
    }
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
