/*
 * Feeds two streams of diagnostics into the engine log: SDL's log messages through a callback, and
 * raw standard error through a scope object. That object swaps fd 2 for an in-memory file when
 * built, then on destruction restores it and logs the captured text.
 */
#include "engine/backend/desktop/SdlDiagnostics.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <sstream>

#include "engine/services/Log.h"

namespace engine {
namespace {

void logSdlMessage(void*, int category, SDL_LogPriority, const char* message) {
    log("SDL (category %d): %s", category, message ? message : "");
}

}  // namespace

void routeSdlLogToEngineLog() {
    static std::once_flag once;
    std::call_once(once, [] { SDL_LogSetOutputFunction(logSdlMessage, nullptr); });
}

// A negative m_capture afterwards means nothing was redirected, and the destructor then does
// nothing.
StderrToEngineLog::StderrToEngineLog(std::string prefix) : m_prefix(std::move(prefix)) {
    m_capture = memfd_create("sdl-stderr", MFD_CLOEXEC);
    if (m_capture < 0)
        return;
    // Text already buffered belongs to the real stderr, so it goes out before the swap.
    std::fflush(stderr);
    m_savedStderr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (m_savedStderr < 0 || dup2(m_capture, STDERR_FILENO) < 0) {
        if (m_savedStderr >= 0)
            close(m_savedStderr);
        m_savedStderr = -1;
        close(m_capture);
        m_capture = -1;
    }
}

StderrToEngineLog::~StderrToEngineLog() {
    if (m_capture < 0)
        return;
    std::fflush(stderr);
    dup2(m_savedStderr, STDERR_FILENO);
    close(m_savedStderr);

    std::string text;
    char buffer[4096];
    off_t at = 0;
    for (;;) {
        // Writes through fd 2 moved the shared file offset to the end; pread takes its own offset
        // and starts at 0.
        ssize_t n = pread(m_capture, buffer, sizeof buffer, at);
        if (n <= 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
        at += n;
    }
    close(m_capture);
    std::stringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty())
            log("%s%s", m_prefix.c_str(), line.c_str());
    }
}

}  // namespace engine
