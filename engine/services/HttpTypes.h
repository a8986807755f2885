#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

struct HttpRequest {
    enum class Method { Get, Post };

    std::string url;
    Method method = Method::Get;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Handed back untouched in the response, to tell requests apart.
    std::string tag;
    double connectTimeoutSeconds = 10;
    // The whole exchange; 0 means no limit beyond the connect time-out.
    double totalTimeoutSeconds = 30;
    // A longer reply body fails the request (status -1) instead of filling memory.
    size_t maxBodyBytes = 1024 * 1024;
};

struct HttpResponse {
    // The HTTP status code, or -1 when there was no usable reply: no connection, refused, timed out,
    // an oversized body, a malformed reply.
    int status = -1;
    std::string body;
    // Empty on success; a short reason otherwise.
    std::string error;
    std::string tag;
};

// What carries a request over the wire (libcurl by default). Runs on the client's worker threads;
// returns early (with status -1) once `cancelled` becomes true.
class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    virtual HttpResponse perform(const HttpRequest& request, const std::atomic<bool>& cancelled) = 0;
};

// The platform's transport, chosen when the program is linked: libcurl (CurlTransport.cpp) or the
// browser's fetch (backend/web).
std::shared_ptr<HttpTransport> makeDefaultHttpTransport();

}  // namespace engine
