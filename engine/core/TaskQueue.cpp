/*
 * Queues closures under one mutex, which also guards the recorded game-thread id, and runs them
 * from drain() with the lock released.
 */
#include "engine/core/TaskQueue.h"

namespace engine {

TaskQueue& TaskQueue::shared() {
    static TaskQueue instance;
    return instance;
}

void TaskQueue::bindGameThread() {
    std::lock_guard lock(m_mutex);
    m_gameThread = std::this_thread::get_id();
}

bool TaskQueue::isGameThread() const {
    std::lock_guard lock(m_mutex);
    return m_gameThread == std::this_thread::get_id();
}

void TaskQueue::post(Task task) {
    std::lock_guard lock(m_mutex);
    m_tasks.push_back(std::move(task));
}

size_t TaskQueue::drain() {
    {
        // Most frames have nothing queued; return before building a deque (which allocates even empty).
        std::lock_guard lock(m_mutex);
        if (m_tasks.empty())
            return 0;
    }
    std::deque<Task> batch;
    {
        std::lock_guard lock(m_mutex);
        // Taking the whole queue at once lets a running task call post() without deadlocking on
        // the mutex; what it posts waits for the next drain.
        batch.swap(m_tasks);
    }
    for (auto& task : batch) {
        task();
    }
    return batch.size();
}

void TaskQueue::discard() {
    // Declared outside the locked block so that the closures are destroyed after the unlock, as
    // their captures' destructors could call back into the queue.
    std::deque<Task> dropped;
    {
        std::lock_guard lock(m_mutex);
        dropped.swap(m_tasks);
    }
}

size_t TaskQueue::pending() const {
    std::lock_guard lock(m_mutex);
    return m_tasks.size();
}

}  // namespace engine
