#include "JniLog.h"

#ifdef __ANDROID__
#include <android/log.h>
#else
#include <cstdio>
#include <mutex>
#include <vector>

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

struct FileState {
    std::mutex mutex;
    engine::LogFile file;
    bool folderKnown = false;
    std::vector<std::string> early;
    size_t earlyDropped = 0;
};

FileState& state() {
    static FileState* kept = new FileState();
    return *kept;
}

}  // namespace

void SystemLog::write(const std::string& line) {
    FileState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.folderKnown) {
        s.file.write(line);
    } else if (s.early.size() < kEarlyLinesKept) {
        s.early.push_back(line);
    } else {
        ++s.earlyDropped;
    }
}

void SystemLog::setFolder(const std::string& folder) {
    FileState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.folderKnown || folder.empty()) {
        return;
    }
    s.folderKnown = true;
    // A folder that cannot take the file leaves the log closed: the one place left to say so is
    // standard error.
    if (!s.file.open(folder + "/" + kFileName)) {
        std::fprintf(stderr, "bingo: cannot write the log file %s/%s; the log is dropped\n", folder.c_str(),
                     kFileName);
    }
    for (const std::string& line : s.early) {
        s.file.write(line);
    }
    if (s.earlyDropped > 0) {
        s.file.write("log: " + std::to_string(s.earlyDropped) +
                     " more lines came before the data folder was known and were left out");
    }
    s.early.clear();
    s.early.shrink_to_fit();
}

#endif

}  // namespace bingojni
