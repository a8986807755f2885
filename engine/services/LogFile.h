#pragma once

#include <cstddef>
#include <cstdio>
#include <mutex>
#include <string>

namespace engine {

// One run's diagnostic log on disk. Opening keeps the previous run's file as PATH.1 (replacing an
// older one) and starts PATH afresh; lines stop at a size cap, after one closing line that says so, so
// a long session cannot fill the disk. Every line is flushed at once: a crash keeps what came before.
// Thread-safe.
class LogFile {
public:
    static constexpr size_t kDefaultCapBytes = 4 * 1024 * 1024;

    LogFile() = default;
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // False (and nothing written) when the file cannot be created.
    bool open(const std::string& path, size_t capBytes = kDefaultCapBytes);
    void close();
    // Appends the line and a newline; once the cap is reached, nothing more.
    void write(const std::string& line);

    bool isOpen() const;
    bool capped() const;
    const std::string& path() const { return m_path; }

    // The line that ends a file cut at its cap.
    static const std::string& capNote();

private:
    mutable std::mutex m_mutex;
    std::FILE* m_file = nullptr;
    std::string m_path;
    size_t m_cap = 0;
    size_t m_written = 0;
    bool m_capped = false;
};

}  // namespace engine
