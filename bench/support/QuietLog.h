#pragma once

#include <string>

#include "engine/services/Log.h"

namespace bench {

// Silences the engine's log for a benchmark's lifetime (its lines would be timed too).
class QuietLog {
public:
    QuietLog() {
        engine::setLogSink([](const std::string&) {});
    }
    ~QuietLog() { engine::setLogSink(nullptr); }
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;
};

}  // namespace bench
