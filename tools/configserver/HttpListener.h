#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace configserver {

// What the configuration server needs of an HTTP server library, in standard types only: the
// listener behind it may live in a module the desktop program opens on its start-up thread
// (HttplibListener.cpp), so that the program's main thread never loads the library and the TLS and
// compression libraries it brings.

struct HttpRequest {
    std::string method;
    std::string path;
    std::string remoteAddress;
    // The route's regular expression matched against the path: [0] the whole path, then its groups.
    std::vector<std::string> matches;
    // The value of a header (any letter case), empty when the request has none. Only while the
    // handler runs.
    std::function<std::string(const std::string& name)> header;
};

struct HttpReply {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string contentType;
    // Sent as it is or compressed by the library, as the client accepts.
    std::string body;
    // When set, sent instead of `body` with its length known and never compressed by the library (a
    // file gzipped already, or text it would compress at its slowest setting while a browser waits).
    std::shared_ptr<const std::string> bytes;
    // The reply breaks off after its status line: to the client it is no reply at all.
    bool breakOff = false;
};

class HttpListener {
public:
    using Handler = std::function<void(const HttpRequest&, HttpReply&)>;
    using Headers = std::vector<std::pair<std::string, std::string>>;

    virtual ~HttpListener() = default;

    // Routes: `pattern` is a regular expression the whole path must match.
    virtual void get(const std::string& pattern, Handler handler) = 0;
    virtual void post(const std::string& pattern, Handler handler) = 0;
    // Headers every reply carries.
    virtual void setDefaultHeaders(Headers headers) = 0;
    virtual void setKeepAliveMaxCount(int requests) = 0;
    virtual void setReadTimeout(int seconds) = 0;
    // Binds with SO_REUSEADDR alone (no SO_REUSEPORT): a port another server listens on fails to bind.
    virtual void refuseSharedPorts() = 0;

    // The port bound, or 0 or less when none could be.
    virtual int bindToAnyPort(const std::string& address) = 0;
    virtual bool bindToPort(const std::string& address, int port) = 0;
    // Serves the bound port until stop(); blocks.
    virtual bool listenAfterBind() = 0;
    virtual bool isRunning() const = 0;
    virtual void stop() = 0;
};

// A new listener, or none when there is none to be had (the reason is logged by whoever tried).
using ListenerFactory = std::function<std::unique_ptr<HttpListener>()>;

// The function a listener module exports: a new listener, owned by the caller.
using ListenerModuleEntry = HttpListener* (*)();
inline constexpr const char* kListenerModuleEntry = "bingo_new_http_listener";

}  // namespace configserver
