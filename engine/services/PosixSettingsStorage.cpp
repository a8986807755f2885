/*
 * Implements the settings storage interface with POSIX calls and std::filesystem, reporting
 * failures through return values. Settings replaces a file by writing and syncing a temporary one,
 * renaming it over the target and syncing the folder; the methods here supply those steps one by
 * one and leave their order to the caller.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/services/SettingsStorage.h"

namespace engine {
namespace {

// Owns the descriptor and closes it on destruction.
class PosixFile final : public SettingsFile {
public:
    explicit PosixFile(int descriptor) : m_descriptor(descriptor) {}
    ~PosixFile() override { ::close(m_descriptor); }

    bool writeAt(uint64_t offset, std::string_view bytes) override {
        const char* data = bytes.data();
        size_t left = bytes.size();
        auto at = static_cast<off_t>(offset);
        // pwrite may store fewer bytes than asked, so the loop goes on with the rest: of 100 bytes
        // at offset 40, 60 stored leaves 40 to write at offset 100. Empty input succeeds without a
        // call.
        while (left > 0) {
            ssize_t written = ::pwrite(m_descriptor, data, left, at);
            if (written < 0 && errno == EINTR) {
                continue;
            }
            // Zero counts as a failure too, since retrying without progress could loop forever.
            if (written <= 0) {
                return false;
            }
            data += written;
            left -= static_cast<size_t>(written);
            at += static_cast<off_t>(written);
        }
        return true;
    }

    bool sync() override {
        // fdatasync flushes the data and only the metadata needed to read it back, such as a
        // changed size, but not timestamps.
        while (::fdatasync(m_descriptor) != 0) {
            if (errno != EINTR) {
                return false;
            }
        }
        return true;
    }

private:
    int m_descriptor;
};

class PosixStorage final : public SettingsStorage {
public:
    bool createFolder(const std::string& path) override {
        std::error_code error;
        std::filesystem::create_directories(path, error);
        // create_directories reports no error for a folder that already exists, so the final check
        // on the path decides.
        return !error && std::filesystem::is_directory(path, error);
    }

    ReadResult readFile(const std::string& path, std::string& contents) override {
        contents.clear();
        int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0) {
            // The difference matters to Settings: it creates files that are missing, but leaves
            // everything on disk untouched after a failed read.
            return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
        }
        char buffer[16384];
        ReadResult result = ReadResult::Ok;
        for (;;) {
            ssize_t got = ::read(descriptor, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                // Contents may hold the part read so far, so callers must go by the result.
                result = ReadResult::Failed;
                break;
            }
            if (got == 0) {
                break;
            }
            contents.append(buffer, static_cast<size_t>(got));
        }
        ::close(descriptor);
        return result;
    }

    std::unique_ptr<SettingsFile> openForWriting(const std::string& path, bool truncate) override {
        // No O_APPEND: on Linux it makes pwrite ignore its offset.
        int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (truncate ? O_TRUNC : 0);
        // The mode gives access to the owner alone and applies only when the call creates the
        // file. Without truncate, existing bytes stay, as the journal needs.
        int descriptor = ::open(path.c_str(), flags, 0600);
        if (descriptor < 0) {
            return nullptr;
        }
        return std::make_unique<PosixFile>(descriptor);
    }

    bool rename(const std::string& from, const std::string& to) override {
        // POSIX rename replaces an existing target in one step, so a reader finds either the old
        // file or the new one.
        return std::rename(from.c_str(), to.c_str()) == 0;
    }

    bool syncFolder(const std::string& path) override {
        int descriptor = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (descriptor < 0) {
            return false;
        }
        // The rename is an entry in the folder, so syncing the file alone would not ensure that it
        // survives a power cut.
        bool synced = ::fsync(descriptor) == 0;
        ::close(descriptor);
        return synced;
    }
};

}  // namespace

std::unique_ptr<SettingsStorage> makePosixSettingsStorage() {
    return std::make_unique<PosixStorage>();
}

}  // namespace engine
