#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

// A file open for writing. Every call reports success; a failed call leaves the file in an unknown
// state, so the settings store stops trusting it (it rewrites the files before the next write).
class SettingsFile {
public:
    virtual ~SettingsFile() = default;
    // Writes all of `bytes` at `offset`, growing the file when they reach past its end.
    virtual bool writeAt(uint64_t offset, std::string_view bytes) = 0;
    // Makes the written bytes (and the file's size) durable.
    virtual bool sync() = 0;
};

// The few file-system calls the settings store makes. The store's crash safety rests only on what
// these promise, so tests can replace them with a disk that loses unsynced data at any call.
class SettingsStorage {
public:
    enum class ReadResult { Ok, Missing, Failed };

    virtual ~SettingsStorage() = default;
    // Creates the folder (and its parents) when missing.
    virtual bool createFolder(const std::string& path) = 0;
    virtual ReadResult readFile(const std::string& path, std::string& contents) = 0;
    // Opens `path` for writing, creating it when missing and emptying it when `truncate` is set.
    virtual std::unique_ptr<SettingsFile> openForWriting(const std::string& path, bool truncate) = 0;
    // Atomically replaces `to` with `from`.
    virtual bool rename(const std::string& from, const std::string& to) = 0;
    // Makes the folder's entries (created and renamed files) durable.
    virtual bool syncFolder(const std::string& path) = 0;
};

// The real file system (POSIX: pwrite, fdatasync, rename, fsync of the folder).
std::unique_ptr<SettingsStorage> makePosixSettingsStorage();

}  // namespace engine
