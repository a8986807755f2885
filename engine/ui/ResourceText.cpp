#include "engine/ui/ResourceText.h"

#include "engine/services/FileUtils.h"

namespace engine {
namespace {
// No sheet, font or particle file comes near this; a bigger file is not one of ours.
constexpr size_t kMaxResourceBytes = 32 * 1024 * 1024;
}  // namespace

std::optional<std::string> readResourceText(const std::string& path, std::string& error) {
    auto text = FileUtils::shared().readText(path);
    if (!text) {
        error = "missing or unreadable";
        return std::nullopt;
    }
    if (text->size() > kMaxResourceBytes) {
        error = "too large";
        return std::nullopt;
    }
    return text;
}

std::string resourceFolder(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace engine
