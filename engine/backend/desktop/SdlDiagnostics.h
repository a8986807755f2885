#pragma once

#include <string>

namespace engine {

// SDL's own log lines (SDL_Log and friends) go to the engine log. Once per process;
// calling again does nothing.
void routeSdlLogToEngineLog();

// While it lives, whatever is written to the process's standard error (fd 2) is held back and then
// written, line by line, to the engine log: the sound and display libraries under SDL (ALSA,
// PulseAudio, Wayland) print their complaints there while SDL probes them. Use it around those calls
// only; a scope of one thread at a time.
class StderrToEngineLog {
public:
    explicit StderrToEngineLog(std::string prefix);
    ~StderrToEngineLog();
    StderrToEngineLog(const StderrToEngineLog&) = delete;
    StderrToEngineLog& operator=(const StderrToEngineLog&) = delete;

private:
    std::string m_prefix;
    int m_savedStderr = -1;
    int m_capture = -1;
};

}  // namespace engine
