#include "JniLog.h"

#ifdef __ANDROID__
#include <android/log.h>
#else
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/services/LogFile.h"
#endif

namespace bingojni {

SystemLog& SystemLog::shared() {
    static SystemLog* log = new SystemLog();  // never destroyed: threads may log until the process ends
    return *log;
}

#ifdef __ANDROID__

void SystemLog::write(const std::string& line) {
    __android_log_write(ANDROID_LOG_INFO, kTag, line.c_str());
}

void SystemLog::setFolder(const std::string& /*folder*/) {}

#else

namespace {

// The lines wait here for the writer thread, so that no thread that logs (the game thread between
// frames above all) waits for the disk, as none waits for a phone's system log.
struct FileState {
    std::mutex mutex;
    std::condition_variable linesWaiting;
    std::deque<std::string> queued;
    size_t dropped = 0;
    bool folderKnown = false;
};

FileState& state() {
    static FileState* kept = new FileState();  // never destroyed: the writer runs until the process ends
    return *kept;
}

void writeLines(const std::string& path) {
    FileState& s = state();
    engine::LogFile file;
    // A folder that cannot take the file leaves the log closed: the one place left to say so is
    // standard error.
    if (!file.open(path)) {
        std::fprintf(stderr, "bingo: cannot write the log file %s; the log is dropped\n", path.c_str());
    }
    std::deque<std::string> lines;
    for (;;) {
        size_t dropped = 0;
        {
            std::unique_lock lock(s.mutex);
            s.linesWaiting.wait(lock, [&] { return !s.queued.empty() || s.dropped > 0; });
            lines.swap(s.queued);
            dropped = std::exchange(s.dropped, 0);
        }
        for (const std::string& line : lines) {
            file.write(line);
        }
        lines.clear();
        if (dropped > 0) {
            file.write("log: " + std::to_string(dropped) + " lines were left out (more than " +
                       std::to_string(SystemLog::kLinesWaiting) + " were waiting to be written)");
        }
    }
}

}  // namespace

void SystemLog::write(const std::string& line) {
    FileState& s = state();
    {
        std::lock_guard lock(s.mutex);
        if (s.queued.size() < kLinesWaiting) {
            s.queued.push_back(line);
        } else {
            ++s.dropped;
        }
        if (!s.folderKnown) {
            return;
        }
    }
    s.linesWaiting.notify_one();
}

void SystemLog::setFolder(const std::string& folder) {
    FileState& s = state();
    {
        std::lock_guard lock(s.mutex);
        if (s.folderKnown || folder.empty()) {
            return;
        }
        s.folderKnown = true;
    }
    // It writes the lines that came before the folder first.
    std::thread(writeLines, folder + "/" + kFileName).detach();
}

#endif

}  // namespace bingojni
