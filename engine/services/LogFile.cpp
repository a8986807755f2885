/*
 * Writes log lines to a file until a byte cap is reached. Opening moves an existing file aside and
 * resets the byte count and capped flag that decide whether each later write goes through.
 */
#include "engine/services/LogFile.h"

#include <filesystem>

namespace engine {

LogFile::~LogFile() {
    close();
}

const std::string& LogFile::capNote() {
    static const std::string note =
        "log: the file reached its size cap; later lines are left out (--verbose prints them all)\n";
    return note;
}

bool LogFile::open(const std::string& path, size_t capBytes) {
    // Comes before the lock because close takes the same non-recursive mutex.
    close();
    std::lock_guard lock(m_mutex);
    std::error_code ec;
    if (std::filesystem::exists(path, ec))
        std::filesystem::rename(path, path + ".1", ec);  // failing that, the old run is overwritten
    // "w" empties the file, and "e" closes it in programs started through exec.
    m_file = std::fopen(path.c_str(), "we");
    if (!m_file)
        return false;
    m_path = path;
    m_cap = capBytes;
    m_written = 0;
    m_capped = false;
    return true;
}

void LogFile::close() {
    std::lock_guard lock(m_mutex);
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
}

void LogFile::write(const std::string& line) {
    std::lock_guard lock(m_mutex);
    if (!m_file || m_capped)
        return;
    const std::string& note = capNote();
    // Room is kept for the closing note, so the file never grows past the cap.
    if (m_written + line.size() + 1 + note.size() > m_cap) {
        // With a cap of 200, 100 bytes written and a line of 20, the sum with newline and 89-byte
        // note is 210, so the file ends here. The flag stays set until the next open, even for
        // shorter lines that would fit.
        m_capped = true;
        // False only when the cap is smaller than the note itself; the file then stays empty.
        if (m_written + note.size() <= m_cap) {
            std::fputs(note.c_str(), m_file);
            m_written += note.size();
        }
        std::fflush(m_file);
        return;
    }
    std::fwrite(line.data(), 1, line.size(), m_file);
    std::fputc('\n', m_file);
    std::fflush(m_file);
    m_written += line.size() + 1;
}

bool LogFile::isOpen() const {
    std::lock_guard lock(m_mutex);
    return m_file != nullptr;
}

bool LogFile::capped() const {
    std::lock_guard lock(m_mutex);
    return m_capped;
}

}  // namespace engine
