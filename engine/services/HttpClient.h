#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/services/CallbackTarget.h"
#include "engine/services/HttpTypes.h"

namespace engine {

// Sends HTTP requests on a small pool of worker threads and hands each response to the game thread
// through TaskQueue: the callback runs exactly once, on the game thread, when it drains its queue,
// unless the client is shut down first (then the callbacks still waiting are dropped) or the callback's
// target is gone.
// send, shutdown and the callbacks belong to the game thread; the request log may be read anywhere.
class HttpClient {
public:
    using Callback = std::function<void(const HttpResponse& response)>;
    struct LoggedRequest {
        std::string url;
        HttpRequest::Method method = HttpRequest::Method::Get;
        std::string tag;
        double time = 0;  // engine::clock() when it was sent
    };

    static HttpClient& shared();

    // `transport` nullptr: the platform's (makeDefaultHttpTransport).
    explicit HttpClient(std::shared_ptr<HttpTransport> transport = nullptr, int workers = 2);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void send(HttpRequest request, Callback callback);
    // The same for a callback aimed at `target`: retained until the reply arrives, and the callback is
    // dropped when the target is gone by then (see CallbackTarget).
    void send(HttpRequest request, Ref* target, Callback callback);
    // Replaces how requests travel (tests and the headless backend may answer them in-process).
    void setTransport(std::shared_ptr<HttpTransport> transport);

    std::vector<LoggedRequest> requestLog() const;
    void clearRequestLog();
    // Requests sent whose callback has not run yet.
    size_t pendingRequests() const;
    // Requests sent whose reply has not reached the game thread's queue yet (any thread may ask):
    // a host running frames as fast as it can waits for these before it lets its clock move on.
    size_t requestsInTransit() const { return m_inTransit.load(); }

    // Cancels transfers in progress, joins the workers and drops every callback still waiting.
    // The client can send again afterwards.
    void shutdown();

private:
    struct Job {
        uint64_t id;
        HttpRequest request;
    };
    // Callbacks by request id, reached from tasks posted to the game thread; gone with the client.
    struct Waiting {
        CallbackTarget target;
        Callback callback;
    };
    struct Callbacks {
        std::map<uint64_t, Waiting> byId;
    };

    void workerLoop();
    void startWorkers();

    std::shared_ptr<Callbacks> m_callbacks = std::make_shared<Callbacks>();
    uint64_t m_nextId = 1;
    int m_workerCount;

    mutable std::mutex m_mutex;
    std::condition_variable m_jobsAvailable;
    std::deque<Job> m_jobs;
    std::shared_ptr<HttpTransport> m_transport;
    std::vector<LoggedRequest> m_log;
    std::atomic<bool> m_stopping{false};
    std::atomic<size_t> m_inTransit{0};
    std::vector<std::thread> m_workers;
};

}  // namespace engine
