/*
 * File helpers for tests: they make a unique temporary folder and read or write whole files as raw
 * bytes.
 */
#include "persist/support/SaveFiles.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace test_support {

std::string makeFastTempFolder(const std::string& prefix) {
    std::filesystem::path base = std::filesystem::temp_directory_path();
    // Passing an error code keeps the check from throwing.
    std::error_code error;
    if (std::filesystem::is_directory("/dev/shm", error)) {
        base = "/dev/shm";
    }
    std::string pattern = (base / (prefix + "-XXXXXX")).string();
    // mkdtemp replaces the X's in place, so pattern then holds the real folder name.
    if (mkdtemp(pattern.data()) == nullptr) {
        return "";
    }
    return pattern;
}

std::string readFile(const std::string& path) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
}

}  // namespace test_support
