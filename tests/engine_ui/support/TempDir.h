#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine_ui_test {

// A fresh folder under the system temp dir, removed with everything in it when the test ends.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // Writes `contents` to `relative` (creating folders) and returns the full path.
    std::string write(const std::string& relative, std::string_view contents) const;

private:
    std::filesystem::path m_path;
};

// Collects engine log lines while alive.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    const std::vector<std::string>& lines() const { return m_lines; }
    bool contains(std::string_view fragment) const;

private:
    std::vector<std::string> m_lines;
};

}  // namespace engine_ui_test

namespace engine_ui_test {

// A temp folder made the resource root for the test's life; the UI caches are emptied at the end so
// tests do not see each other's frames, fonts or textures.
class ResourceFolder : public TempDir {
public:
    ResourceFolder();
    ~ResourceFolder();
};

}  // namespace engine_ui_test
