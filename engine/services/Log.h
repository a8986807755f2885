#pragma once

#include <functional>
#include <string>

namespace engine {

// The engine's single-level diagnostic log, printf-style. Thread-safe.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Where log lines go (default: stderr). A host installs its own (the desktop: its log file and console;
// the phone's library: the platform log, PlatformLog.h); tests install one to read them. nullptr
// restores stderr.
using LogSink = std::function<void(const std::string& line)>;
void setLogSink(LogSink sink);

// While muted, lines are dropped before they are formatted (simulations that run the game's code
// millions of times and read none of its lines).
void setLogMuted(bool muted);

}  // namespace engine
