/*
 * Runs HttpClient against servers on the loopback address, some answering and some made to fail in
 * one particular way. A request goes out on a worker thread, its reply is put in the shared
 * TaskQueue, and the callback runs when the game thread drains that queue. The test's thread acts
 * as the game thread, so no callback runs until the test drains. The tests use this to look at a
 * request between its steps, and to check that a failed exchange ends with status -1 and that
 * shutdown or a vanished target drops the callback.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/TaskQueue.h"
#include "engine/services/HttpClient.h"
#include "support/TestScale.h"

namespace {

using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;
using engine::TaskQueue;

// A listening loopback socket that never accepts: connections complete in the kernel's backlog and
// then hear nothing, which is what a hung server looks like to the client.
class SilentServer {
public:
    SilentServer() {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroed, so the port is 0, which asks the kernel to pick a free one; getsockname below
        // reads back which it was.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_socket, 16);
        socklen_t length = sizeof address;
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~SilentServer() {
        for (int connection : m_accepted)
            ::close(connection);
        ::close(m_socket);
    }
    int port() const { return m_port; }

    // Waits until `count` clients have connected (bounded by a generous hang guard). Their connections
    // are taken off the backlog and kept open, still never answered.
    bool awaitConnections(size_t count) {
        const auto giveUp = std::chrono::steady_clock::now() + test_support::guard(std::chrono::seconds(20));
        while (m_accepted.size() < count) {
            if (std::chrono::steady_clock::now() > giveUp)
                return false;
            // Waiting at most 10 ms at a time lets the loop look at its deadline again. accept()
            // is called once poll reports a connection, as on this blocking socket it could
            // otherwise wait for good.
            pollfd waiting{m_socket, POLLIN, 0};
            if (::poll(&waiting, 1, 10) > 0) {
                const int connection = ::accept(m_socket, nullptr, nullptr);
                if (connection >= 0)
                    m_accepted.push_back(connection);
            }
        }
        return true;
    }

private:
    // Held open until the destructor: closing one would end the client's transfer, and the server
    // would no longer look hung.
    std::vector<int> m_accepted;
    int m_socket = -1;
    int m_port = 0;
};

// A port that was just free: bound, read, closed, so a connection to it is refused.
int refusedPort() {
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // The port has to be read before the socket is closed, since the number is known only through
    // it.
    socklen_t length = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}

// A real HTTP server on its own thread, with fixed answers for the tests. The constructor returns
// once it is listening, so url() can be used at once.
class LoopbackServer {
public:
    LoopbackServer() {
        m_server.Get("/ok", [](const httplib::Request&, httplib::Response& reply) {
            reply.set_content("{\"currentTime\":1700000000}", "application/json");
        });
        m_server.Get("/broken", [](const httplib::Request&, httplib::Response& reply) {
            reply.status = 500;
            reply.set_content("server trouble", "text/plain");
        });
        // 65536 bytes, the size the body limit is tested against.
        m_server.Get("/big", [](const httplib::Request&, httplib::Response& reply) {
            reply.set_content(std::string(64 * 1024, 'x'), "text/plain");
        });
        // Returns a header and the body joined by a colon, so one reply shows that both arrived.
        m_server.Post("/echo", [](const httplib::Request& request, httplib::Response& reply) {
            reply.set_content(request.get_header_value("X-Kind") + ":" + request.body, "text/plain");
        });
        // Binding comes before the thread starts, so the port is known here without any exchange
        // between threads.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // Without this wait, stop() could come before the server has begun to listen.
        while (!m_server.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~LoopbackServer() {
        // stop() makes listen_after_bind return, which is what lets join() finish; a thread still
        // joinable when destroyed would end the program.
        m_server.stop();
        m_thread.join();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override { TaskQueue::shared().bindGameThread(); }
    void TearDown() override {
        // Shutdown goes first, so no worker can add to the queue after it has been drained. The
        // queue is shared, and what stayed in it would run in a later test.
        client.shutdown();
        TaskQueue::shared().drain();
    }

    // Sends and runs the game thread's queue until the reply has been delivered.
    HttpResponse exchange(HttpRequest request) {
        HttpResponse received;
        int calls = 0;
        auto gameThread = std::this_thread::get_id();
        client.send(std::move(request), [&](const HttpResponse& response) {
            EXPECT_EQ(std::this_thread::get_id(), gameThread);
            received = response;
            ++calls;
        });
        auto giveUp = std::chrono::steady_clock::now() + test_support::guard(std::chrono::seconds(20));
        // A request stays pending until its callback has run, not just until its reply has
        // arrived, so draining inside the loop is what brings the count to 0.
        while (client.pendingRequests() > 0 && std::chrono::steady_clock::now() < giveUp) {
            if (TaskQueue::shared().drain() == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        // One more drain, so that a second delivery of the same reply would show in the count of
        // calls.
        TaskQueue::shared().drain();
        EXPECT_EQ(calls, 1);
        return received;
    }

    // Both time-outs are short because many tests wait for them to run out. Tests that need a real
    // answer raise the total to 5 seconds.
    static HttpRequest get(const std::string& url, const std::string& tag = "") {
        HttpRequest request;
        request.url = url;
        request.tag = tag;
        request.connectTimeoutSeconds = 0.3;
        request.totalTimeoutSeconds = 0.3;
        return request;
    }

    HttpClient client;
};

TEST_F(HttpClientTest, RefusedConnectionIsMinusOne) {
    HttpResponse response =
        exchange(get("http://127.0.0.1:" + std::to_string(refusedPort()) + "/x", "refused"));
    EXPECT_EQ(response.status, -1);
    EXPECT_FALSE(response.error.empty());
    EXPECT_EQ(response.tag, "refused");
}

TEST_F(HttpClientTest, ServerThatNeverAnswersTimesOutAsMinusOne) {
    // The kernel completes the connection by itself, so the connect time-out does not apply; the
    // total time-out of 0.3 s has to end the request.
    SilentServer silent;
    HttpResponse response = exchange(get("http://127.0.0.1:" + std::to_string(silent.port()) + "/conf"));
    EXPECT_EQ(response.status, -1);
    // The first letter is left out so that "Timed out" and "timed out" both match.
    EXPECT_NE(response.error.find("imed out"), std::string::npos) << response.error;
}

// A loopback listener whose accept queue is already full: the kernel drops further connection attempts,
// so a client's connect hangs the way it does toward an unreachable server.
class FullBacklogServer {
public:
    // The shortest accept queue is asked for and then filled with connections that nobody accepts.
    FullBacklogServer() : m_listener(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 0);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        for (int i = 0; i < 4; ++i) {
            // Non-blocking, because once the queue is full a blocking connect would hang here, in
            // the constructor.
            int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
            m_fillers.push_back(filler);
        }
    }
    ~FullBacklogServer() {
        for (int filler : m_fillers) {
            ::close(filler);
        }
        ::close(m_listener);
    }
    int port() const { return m_port; }

private:
    int m_listener;
    int m_port = 0;
    // Kept open so that they go on occupying the queue for as long as the server exists.
    std::vector<int> m_fillers;
};

TEST_F(HttpClientTest, ConnectTimeOutEndsAConnectionThatNeverCompletes) {
    FullBacklogServer full;
    HttpRequest request = get("http://127.0.0.1:" + std::to_string(full.port()) + "/conf");
    request.totalTimeoutSeconds = 0;  // only the connect time-out can end it
    auto started = std::chrono::steady_clock::now();
    HttpResponse response = exchange(request);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(response.status, -1);
    EXPECT_NE(response.error.find("onnect"), std::string::npos) << response.error;
    // A little under the 0.3 s set by get(), which leaves 50 ms for the inexactness of timers.
    EXPECT_GE(seconds, 0.25);                             // it waited for the time-out, ...
    EXPECT_LT(seconds, test_support::guardSeconds(5.0));  // ... and no longer
}

TEST_F(HttpClientTest, RepliesAreDeliveredWithTheirStatusOnTheGameThread) {
    LoopbackServer server;
    struct Case {
        const char* path;
        int status;
        const char* body;
    };
    // An error status is still a reply: 500 and 404 come through as they are, while -1 is kept for
    // exchanges that got none.
    const Case cases[] = {{"/ok", 200, "{\"currentTime\":1700000000}"},
                          {"/broken", 500, "server trouble"},
                          {"/absent", 404, ""}};
    for (const auto& c : cases) {
        HttpRequest request = get(server.url(c.path), c.path);
        request.totalTimeoutSeconds = 5;
        HttpResponse response = exchange(request);
        EXPECT_EQ(response.status, c.status) << c.path;
        // No handler exists for /absent, so the server library answers by itself; the body of that
        // answer is not compared.
        if (c.status != 404) {
            EXPECT_EQ(response.body, c.body) << c.path;
        }
        EXPECT_EQ(response.tag, c.path);
    }
    // The log keeps the requests in the order they were sent, failed statuses included.
    auto log = client.requestLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].url, server.url("/ok"));
    EXPECT_EQ(log[1].tag, "/broken");
}

TEST_F(HttpClientTest, PostCarriesHeadersAndBody) {
    LoopbackServer server;
    HttpRequest request = get(server.url("/echo"));
    request.method = HttpRequest::Method::Post;
    request.headers = {{"X-Kind", "purchase"}};
    request.body = "a=1&b=2";
    request.totalTimeoutSeconds = 5;
    HttpResponse response = exchange(request);
    EXPECT_EQ(response.status, 200);
    // The part before the colon is the X-Kind header, the rest is the body, with its & and =
    // unchanged.
    EXPECT_EQ(response.body, "purchase:a=1&b=2");
}

TEST_F(HttpClientTest, OversizedBodyFailsInsteadOfFillingMemory) {
    LoopbackServer server;
    HttpRequest request = get(server.url("/big"));
    request.totalTimeoutSeconds = 5;
    // Far below the 65536 bytes that /big returns. The request must fail as a whole: no cut-off
    // body is handed over, and the error names the limit.
    request.maxBodyBytes = 1024;
    HttpResponse response = exchange(request);
    EXPECT_EQ(response.status, -1);
    EXPECT_TRUE(response.body.empty());
    EXPECT_NE(response.error.find("larger than 1024"), std::string::npos) << response.error;
    // Now exactly the size of the body, which must pass: the limit is the largest size allowed,
    // not the first one refused.
    request.maxBodyBytes = 64 * 1024;
    EXPECT_EQ(exchange(request).status, 200);
}

TEST_F(HttpClientTest, UnsupportedSchemeIsMinusOne) {
    // A local path must not be read through the client; the request ends like any other failed
    // one.
    EXPECT_EQ(exchange(get("file:///etc/passwd")).status, -1);
}

TEST_F(HttpClientTest, RepliesForTargetsThatAreGoneAreDropped) {
    std::string url = "http://127.0.0.1:" + std::to_string(refusedPort()) + "/";
    std::vector<std::string> answered;
    // The returned callback runs long after note() has returned, so it holds its own copy of who.
    auto note = [&](const char* who) { return [&, who](const HttpResponse&) { answered.push_back(who); }; };

    // Three targets in different states when the replies come: one let go by the test, one that
    // has left the stage, and one still on it. Only the last may be answered, though all three
    // requests fail in the same way.
    engine::RefPtr<engine::Node> released = engine::Node::create();
    client.send(get(url), released.get(), note("released"));
    released = nullptr;
    engine::RefPtr<engine::Node> left = engine::Node::create();
    left->onEnter();
    client.send(get(url), left.get(), note("left"));
    left->onExit();
    engine::RefPtr<engine::Node> shown = engine::Node::create();
    shown->onEnter();
    client.send(get(url), shown.get(), note("shown"));

    auto giveUp = std::chrono::steady_clock::now() + test_support::guard(std::chrono::seconds(20));
    // The count must reach 0 for the dropped replies too, not just for the delivered one.
    while (client.pendingRequests() > 0 && std::chrono::steady_clock::now() < giveUp) {
        if (TaskQueue::shared().drain() == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    EXPECT_EQ(answered, std::vector<std::string>{"shown"});
    // Just the test's own reference is left, so the client keeps no hold on a target once its
    // request is over, whether it was answered or dropped.
    EXPECT_EQ(shown->referenceCount(), 1);
    EXPECT_EQ(left->referenceCount(), 1);
    // Matches the onEnter above before the node is released.
    shown->onExit();
}

TEST_F(HttpClientTest, ShutdownCancelsHungTransfersAndDropsTheirCallbacks) {
    SilentServer silent;
    int calls = 0;
    for (int i = 0; i < 4; ++i) {
        HttpRequest request = get("http://127.0.0.1:" + std::to_string(silent.port()) + "/slow");
        // Far longer than the 20-second hang guard, so shutdown, not a time-out, is what ends
        // these transfers.
        request.totalTimeoutSeconds = 120;
        client.send(request, [&](const HttpResponse&) { ++calls; });
    }
    // Both workers are inside a transfer the server never answers; the other two requests wait.
    ASSERT_TRUE(silent.awaitConnections(2));
    // Requests that still wait for a worker count as in transit as well: 2 being transferred and 2
    // waiting make 4.
    EXPECT_EQ(client.requestsInTransit(), 4u);
    client.shutdown();
    // Shows that shutdown left no callback behind in the queue either.
    TaskQueue::shared().drain();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(client.pendingRequests(), 0u);
    EXPECT_EQ(client.requestsInTransit(), 0u);
    // Usable again afterwards.
    EXPECT_EQ(exchange(get("http://127.0.0.1:" + std::to_string(refusedPort()) + "/")).status, -1);
}

// A host that runs frames as fast as it can holds its clock while a reply travels: the count of
// replies in transit falls once the reply is in the game thread's queue, before its callback runs.
TEST_F(HttpClientTest, ARepliedRequestLeavesTransitBeforeItsCallbackRuns) {
    EXPECT_EQ(client.requestsInTransit(), 0u);
    // A server that never answers: the request is still travelling when it is looked at, and its
    // time-out (0.3 s) brings the reply.
    SilentServer silent;
    int calls = 0;
    client.send(get("http://127.0.0.1:" + std::to_string(silent.port()) + "/slow"),
                [&](const HttpResponse&) { ++calls; });
    // Counted from send() on, whether or not a worker has taken the request up yet.
    EXPECT_EQ(client.requestsInTransit(), 1u);
    auto giveUp = std::chrono::steady_clock::now() + test_support::guard(std::chrono::seconds(20));
    // Deliberately without draining: the reply can reach the queue, but its callback cannot run
    // yet.
    while (client.requestsInTransit() > 0 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(client.requestsInTransit(), 0u);
    EXPECT_EQ(calls, 0);
    // The two counts part here: the request has left transit, yet it stays pending until the drain
    // below has run its callback.
    EXPECT_EQ(client.pendingRequests(), 1u);
    TaskQueue::shared().drain();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(client.pendingRequests(), 0u);
}

}  // namespace
