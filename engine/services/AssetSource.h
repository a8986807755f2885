#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct ZipLibrary;

// Where the resource pack is read from. Names are relative and already checked by FileUtils
// ("images/ball.png"). Implementations are safe to call from any thread (textures decode on a worker).
class AssetSource {
public:
    virtual ~AssetSource() = default;

    // True when `name` is a file the source can read.
    virtual bool contains(const std::string& name) const = 0;
    // The file's bytes, or nothing when it is missing or cannot be read (damage is logged here; a plain
    // miss is not: the caller decides what a missing file means).
    virtual std::optional<std::vector<uint8_t>> read(const std::string& name) const = 0;
    // The file's path on disk, for a source that has one; "" otherwise.
    virtual std::string filePath(const std::string& /*name*/) const { return {}; }
    // What the source reads, for log lines.
    virtual std::string describe() const = 0;
};

// Files in folders, searched in order (the desktop program and the tests).
class FolderAssetSource final : public AssetSource {
public:
    explicit FolderAssetSource(std::vector<std::string> folders);

    const std::vector<std::string>& folders() const { return m_folders; }

    bool contains(const std::string& name) const override;
    std::optional<std::vector<uint8_t>> read(const std::string& name) const override;
    std::string filePath(const std::string& name) const override;
    std::string describe() const override;

private:
    std::vector<std::string> m_folders;
};

// A zip archive laid out as an app's assets: the pack's files are the entries under "assets/" (as in
// an Android package, which can be given as it is). Stored and deflated entries are read; every entry
// read is checked against its CRC. An archive that cannot be opened is logged once and reads as empty.
class ZipAssetSource final : public AssetSource {
public:
    static constexpr const char* kEntryPrefix = "assets/";
    // Entries larger than this are refused: a damaged size must not make us allocate gigabytes.
    static constexpr uint64_t kMaxEntryBytes = 256ull * 1024 * 1024;

    // Read through the program's libzip (zipLibrary(), ZipLibrary.h), or through `libzip`: none, and the
    // archive cannot be opened (one log line, as for a damaged one).
    explicit ZipAssetSource(std::string archivePath);
    ZipAssetSource(std::string archivePath, const ZipLibrary* libzip);
    ~ZipAssetSource() override;
    ZipAssetSource(const ZipAssetSource&) = delete;
    ZipAssetSource& operator=(const ZipAssetSource&) = delete;

    // False when the archive could not be opened (it then reads as empty).
    bool isOpen() const;

    bool contains(const std::string& name) const override;
    std::optional<std::vector<uint8_t>> read(const std::string& name) const override;
    std::string describe() const override;

private:
    struct Archive;
    std::string m_path;
    mutable std::mutex m_mutex;  // libzip's handle is not thread-safe
    std::unique_ptr<Archive> m_archive;
};

}  // namespace engine
