/*
 * Resolves resource names against an ordered list of folders and reads the matching file whole
 * into memory. Both read methods and the existence test go through fullPathForFilename, which
 * checks the name, copies the folder list and then probes the disk. The mutex guards just the
 * strings in memory and is not held during disk access, so a change of search paths affects later
 * lookups, not one already under way.
 */
#include "engine/services/FileUtils.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "engine/services/Log.h"

namespace engine {
namespace {

// The size check keeps the root folder "/" from shrinking to an empty string, which a lookup would
// take as relative to the working directory. "assets//" becomes "assets".
std::string withoutTrailingSlash(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

// stat follows symbolic links, so a link to a regular file counts and a folder of the same name
// does not.
bool isRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

template <class Bytes>
std::optional<Bytes> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

FileUtils& FileUtils::shared() {
    static FileUtils instance;
    return instance;
}

void FileUtils::setResourceRoot(const std::string& folder) {
    setSearchPaths({folder});
}

void FileUtils::addSearchPath(const std::string& folder) {
    std::lock_guard lock(m_mutex);
    m_searchPaths.push_back(withoutTrailingSlash(folder));
}

void FileUtils::setSearchPaths(const std::vector<std::string>& folders) {
    std::lock_guard lock(m_mutex);
    m_searchPaths.clear();
    for (const auto& folder : folders) {
        m_searchPaths.push_back(withoutTrailingSlash(folder));
    }
}

std::vector<std::string> FileUtils::searchPaths() const {
    std::lock_guard lock(m_mutex);
    return m_searchPaths;
}

bool FileUtils::isSafeResourceName(const std::string& name) {
    // An embedded NUL is refused because c_str() would end the path there, so the file opened
    // would not be the name that was checked.
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos ||
        name.find('\\') != std::string::npos) {
        return false;
    }
    size_t start = 0;
    // Compares whole segments, so "a..b" passes while "a/.." fails: the first segment is "a" (0 to
    // 1), the next starts at 2 and equals "..".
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
    if (!isSafeResourceName(name)) {
        log("file: refused resource name \"%s\" (absolute or leaving its folder)", name.c_str());
        return "";
    }
    // The first folder with a match wins. An empty folder entry leaves the name relative to the
    // working directory.
    for (const auto& folder : searchPaths()) {
        std::string candidate = folder.empty() ? name : folder + "/" + name;
        if (isRegularFile(candidate)) {
            return candidate;
        }
    }
    return "";
}

bool FileUtils::isFileExist(const std::string& name) const {
    return !fullPathForFilename(name).empty();
}

std::optional<std::vector<uint8_t>> FileUtils::readFile(const std::string& name) const {
    std::string path = fullPathForFilename(name);
    if (path.empty()) {
        return std::nullopt;
    }
    return readAll<std::vector<uint8_t>>(path);
}

std::optional<std::string> FileUtils::readText(const std::string& name) const {
    std::string path = fullPathForFilename(name);
    if (path.empty()) {
        return std::nullopt;
    }
    return readAll<std::string>(path);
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
