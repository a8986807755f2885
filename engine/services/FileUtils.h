#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class AssetSource;

// Reads resource files by name from the asset source (folders searched in order, or an archive), and
// knows the writable data folder. Every resource read of the engine goes through here. Resource names
// are relative ("images/ball.png"); a name that is absolute or climbs out of its folder with ".." is
// refused with a log line. Thread-safe (texture decoding reads files on a worker).
class FileUtils {
public:
    static FileUtils& shared();

    // Replaces the source with one folder (where the program put the asset pack).
    void setResourceRoot(const std::string& folder);
    // Replaces the source with a zip archive laid out as an app's assets (ZipAssetSource). False, with
    // a log line, when it cannot be opened: every resource then reads as missing.
    bool setResourceArchive(const std::string& archivePath);
    // Replaces the source (nullptr: no resources at all).
    void setAssetSource(std::shared_ptr<const AssetSource> source);
    std::shared_ptr<const AssetSource> assetSource() const;
    // Adds a folder searched after the ones already set (a source of folders only; an archive is
    // replaced by the folder).
    void addSearchPath(const std::string& folder);
    void setSearchPaths(const std::vector<std::string>& folders);
    // The folders searched; empty when the source is an archive.
    std::vector<std::string> searchPaths() const;

    // The full path on disk of the first folder holding `name`, or "" (also for an archive, which has
    // no paths; with a log line when the name is refused; a plain miss is not logged here, the caller
    // decides what a missing file means).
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
    std::shared_ptr<const AssetSource> source() const;

    mutable std::mutex m_mutex;
    std::shared_ptr<const AssetSource> m_source;
    std::string m_writablePath;
};

}  // namespace engine
