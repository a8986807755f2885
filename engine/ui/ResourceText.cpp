#include "engine/ui/ResourceText.h"

#include <fstream>
#include <iterator>

namespace engine {
namespace {
constexpr std::streamoff kMaxResourceBytes = 32 * 1024 * 1024;
}

std::optional<std::string> readResourceText(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open";
        return std::nullopt;
    }
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    if (size < 0 || size > kMaxResourceBytes) {
        error = "unreadable size";
        return std::nullopt;
    }
    in.seekg(0, std::ios::beg);
    std::string bytes(static_cast<size_t>(size), '\0');
    if (size > 0 && !in.read(bytes.data(), size)) {
        error = "read failed";
        return std::nullopt;
    }
    return bytes;
}

std::string resourceFolder(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace engine
