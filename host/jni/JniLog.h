#pragma once

#include <string>

#include "engine/services/PlatformLog.h"

namespace bingojni {

// The library's default log: the engine's lines where the phone's developer reads them, since an app's
// standard error goes nowhere. On Android: the system log (tag "bingo"). Elsewhere (the library loaded
// by a JVM here): the file bingo.log in the data folder, as the desktop program keeps it, written by a
// thread of its own; the lines logged before the host names the folder wait for it (up to a bound,
// then counted).
class SystemLog : public engine::PlatformLog {
public:
    static constexpr const char* kTag = "bingo";
    static constexpr const char* kFileName = "bingo.log";
    // Lines waiting to be written (before the folder is known, or while the disk is slow); beyond them
    // lines are counted, and the count is logged.
    static constexpr size_t kLinesWaiting = 10000;

    // The process's instance, which JNI_OnLoad installs as the engine's log.
    static SystemLog& shared();

    void write(const std::string& line) override;
    // The data folder, once known (any thread). Only the first folder counts, as for the game's save.
    void setFolder(const std::string& folder);
};

}  // namespace bingojni
