/*
 * Runs one HTTP request to its end on the calling thread and reports the outcome as a status with
 * a body or as an error text. Each call makes its own easy handle and drives it through a multi
 * handle of its own, so calls share nothing but the libcurl function table. collectBody gathers
 * the reply into a Transfer on the stack of perform(), which then sorts out cancellation, size,
 * libcurl errors and the status, in that order, before freeing the handles.
 */
#include "engine/services/CurlTransport.h"

#include "engine/services/CurlLibrary.h"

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
    // A piece that would cross the limit is dropped whole: with a limit of 100 and 80 bytes held,
    // 20 more are accepted, 30 are not.
    if (transfer->body.size() + bytes > transfer->maxBodyBytes) {
        transfer->tooLarge = true;
        return 0;  // makes curl stop with a write error
    }
    transfer->body.append(data, bytes);
    return bytes;
}

// Rounds to the nearest millisecond (0.0126 s gives 13). The negated test also sends NaN to 0, and
// libcurl takes 0 as its default connect timeout and as no limit on the total time. Above 1e6
// seconds the result is capped at a value that still fits a 32-bit long.
long toMillis(double seconds) {
    if (!(seconds > 0)) {
        return 0;
    }
    return seconds > 1e6 ? 1'000'000'000L : static_cast<long>(seconds * 1000.0 + 0.5);
}

class CurlTransport final : public HttpTransport {
public:
    HttpResponse perform(const HttpRequest& request, const std::atomic<bool>& cancelled) override {
        HttpResponse response;
        response.tag = request.tag;
        // Opened by the first request, on a worker: the program's start does not wait for it.
        const CurlLibrary* curl = curlLibrary();
        if (!curl) {
            response.error = "no HTTP library";
            return response;
        }
        CURL* easy = curl->easyInit();
        CURLM* multi = curl->multiInit();
        if (!easy || !multi) {
            if (easy) {
                curl->easyCleanup(easy);
            }
            if (multi) {
                curl->multiCleanup(multi);
            }
            response.error = "cannot start a transfer";
            return response;
        }
        Transfer transfer;
        transfer.maxBodyBytes = request.maxBodyBytes;
        // libcurl writes here during the transfer, so the buffer has to outlive the easy handle.
        // It starts empty so that the error branch below can tell whether there is a message.
        char errorText[CURL_ERROR_SIZE] = {};
        curl_slist* headers = nullptr;
        for (const auto& [name, value] : request.headers) {
            headers = curl->slistAppend(headers, (name + ": " + value).c_str());
        }

        curl->easySetopt(easy, CURLOPT_URL, request.url.c_str());
        curl->easySetopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl->easySetopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl->easySetopt(easy, CURLOPT_ERRORBUFFER, errorText);
        curl->easySetopt(easy, CURLOPT_CONNECTTIMEOUT_MS, toMillis(request.connectTimeoutSeconds));
        curl->easySetopt(easy, CURLOPT_TIMEOUT_MS, toMillis(request.totalTimeoutSeconds));
        curl->easySetopt(easy, CURLOPT_WRITEFUNCTION, collectBody);
        curl->easySetopt(easy, CURLOPT_WRITEDATA, &transfer);
        // Refuses a reply whose announced length is over the limit before its body is read;
        // collectBody catches those that announce none.
        curl->easySetopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes));
        curl->easySetopt(easy, CURLOPT_HTTPHEADER, headers);
        if (request.method == HttpRequest::Method::Post) {
            curl->easySetopt(easy, CURLOPT_POST, 1L);
            // The explicit size lets a body contain zero bytes. libcurl does not copy the data, so
            // request.body must stay unchanged until the transfer ends.
            curl->easySetopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
            curl->easySetopt(easy, CURLOPT_POSTFIELDS, request.body.data());
        }

        // The multi interface lets the worker look at `cancelled` every few milliseconds, so a shutdown
        // does not wait for a slow server.
        curl->multiAddHandle(multi, easy);
        int running = 1;
        bool aborted = false;
        while (running > 0) {
            if (curl->multiPerform(multi, &running) != CURLM_OK) {
                break;
            }
            // Looked at before the cancel flag, so a transfer that has just finished is still
            // reported with its real result.
            if (running == 0) {
                break;
            }
            if (cancelled.load()) {
                aborted = true;
                break;
            }
            curl->multiPoll(multi, nullptr, 0, 20, nullptr);
        }
        // Starts as a failure: if the loop breaks on a multi error, no done message arrives and
        // the request must not pass for a success.
        CURLcode result = CURLE_FAILED_INIT;
        int messagesLeft = 0;
        while (CURLMsg* message = curl->multiInfoRead(multi, &messagesLeft)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                result = message->data.result;
            }
        }

        if (aborted) {
            response.error = "cancelled";
        } else if (transfer.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
            response.error = "reply body larger than " + std::to_string(request.maxBodyBytes) + " bytes";
        } else if (result != CURLE_OK) {
            response.error = errorText[0] ? errorText : curl->easyStrerror(result);
        } else {
            long code = 0;
            curl->easyGetinfo(easy, CURLINFO_RESPONSE_CODE, &code);
            response.status = static_cast<int>(code);
            response.body = std::move(transfer.body);
            if (code == 0) {
                response.status = -1;
                response.error = "no HTTP status in the reply";
                response.body.clear();
            }
        }
        curl->multiRemoveHandle(multi, easy);
        curl->multiCleanup(multi);
        curl->easyCleanup(easy);
        // The header list goes last, since the easy handle refers to it without owning it.
        curl->slistFreeAll(headers);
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
