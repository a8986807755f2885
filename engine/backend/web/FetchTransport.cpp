#include <emscripten/fetch.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/services/HttpTypes.h"

// The browser's HTTP transport: the page's own fetch (an XMLHttpRequest), run synchronously on the HTTP
// client's worker thread (a web worker), so the client's threading is the same as with libcurl. The page
// may only reach its own origin, which is where the configuration is served from.
namespace engine {
namespace {

unsigned long toMillis(double seconds) {
    return seconds <= 0 ? 0 : static_cast<unsigned long>(seconds * 1000.0 + 0.5);
}

class FetchTransport final : public HttpTransport {
public:
    HttpResponse perform(const HttpRequest& request, const std::atomic<bool>& cancelled) override {
        HttpResponse response;
        response.tag = request.tag;
        if (cancelled.load()) {
            response.error = "cancelled";
            return response;
        }
        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        std::strcpy(attr.requestMethod, request.method == HttpRequest::Method::Post ? "POST" : "GET");
        attr.attributes =
            EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_SYNCHRONOUS | EMSCRIPTEN_FETCH_REPLACE;
        // A request in the page has one time-out for the whole exchange: the total one, or the connect
        // one where there is no total.
        attr.timeoutMSecs = toMillis(request.totalTimeoutSeconds > 0 ? request.totalTimeoutSeconds
                                                                     : request.connectTimeoutSeconds);
        std::vector<const char*> headers;
        for (const auto& [name, value] : request.headers) {
            headers.push_back(name.c_str());
            headers.push_back(value.c_str());
        }
        headers.push_back(nullptr);
        attr.requestHeaders = headers.data();
        if (request.method == HttpRequest::Method::Post) {
            attr.requestData = request.body.data();
            attr.requestDataSize = request.body.size();
        }
        emscripten_fetch_t* fetch = emscripten_fetch(&attr, request.url.c_str());
        if (!fetch) {
            response.error = "the request could not be made";
            return response;
        }
        // Status 0: no reply at all (refused, unreachable, timed out, blocked).
        if (fetch->status == 0) {
            response.error = "no connection";
        } else if (fetch->numBytes > request.maxBodyBytes) {
            response.error = "reply body too large";
        } else if (cancelled.load()) {
            response.error = "cancelled";
        } else {
            response.status = fetch->status;
            response.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
        }
        emscripten_fetch_close(fetch);
        return response;
    }
};

}  // namespace

std::shared_ptr<HttpTransport> makeDefaultHttpTransport() {
    return std::make_shared<FetchTransport>();
}

}  // namespace engine
