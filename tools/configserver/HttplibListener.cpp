/*
 * Adapts cpp-httplib to the HttpListener interface, so that callers see standard types only. A
 * request is copied into an HttpRequest, the registered handler fills a fresh HttpReply, and that
 * reply is then translated into the library's response. The remaining methods forward to the one
 * httplib::Server each listener owns. A listener is obtained either from the linked factory or
 * through the exported C function, which hands over a raw pointer.
 */
#include "HttplibListener.h"

#include <httplib.h>

#include <sys/socket.h>

namespace configserver {

namespace {

HttpRequest requestOf(const httplib::Request& request) {
    HttpRequest out;
    out.method = request.method;
    out.path = request.path;
    out.remoteAddress = request.remote_addr;
    for (const auto& match : request.matches)
        out.matches.push_back(match.str());
    // Captures the library's request by reference, so the function must not be kept after the
    // handler has returned.
    out.header = [&request](const std::string& name) { return request.get_header_value(name); };
    return out;
}

void fill(const HttpReply& reply, httplib::Response& response) {
    if (reply.breakOff) {
        // A provider that returns false on its first call makes the library give up the transfer
        // before any body is sent. Only the content type is taken from the reply here; its status,
        // headers and body are not applied.
        response.set_chunked_content_provider(reply.contentType,
                                              [](size_t, httplib::DataSink&) { return false; });
        return;
    }
    response.status = reply.status;
    for (const auto& [name, value] : reply.headers)
        response.set_header(name, value);
    if (reply.bytes) {
        // Through a provider of known length, which the library sends as it is.
        std::shared_ptr<const std::string> bytes = reply.bytes;
        // The lambda holds its own shared_ptr because the library asks for the data after fill()
        // has returned and the HttpReply is gone. Offset and length select the piece wanted.
        response.set_content_provider(bytes->size(), reply.contentType,
                                      [bytes](size_t offset, size_t length, httplib::DataSink& sink) {
                                          return sink.write(bytes->data() + offset, length);
                                      });
    } else if (!reply.body.empty() || !reply.contentType.empty()) {
        // An empty body is still set when a content type was given; with neither, the response
        // keeps only its status and headers.
        response.set_content(reply.body, reply.contentType);
    }
}

httplib::Server::Handler adapt(HttpListener::Handler handler) {
    return [handler = std::move(handler)](const httplib::Request& request, httplib::Response& response) {
        HttpReply reply;
        handler(requestOf(request), reply);
        fill(reply, response);
    };
}

class HttplibListener final : public HttpListener {
public:
    void get(const std::string& pattern, Handler handler) override {
        m_server.Get(pattern, adapt(std::move(handler)));
    }
    void post(const std::string& pattern, Handler handler) override {
        m_server.Post(pattern, adapt(std::move(handler)));
    }
    void setDefaultHeaders(Headers headers) override {
        m_server.set_default_headers(httplib::Headers(headers.begin(), headers.end()));
    }
    void setKeepAliveMaxCount(int requests) override {
        m_server.set_keep_alive_max_count(static_cast<size_t>(requests));
    }
    // The second argument is the microseconds part of the timeout.
    void setReadTimeout(int seconds) override { m_server.set_read_timeout(seconds, 0); }
    void refuseSharedPorts() override {
        // In place of the library's default, which adds SO_REUSEPORT.
        m_server.set_socket_options([](socket_t sock) {
            int yes = 1;
            // SO_REUSEADDR still lets a restarted server bind while old connections of the port
            // linger in TIME_WAIT.
            setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        });
    }
    int bindToAnyPort(const std::string& address) override { return m_server.bind_to_any_port(address); }
    bool bindToPort(const std::string& address, int port) override {
        return m_server.bind_to_port(address, port);
    }
    bool listenAfterBind() override { return m_server.listen_after_bind(); }
    bool isRunning() const override { return m_server.is_running(); }
    void stop() override { m_server.stop(); }

private:
    httplib::Server m_server;
};

}  // namespace

std::unique_ptr<HttpListener> makeHttplibListener() {
    return std::make_unique<HttplibListener>();
}

}  // namespace configserver

// The listener module's one export (kListenerModuleEntry).
extern "C" __attribute__((visibility("default"))) configserver::HttpListener* bingo_new_http_listener() {
    // Gives up ownership so the listener outlives this call; the caller deletes it through the
    // virtual destructor.
    return configserver::makeHttplibListener().release();
}
