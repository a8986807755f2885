/*
 * Formats a line on the calling thread, then hands it to the installed sink, or to stderr when
 * there is none. One mutex covers both the sink and the call into it, so lines don't interleave,
 * and a sink that logs would lock that mutex twice.
 */
#include "engine/services/Log.h"

#include "engine/services/PlatformLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace engine {
namespace {

std::mutex& logMutex() {
    static std::mutex mutex;
    return mutex;
}

std::atomic<bool> g_muted{false};

LogSink& currentSink() {
    static LogSink sink;
    return sink;
}

}  // namespace

void log(const char* format, ...) {
    if (g_muted.load(std::memory_order_relaxed)) {
        return;
    }
    va_list args;
    va_start(args, format);
    va_list copy;
    // The measuring pass uses up its argument list, so it gets a copy and `args` stays fresh for
    // the real pass.
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line;
    if (length > 0) {
        // One extra byte for the terminator: "abc" measures 3 and needs 4.
        std::vector<char> buffer(static_cast<size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        line.assign(buffer.data(), static_cast<size_t>(length));
    }
    va_end(args);

    std::lock_guard lock(logMutex());
    if (currentSink()) {
        currentSink()(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

void setLogSink(LogSink sink) {
    std::lock_guard lock(logMutex());
    currentSink() = std::move(sink);
}

void setPlatformLog(PlatformLog* platform) {
    if (platform == nullptr) {
        setLogSink(nullptr);
        return;
    }
    setLogSink([platform](const std::string& line) { platform->write(line); });
}

void setLogMuted(bool muted) {
    g_muted.store(muted, std::memory_order_relaxed);
}

}  // namespace engine
