/*
 * Makes a uniquely named folder on construction and deletes it with its contents on destruction.
 * An empty m_path marks a folder that could not be made; the destructor then removes nothing.
 */
#include "BenchFolder.h"

#include <stdlib.h>
#include <sys/vfs.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace bench {

namespace {
constexpr long kTmpfsMagic = 0x01021994;
}  // namespace

BenchFolder::BenchFolder(const char* group, const char* name) {
    const char* base = std::getenv("BINGO_BENCH_DIR");
    const std::filesystem::path parent = std::filesystem::path(base ? base : ".") / group;
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    // mkdtemp fills in the six X's in place, so it needs a writable string, and m_path takes the
    // result only on success.
    std::string pattern = (parent / (std::string(name) + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) != nullptr)
        m_path = pattern;
}

BenchFolder::~BenchFolder() {
    if (!m_path.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
}

bool BenchFolder::inMemory() const {
    struct statfs info {};
    return statfs(m_path.c_str(), &info) == 0 && static_cast<long>(info.f_type) == kTmpfsMagic;
}

void BenchFolder::label(benchmark::State& state) const {
    if (inMemory())
        state.SetLabel("folder on tmpfs: syncs cost nothing, figures are not durable ones");
}

}  // namespace bench
