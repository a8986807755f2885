/*
 * Builds zip archives for tests with libzip, and finds where an entry's bytes start in a finished
 * archive by scanning the raw bytes for local headers.
 */
#include "support/ZipWriter.h"

#include <zip.h>

#include <cstdint>

namespace test_support {

bool writeZip(const std::string& path, const std::vector<ZipEntry>& entries) {
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip) {
        return false;
    }
    bool ok = true;
    for (const ZipEntry& e : entries) {
        if (!e.name.empty() && e.name.back() == '/') {
            ok = ok && zip_dir_add(zip, e.name.c_str(), ZIP_FL_ENC_UTF_8) >= 0;
            continue;
        }
        // libzip copies nothing until it writes: the entry's bytes live in `entries` until zip_close.
        zip_source_t* source = zip_source_buffer(zip, e.bytes.data(), e.bytes.size(), 0);
        const zip_int64_t index = source ? zip_file_add(zip, e.name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // zip_file_add takes over the source only when it succeeds, so a refused one is freed
            // here; the loop goes on, but the result stays false.
            zip_source_free(source);
            ok = false;
            continue;
        }
        ok = ok && zip_set_file_compression(zip, static_cast<zip_uint64_t>(index),
                                            e.deflated ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0) == 0;
    }
    // A failed close leaves the archive open, so it must be discarded to free it.
    if (zip_close(zip) != 0) {
        zip_discard(zip);
        return false;
    }
    return ok;
}

size_t entryDataOffset(const std::string& archive, const std::string& entry) {
    // A local header: signature, 26 bytes of fields (name length at 26, extra length at 28), the name.
    const std::string signature("PK\x03\x04", 4);
    for (size_t at = archive.find(signature); at != std::string::npos; at = archive.find(signature, at + 1)) {
        if (at + 30 > archive.size()) {
            break;
        }
        // Little-endian; the uint8_t casts keep bytes from 0x80 up from sign-extending.
        auto u16 = [&](size_t p) {
            return static_cast<size_t>(static_cast<uint8_t>(archive[p])) |
                   (static_cast<size_t>(static_cast<uint8_t>(archive[p + 1])) << 8);
        };
        const size_t nameLength = u16(at + 26), extraLength = u16(at + 28);
        if (archive.compare(at + 30, nameLength, entry) == 0 && nameLength == entry.size()) {
            // A header at 0 with the name "a.txt" and no extra field gives 30 + 5 + 0 = 35.
            return at + 30 + nameLength + extraLength;
        }
    }
    return std::string::npos;
}

}  // namespace test_support
