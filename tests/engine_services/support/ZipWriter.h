#pragma once

#include <string>
#include <vector>

namespace test_support {

// One entry of a test archive. A name ending in '/' is a folder entry (its bytes are ignored).
struct ZipEntry {
    std::string name;
    std::string bytes;
    bool deflated = false;  // else stored
};

// Writes a zip archive with libzip; false when libzip refuses.
bool writeZip(const std::string& path, const std::vector<ZipEntry>& entries);

// Where the bytes of `entry` begin in a written archive (after its local header), or npos.
size_t entryDataOffset(const std::string& archive, const std::string& entry);

}  // namespace test_support
