#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace engine {

// Work handed to the game thread from other threads (HTTP replies, decoded textures, host calls).
// The director drains it once per frame on the game thread.
class TaskQueue {
public:
    using Task = std::function<void()>;

    static TaskQueue& shared();

    // Marks the calling thread as the game thread (the director does this when it starts).
    void bindGameThread();
    bool isGameThread() const;

    // Thread-safe. Each posted task runs exactly once, on the game thread, in posting order.
    void post(Task task);
    // Game thread: runs every task posted before the call; returns how many ran.
    size_t drain();
    size_t pending() const;
    // Drops every task not run yet (tests, between cases whose objects the tasks would reach).
    void discard();

private:
    mutable std::mutex m_mutex;
    std::deque<Task> m_tasks;
    std::thread::id m_gameThread;
};

}  // namespace engine
