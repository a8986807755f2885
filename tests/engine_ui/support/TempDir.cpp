/*
 * Gives tests a folder of their own, a recorder for log lines and a resource root whose caches are
 * emptied afterwards. ResourceFolder builds on TempDir: the folder exists before it becomes the
 * root, and the caches are emptied before the folder is deleted.
 */
#include "support/TempDir.h"

#include <unistd.h>

#include <atomic>
#include <fstream>

#include "engine/services/Log.h"

namespace engine_ui_test {

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    // The process id separates parallel test runs, the counter separates folders within one run.
    m_path = std::filesystem::temp_directory_path() /
             ("engine_ui_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    // A former process with the same id may have left a folder behind.
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
}

TempDir::~TempDir() {
    // The overload with an error code does not throw on a failed removal, which a destructor must
    // not do.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::string TempDir::write(const std::string& relative, std::string_view contents) const {
    std::filesystem::path full = m_path / relative;
    std::filesystem::create_directories(full.parent_path());
    // Binary mode keeps line endings and broken bytes exactly as given.
    std::ofstream out(full, std::ios::binary);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    return full.string();
}

LogCapture::LogCapture() {
    // The sink points to this object, so the destructor has to take it out again. It sets null
    // rather than the previous sink, so captures must not be nested.
    engine::setLogSink([this](const std::string& line) { m_lines.push_back(line); });
}

LogCapture::~LogCapture() {
    engine::setLogSink(nullptr);
}

bool LogCapture::contains(std::string_view fragment) const {
    for (const std::string& line : m_lines) {
        if (line.find(fragment) != std::string::npos)
            return true;
    }
    return false;
}

}  // namespace engine_ui_test

#include "engine/services/FileUtils.h"
#include "engine/services/TextureCache.h"
#include "engine/ui/BMFontCache.h"
#include "engine/ui/SpriteFrameCache.h"

namespace engine_ui_test {

ResourceFolder::ResourceFolder() {
    engine::FileUtils::shared().setResourceRoot(path().string());
}

ResourceFolder::~ResourceFolder() {
    engine::SpriteFrameCache::shared().removeSpriteFrames();
    engine::BMFontCache::shared().clear();
    engine::TextureCache::shared().removeAllTextures();
    engine::FileUtils::shared().setSearchPaths({});
}

}  // namespace engine_ui_test
