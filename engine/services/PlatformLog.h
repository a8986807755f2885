#pragma once

#include <string>

namespace engine {

// The platform's own log: where the engine's lines go on a platform whose host shows no console (a
// phone's app discards standard error; its system log is what a developer reads). A platform fills:
//  - write(line): takes one complete line, without its newline. Called on any thread, one call at a
//    time (the engine's log serialises them). It must not call engine::log itself, and must not wait
//    for long: the game thread logs between frames.
class PlatformLog {
public:
    virtual ~PlatformLog() = default;
    virtual void write(const std::string& line) = 0;
};

// Sends the engine's log to `platform` from now on (nullptr: back to standard error). Not owned: it
// must live as long as it is installed.
void setPlatformLog(PlatformLog* platform);

}  // namespace engine
