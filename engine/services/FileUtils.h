#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// Finds resource files by name in the resource search paths, and knows the writable data folder.
// Resource names are relative ("images/ball.png"); a name that is absolute or climbs out of the search
// path with ".." is refused with a log line. Thread-safe (texture decoding reads files on a worker).
class FileUtils {
public:
    static FileUtils& shared();

    // Replaces the search paths with one folder (where the program put the asset pack).
    void setResourceRoot(const std::string& folder);
    // Adds a folder searched after the ones already set.
    void addSearchPath(const std::string& folder);
    void setSearchPaths(const std::vector<std::string>& folders);
    std::vector<std::string> searchPaths() const;

    // The full path of the first search path holding `name`, or "" (with a log line when the name is
    // refused; a plain miss is not logged here, the caller decides what a missing file means).
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;
    // The file's bytes, or nothing when it is missing, refused or unreadable.
    std::optional<std::vector<uint8_t>> readFile(const std::string& name) const;
    std::optional<std::string> readText(const std::string& name) const;

    // The data folder (settings and saves live there); set by the program.
    void setWritablePath(const std::string& folder);
    std::string writablePath() const;

    // True for a relative name that stays inside its search path.
    static bool isSafeResourceName(const std::string& name);

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_searchPaths;
    std::string m_writablePath;
};

}  // namespace engine
