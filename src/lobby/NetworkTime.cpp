/*
 * Fetches the server's time over HTTP and stores it as the game's network time. request() only
 * sends; reading the reply is left to the callback, which can hand it to applyReply(). Nothing is
 * stored until the status, the JSON, the member and its range have all passed.
 */
#include "lobby/NetworkTime.h"

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <variant>

#include "app/ConfigReply.h"
#include "app/GameApplication.h"
#include "data/DataCenterEx.h"
#include "engine/services/HttpClient.h"
#include "engine/services/Log.h"
#include "persist/JsonObjectMembers.h"

namespace NetworkTime {

namespace {

// Nesting limit for the JSON reader; the time itself is a top-level member.
constexpr int kMaxReplyDepth = 8;

// The member's value when it is an integer a 32-bit time can hold.
bool readTime(const JsonObjectMembers::Value& value, int32_t& out) {
    // Only the lower bound is tested here, which relies on the reader using int64_t for negative
    // numbers and uint64_t for the others.
    if (const auto* negative = std::get_if<int64_t>(&value)) {
        if (*negative >= std::numeric_limits<int32_t>::min()) {
            out = static_cast<int32_t>(*negative);
            return true;
        }
        return false;
    }
    if (const auto* positive = std::get_if<uint64_t>(&value)) {
        // Checked before the cast so that it cannot wrap: 2147483647 is taken, 2147483648 is
        // refused.
        if (*positive <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
            out = static_cast<int32_t>(*positive);
            return true;
        }
    }
    // Also reached by values of other types, such as a string; `out` is then untouched.
    return false;
}

// Read when a request is made, so setTimeouts() affects later requests and not one already sent.
double g_connectTimeout = kConnectTimeoutSeconds;
double g_totalTimeout = kTotalTimeoutSeconds;

}  // namespace

void setTimeouts(double connectSeconds, double totalSeconds) {
    g_connectTimeout = connectSeconds;
    g_totalTimeout = totalSeconds;
}

void request(engine::Ref* target, std::function<void(const engine::HttpResponse&)> done) {
    engine::HttpRequest request;
    request.url = DataCenterEx::CHECK_TIME_URL;
    request.connectTimeoutSeconds = g_connectTimeout;
    request.totalTimeoutSeconds = g_totalTimeout;
    request.maxBodyBytes = kMaxConfigReplyBytes;
    engine::HttpClient::shared().send(std::move(request), target, std::move(done));
}

bool applyReply(const engine::HttpResponse& response) {
    if (response.status != 200) {
        engine::log("network time: no reply (status %d%s%s)", response.status,
                    response.error.empty() ? "" : ", ", response.error.c_str());
        return false;
    }
    std::string problem;
    const auto members = JsonObjectMembers::read(response.body, kMaxReplyDepth, &problem);
    if (!members) {
        engine::log("network time: the reply is not a JSON object (%s)", problem.c_str());
        return false;
    }
    for (const JsonObjectMembers::Member& member : *members) {
        // The first "currentTime" decides: if it is unusable the reply is refused, even when a
        // later duplicate would be good.
        if (member.name != "currentTime") {
            continue;
        }
        int32_t seconds = 0;
        if (!readTime(member.value, seconds)) {
            engine::log("network time: \"currentTime\" is not a usable time");
            return false;
        }
        DataCenterEx::setNetworkTime(seconds);
        // Cleared only after the time is stored; a refused reply leaves the flag as it was.
        GameApplication::needRefreshTime = false;
        engine::log("network time: %d", seconds);
        return true;
    }
    engine::log("network time: the reply has no \"currentTime\"");
    return false;
}

}  // namespace NetworkTime
