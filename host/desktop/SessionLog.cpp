/*
 * Formats printf-style lines and sends them to the console and to one log file. The engine's log
 * reaches that file through a sink installed by the constructor, while say() and warn() write
 * their own lines to it directly. Between holdWarnings and releaseWarnings, warn() queues its
 * lines under a mutex instead of printing them.
 */
#include "SessionLog.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "engine/services/Log.h"

namespace {

// Formats twice: the first pass only measures, on a copy because vsnprintf uses up its va_list.
// The length excludes the terminating null, so "abc" measures 3 and needs a buffer of 4.
std::string formatLine(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0)
        return {};
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    return std::string(buffer.data(), static_cast<size_t>(length));
}

}  // namespace

SessionLog::SessionLog(bool verbose) : m_verbose(verbose) {
    engine::setLogSink([this](const std::string& line) {
        m_file.write(line);
        if (m_verbose) {
            std::fprintf(stderr, "%s\n", line.c_str());
            std::fflush(stderr);
        }
    });
}

SessionLog::~SessionLog() {
    // The sink captures `this`, so it must go before the members it uses.
    engine::setLogSink(nullptr);
}

bool SessionLog::open(const std::string& dataDir, size_t capBytes) {
    return m_file.open(dataDir + "/" + kFileName, capBytes);
}

void SessionLog::say(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string line = formatLine(format, args);
    va_end(args);
    std::FILE* console = m_stdoutForResults ? stderr : stdout;
    std::fprintf(console, "%s\n", line.c_str());
    std::fflush(console);
    m_file.write(line);
}

void SessionLog::warn(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string line = formatLine(format, args);
    va_end(args);
    {
        std::lock_guard lock(m_heldMutex);
        if (m_holding) {
            m_held.push_back(std::move(line));
            return;
        }
    }
    printWarning(line);
}

void SessionLog::holdWarnings() {
    std::lock_guard lock(m_heldMutex);
    m_holding = true;
}

void SessionLog::releaseWarnings() {
    std::vector<std::string> held;
    {
        std::lock_guard lock(m_heldMutex);
        m_holding = false;
        // Taken out under the lock but printed after it, so warn() on another thread need not wait
        // for the console.
        held.swap(m_held);
    }
    for (const std::string& line : held)
        printWarning(line);
}

void SessionLog::printWarning(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    m_file.write(line);
}
