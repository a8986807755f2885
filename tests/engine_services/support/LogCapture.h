/*
 * Appends log lines to a list under a mutex through a sink installed on construction and removed
 * on destruction; readers get a copy made under the same lock.
 */
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "engine/services/Log.h"

namespace test_support {

// Collects the engine's log lines while it lives.
class LogCapture {
public:
    LogCapture() {
        // The sink keeps this object's address, so the destructor must remove it.
        engine::setLogSink([this](const std::string& line) {
            std::lock_guard lock(m_mutex);
            m_lines.push_back(line);
        });
    }
    ~LogCapture() { engine::setLogSink(nullptr); }

    std::vector<std::string> lines() const {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    void clear() {
        std::lock_guard lock(m_mutex);
        m_lines.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

}  // namespace test_support
