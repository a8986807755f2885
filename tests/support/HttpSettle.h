#pragma once

#include <chrono>
#include <thread>

#include "engine/core/TaskQueue.h"
#include "engine/services/HttpClient.h"
#include "support/TestScale.h"

// Runs the game thread's queued work (where replies land) until no HTTP request is on its way, for at
// most `limit` (times BINGO_TEST_SLOWDOWN): a test ends only once no reply can reach what it tears down.
inline void settleHttpRequests(std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + test_support::guard(limit);
    while (engine::HttpClient::shared().pendingRequests() > 0 &&
           std::chrono::steady_clock::now() < deadline) {
        engine::TaskQueue::shared().drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
