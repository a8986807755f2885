/*
 * Reads resources out of one zip archive through a table of libzip function pointers. The
 * constructor opens the archive once, read-only; a failure is logged and leaves a null handle,
 * which the other methods test before they call libzip. Lookups and reads put kEntryPrefix before
 * the name and hold m_mutex throughout, because they share that one handle. An entry's bytes are
 * returned only after their count and CRC have been checked.
 */
#include "engine/services/AssetSource.h"
#include "engine/services/Log.h"
#include "engine/services/ZipLibrary.h"

namespace engine {

// A non-null zip implies a non-null libzip, so testing zip alone is enough before using either.
struct ZipAssetSource::Archive {
    const ZipLibrary* libzip = nullptr;
    zip_t* zip = nullptr;
};

namespace {

std::string openError(const ZipLibrary& libzip, int code) {
    zip_error_t error;
    // The message belongs to the error object, so it is copied into a string before errorFini
    // frees it.
    libzip.errorInitWithCode(&error, code);
    std::string text = libzip.errorStrerror(&error);
    libzip.errorFini(&error);
    return text;
}

}  // namespace

ZipAssetSource::ZipAssetSource(std::string archivePath)
    : ZipAssetSource(std::move(archivePath), zipLibrary()) {}

ZipAssetSource::ZipAssetSource(std::string archivePath, const ZipLibrary* libzip)
    : m_path(std::move(archivePath)), m_archive(std::make_unique<Archive>()) {
    if (!libzip) {
        log("assets: cannot open the archive %s (libzip is not available); every resource is missing",
            m_path.c_str());
        return;
    }
    m_archive->libzip = libzip;
    int code = 0;
    // No ZIP_CHECKCONS: archives written as streams (sizes in data descriptors, as CMake's and many
    // tools' are) fail it though they are sound. Damage still shows: a cut archive has no directory to
    // open, and a changed entry fails its CRC when it is read.
    m_archive->zip = libzip->open(m_path.c_str(), ZIP_RDONLY, &code);
    if (!m_archive->zip) {
        log("assets: cannot open the archive %s (%s); every resource is missing", m_path.c_str(),
            openError(*libzip, code).c_str());
    }
}

ZipAssetSource::~ZipAssetSource() {
    if (m_archive->zip) {
        // Discard closes the archive without writing anything back.
        m_archive->libzip->discard(m_archive->zip);
    }
}

bool ZipAssetSource::isOpen() const {
    return m_archive->zip != nullptr;
}

bool ZipAssetSource::contains(const std::string& name) const {
    std::lock_guard lock(m_mutex);
    // Index 0 is a valid entry; a negative result means the name was not found.
    return m_archive->zip &&
           m_archive->libzip->nameLocate(m_archive->zip, (kEntryPrefix + name).c_str(), 0) >= 0;
}

std::optional<std::vector<uint8_t>> ZipAssetSource::read(const std::string& name) const {
    std::lock_guard lock(m_mutex);
    zip_t* zip = m_archive->zip;
    if (!zip) {
        return std::nullopt;
    }
    const ZipLibrary& libzip = *m_archive->libzip;
    const std::string entry = kEntryPrefix + name;
    const zip_int64_t index = libzip.nameLocate(zip, entry.c_str(), 0);
    if (index < 0) {
        return std::nullopt;
    }
    zip_stat_t info;
    libzip.statInit(&info);
    // A stat can succeed without knowing the size, so the valid flag is tested before info.size is
    // used.
    if (libzip.statIndex(zip, static_cast<zip_uint64_t>(index), 0, &info) != 0 ||
        !(info.valid & ZIP_STAT_SIZE)) {
        log("assets: cannot read the entry %s of %s (%s)", entry.c_str(), m_path.c_str(),
            libzip.strerror(zip));
        return std::nullopt;
    }
    // Checked before the buffer is allocated, since the size comes from the archive itself.
    // Exactly kMaxEntryBytes is still accepted.
    if (info.size > kMaxEntryBytes) {
        log("assets: the entry %s of %s is too big (%llu bytes); not read", entry.c_str(), m_path.c_str(),
            static_cast<unsigned long long>(info.size));
        return std::nullopt;
    }
    zip_file_t* file = libzip.fopenIndex(zip, static_cast<zip_uint64_t>(index), 0);
    if (!file) {
        log("assets: cannot read the entry %s of %s (%s)", entry.c_str(), m_path.c_str(),
            libzip.strerror(zip));
        return std::nullopt;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(info.size));
    zip_int64_t got = bytes.empty() ? 0 : libzip.fread(file, bytes.data(), bytes.size());
    // Reading one byte past the end makes libzip finish the entry and compare its CRC.
    uint8_t extra = 0;
    // For a 10-byte entry, got 10 and more 0 is a good read; got 7 skips this read and fails the
    // size test below; more 1 means the data runs past its stated size.
    zip_int64_t more = got == static_cast<zip_int64_t>(bytes.size()) ? libzip.fread(file, &extra, 1) : 0;
    std::string problem;
    if (got < 0 || more < 0) {
        // Copied before fclose, which frees the file's error along with it.
        problem = libzip.errorStrerror(libzip.fileGetError(file));
    } else if (got != static_cast<zip_int64_t>(bytes.size()) || more != 0) {
        problem = "its size does not match the directory";
    }
    libzip.fclose(file);
    if (!problem.empty()) {
        log("assets: the entry %s of %s is damaged (%s); not used", entry.c_str(), m_path.c_str(),
            problem.c_str());
        return std::nullopt;
    }
    return bytes;
}

std::string ZipAssetSource::describe() const {
    return "the archive " + m_path;
}

}  // namespace engine
