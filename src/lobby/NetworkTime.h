#pragma once

#include <functional>

namespace engine {
class Ref;
struct HttpResponse;
}  // namespace engine

// The server clock fetched again after a trip to the background: the configuration file is asked for
// once more and only its "currentTime" is used.
namespace NetworkTime {

inline constexpr double kConnectTimeoutSeconds = 10;
// A server that accepts and then never answers must not leave a countdown on "loading..." for good.
inline constexpr double kTotalTimeoutSeconds = 30;

// Tests shorten the time-outs (the defaults are the two above); the lobby and the round both ask
// through request().
void setTimeouts(double connectSeconds, double totalSeconds);

// One GET of DataCenterEx::CHECK_TIME_URL; `done` runs on the game thread with the reply (status -1 for
// no connection or a time-out) unless `target` is gone by then.
void request(engine::Ref* target, std::function<void(const engine::HttpResponse&)> done);

// For a 200 reply whose body is a JSON object with an integer "currentTime" (the first member of that
// name): stores it as the network time, the device clock now as the open time, clears
// GameApplication::needRefreshTime and returns true. Any other reply changes nothing and returns false.
bool applyReply(const engine::HttpResponse& response);

}  // namespace NetworkTime
