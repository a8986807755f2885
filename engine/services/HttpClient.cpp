/*
 * Queues requests for worker threads and brings each response back as a task on TaskQueue. A
 * request leaves its callback in a table under its id and travels as a job; the posted task uses
 * the id to find the callback again. The mutex guards the jobs, the log, the transport and the
 * worker list, but not the callback table or the id counter, which therefore stay on the game
 * thread.
 */
#include "engine/services/HttpClient.h"

#include "engine/core/TaskQueue.h"
#include "engine/services/Clock.h"

namespace engine {

HttpClient& HttpClient::shared() {
    static HttpClient instance;
    return instance;
}

HttpClient::HttpClient(std::shared_ptr<HttpTransport> transport, int workers)
    : m_workerCount(workers < 1 ? 1 : workers),
      m_transport(transport ? std::move(transport) : makeDefaultHttpTransport()) {
    // Built first, so it outlives the workers that post to it.
    TaskQueue::shared();
}

HttpClient::~HttpClient() {
    shutdown();
}

void HttpClient::setTransport(std::shared_ptr<HttpTransport> transport) {
    std::lock_guard lock(m_mutex);
    m_transport = transport ? std::move(transport) : makeDefaultHttpTransport();
}

void HttpClient::send(HttpRequest request, Callback callback) {
    send(std::move(request), nullptr, std::move(callback));
}

void HttpClient::send(HttpRequest request, Ref* target, Callback callback) {
    uint64_t id = m_nextId++;
    m_callbacks->byId[id] = Waiting{CallbackTarget(target), std::move(callback)};
    std::lock_guard lock(m_mutex);
    m_log.push_back({request.url, request.method, request.tag, clock().now()});
    m_jobs.push_back({id, std::move(request)});
    ++m_inTransit;
    startWorkers();
    m_jobsAvailable.notify_one();
}

// Called with m_mutex held. The pool starts with the first send, and again with the first one
// after a shutdown emptied the list.
void HttpClient::startWorkers() {
    if (!m_workers.empty()) {
        return;
    }
    for (int i = 0; i < m_workerCount; ++i) {
        m_workers.emplace_back([this] { workerLoop(); });
    }
}

void HttpClient::workerLoop() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_jobsAvailable.wait(lock, [this] { return m_stopping.load() || !m_jobs.empty(); });
        if (m_stopping.load()) {
            return;
        }
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        // An own reference keeps this transport alive through the transfer if setTransport
        // replaces it; the lock is released so that sends and the other workers can go on
        // meanwhile.
        std::shared_ptr<HttpTransport> transport = m_transport;
        lock.unlock();

        HttpResponse response = transport->perform(job.request, m_stopping);
        response.tag = job.request.tag;
        std::weak_ptr<Callbacks> callbacks = m_callbacks;
        TaskQueue::shared().post([callbacks, id = job.id, response = std::move(response)] {
            auto table = callbacks.lock();
            if (!table) {
                return;
            }
            auto found = table->byId.find(id);
            if (found == table->byId.end()) {
                return;  // dropped by a shutdown
            }
            // Taken out of the table before the call, so the callback may itself send or shut down
            // without disturbing the entry in use.
            Waiting waiting = std::move(found->second);
            table->byId.erase(found);
            if (waiting.callback && waiting.target.alive()) {
                waiting.callback(response);
            }
        });
        // Lowered only after the post, so a count of zero means the replies are already in the
        // queue.
        --m_inTransit;
        lock.lock();
    }
}

std::vector<HttpClient::LoggedRequest> HttpClient::requestLog() const {
    std::lock_guard lock(m_mutex);
    return m_log;
}

void HttpClient::clearRequestLog() {
    std::lock_guard lock(m_mutex);
    m_log.clear();
}

size_t HttpClient::pendingRequests() const {
    return m_callbacks->byId.size();
}

void HttpClient::shutdown() {
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(m_mutex);
        // Set under the mutex: otherwise a worker between testing its condition and falling asleep
        // could miss the wake-up, and the join would hang.
        m_stopping = true;
        // Takes off just the jobs no worker picked up; a worker lowers the count for its own,
        // cancelled or not.
        m_inTransit -= m_jobs.size();
        m_jobs.clear();
        workers.swap(m_workers);
    }
    m_jobsAvailable.notify_all();
    for (auto& worker : workers) {
        worker.join();
    }
    // A fresh table: replies already posted find nothing to call.
    m_callbacks = std::make_shared<Callbacks>();
    // Cleared only after the joins, as running workers and transfers watch it to stop.
    m_stopping = false;
}

}  // namespace engine
