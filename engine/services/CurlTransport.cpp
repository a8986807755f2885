#include "engine/services/CurlTransport.h"

#include <curl/curl.h>

#include <mutex>

namespace engine {
namespace {

struct Transfer {
    std::string body;
    size_t maxBodyBytes = 0;
    bool tooLarge = false;
};

size_t collectBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    size_t bytes = size * count;
    if (transfer->body.size() + bytes > transfer->maxBodyBytes) {
        transfer->tooLarge = true;
        return 0;  // makes curl stop with a write error
    }
    transfer->body.append(data, bytes);
    return bytes;
}

long toMillis(double seconds) {
    if (!(seconds > 0)) {
        return 0;
    }
    return seconds > 1e6 ? 1'000'000'000L : static_cast<long>(seconds * 1000.0 + 0.5);
}

class CurlTransport final : public HttpTransport {
public:
    CurlTransport() {
        static std::once_flag initialised;
        std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    }

    HttpResponse perform(const HttpRequest& request, const std::atomic<bool>& cancelled) override {
        HttpResponse response;
        response.tag = request.tag;
        CURL* easy = curl_easy_init();
        CURLM* multi = curl_multi_init();
        if (!easy || !multi) {
            if (easy) {
                curl_easy_cleanup(easy);
            }
            if (multi) {
                curl_multi_cleanup(multi);
            }
            response.error = "cannot start a transfer";
            return response;
        }
        Transfer transfer;
        transfer.maxBodyBytes = request.maxBodyBytes;
        char errorText[CURL_ERROR_SIZE] = {};
        curl_slist* headers = nullptr;
        for (const auto& [name, value] : request.headers) {
            headers = curl_slist_append(headers, (name + ": " + value).c_str());
        }

        curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, toMillis(request.connectTimeoutSeconds));
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, toMillis(request.totalTimeoutSeconds));
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collectBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes));
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        if (request.method == HttpRequest::Method::Post) {
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
        }

        // The multi interface lets the worker look at `cancelled` every few milliseconds, so a shutdown
        // does not wait for a slow server.
        curl_multi_add_handle(multi, easy);
        int running = 1;
        bool aborted = false;
        while (running > 0) {
            if (curl_multi_perform(multi, &running) != CURLM_OK) {
                break;
            }
            if (running == 0) {
                break;
            }
            if (cancelled.load()) {
                aborted = true;
                break;
            }
            curl_multi_poll(multi, nullptr, 0, 20, nullptr);
        }
        CURLcode result = CURLE_FAILED_INIT;
        int messagesLeft = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &messagesLeft)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                result = message->data.result;
            }
        }

        if (aborted) {
            response.error = "cancelled";
        } else if (transfer.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
            response.error = "reply body larger than " + std::to_string(request.maxBodyBytes) + " bytes";
        } else if (result != CURLE_OK) {
            response.error = errorText[0] ? errorText : curl_easy_strerror(result);
        } else {
            long code = 0;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
            response.status = static_cast<int>(code);
            response.body = std::move(transfer.body);
            if (code == 0) {
                response.status = -1;
                response.error = "no HTTP status in the reply";
                response.body.clear();
            }
        }
        curl_multi_remove_handle(multi, easy);
        curl_multi_cleanup(multi);
        curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
        return response;
    }
};

}  // namespace

std::shared_ptr<HttpTransport> makeCurlTransport() {
    return std::make_shared<CurlTransport>();
}

std::shared_ptr<HttpTransport> makeDefaultHttpTransport() {
    return makeCurlTransport();
}

}  // namespace engine
