#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "engine/services/LogFile.h"

// The program's two outputs. The console gets the program's own lines: what it is doing, warnings and
// errors. The diagnostic log (the engine's log, SDL's, and what the libraries under SDL print while it
// probes them) goes to bingo.log in the data folder, and to the console as well with --verbose.
class SessionLog {
public:
    static constexpr const char* kFileName = "bingo.log";

    explicit SessionLog(bool verbose);
    ~SessionLog();  // the engine log goes back to stderr
    SessionLog(const SessionLog&) = delete;
    SessionLog& operator=(const SessionLog&) = delete;

    // Starts DIR/bingo.log (the previous run's becomes bingo.log.1); false if it cannot be written.
    bool open(const std::string& dataDir, size_t capBytes = engine::LogFile::kDefaultCapBytes);
    std::string path() const { return m_file.path(); }

    // Sends say()'s lines to stderr as well: standard output then carries only what the caller writes
    // there itself (the autoplay bot's result lines).
    void keepStdoutForResults(bool on) { m_stdoutForResults = on; }

    // The program's own lines, on the console (stdout; warn: stderr) and in the log file.
    void say(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void warn(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // From holdWarnings until releaseWarnings, warn() keeps its lines (from any thread) and
    // releaseWarnings prints them in order: while a window opens, stderr is captured into the log.
    void holdWarnings();
    void releaseWarnings();

private:
    void printWarning(const std::string& line);

    engine::LogFile m_file;
    bool m_verbose;
    bool m_stdoutForResults = false;
    std::mutex m_heldMutex;
    bool m_holding = false;
    std::vector<std::string> m_held;
};
