#include "engine/backend/web/IdbfsSettingsStorage.h"

#include <emscripten.h>

namespace engine {
namespace {

// What the store made durable on the file system is durable in the page once IndexedDB has it.
class PersistingFile final : public SettingsFile {
public:
    explicit PersistingFile(std::unique_ptr<SettingsFile> file) : m_file(std::move(file)) {}
    bool writeAt(uint64_t offset, std::string_view bytes) override { return m_file->writeAt(offset, bytes); }
    bool sync() override {
        if (!m_file->sync())
            return false;
        persistWebStorage();
        return true;
    }

private:
    std::unique_ptr<SettingsFile> m_file;
};

class IdbfsSettingsStorage final : public SettingsStorage {
public:
    IdbfsSettingsStorage() : m_files(makePosixSettingsStorage()) {}
    bool createFolder(const std::string& path) override { return m_files->createFolder(path); }
    ReadResult readFile(const std::string& path, std::string& contents) override {
        return m_files->readFile(path, contents);
    }
    std::unique_ptr<SettingsFile> openForWriting(const std::string& path, bool truncate) override {
        auto file = m_files->openForWriting(path, truncate);
        if (!file)
            return nullptr;
        return std::make_unique<PersistingFile>(std::move(file));
    }
    bool rename(const std::string& from, const std::string& to) override { return m_files->rename(from, to); }
    bool syncFolder(const std::string& path) override {
        if (!m_files->syncFolder(path))
            return false;
        persistWebStorage();
        return true;
    }

private:
    std::unique_ptr<SettingsStorage> m_files;
};

}  // namespace

std::unique_ptr<SettingsStorage> makeIdbfsSettingsStorage() {
    return std::make_unique<IdbfsSettingsStorage>();
}

void persistWebStorage() {
    // The page's script (its Module.persistFiles) owns the file system's syncing; it runs on the page's
    // main thread.
    MAIN_THREAD_ASYNC_EM_ASM({
        if (Module.persistFiles)
            Module.persistFiles();
    });
}

}  // namespace engine
