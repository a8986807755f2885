#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "HttpListener.h"

namespace configserver {

// The members the game reads from "/bingo/android.conf", besides the live "currentTime".
// Served in this order; a key missing from the list is left out of the reply.
struct ConfigValues {
    std::vector<std::pair<std::string, int64_t>> members;
    // When false, the reply carries no "currentTime" member (to test partial replies).
    bool serveCurrentTime = true;

    // The seven keys with the values a fresh desktop game starts with.
    static ConfigValues defaults();
    // Replaces the value of `key` (appending it when it is not there yet).
    void set(const std::string& key, int64_t value);
    void remove(const std::string& key);
    std::optional<int64_t> get(const std::string& key) const;
};

// Reads "key = value" lines ('#' starts a comment) over `values`. Returns false with a message in
// `error` on the first line that is not a known key with an integer value.
bool loadConfigFile(const std::string& path, ConfigValues& values, std::string& error);

// The seven key names, in the order the reply uses.
const std::vector<std::string>& configKeys();

// The configuration server: answers GET "/bingo/android.conf" with a JSON object whose
// "currentTime" is engine::clock() seconds at the moment of the request. Binds 127.0.0.1 unless told
// otherwise.
// The same class runs embedded in the desktop program and as the bingo-config-server tool.
// Every setter is thread-safe and takes effect with the next request.
class ConfigServer {
public:
    // Each start() serves through a new listener of `listeners`: the linked one
    // (HttplibListener.h), or the desktop program's module. Without one, start() fails.
    explicit ConfigServer(ListenerFactory listeners, ConfigValues values = ConfigValues::defaults());
    ~ConfigServer();
    ConfigServer(const ConfigServer&) = delete;
    ConfigServer& operator=(const ConfigServer&) = delete;

    // Before start(): every other GET is a file of `folder` (WebFolder), and every reply carries the
    // cross-origin isolation headers the page's threads need. False when the folder is not there.
    bool setWebFolder(const std::string& folder);
    // Before start(): POST /bingo-control/COMMAND from this machine runs control(COMMAND), so a test
    // in a browser can set the replies as a program sets an embedded server's.
    void enableRemoteControl();
    // "hold-failing" (replies held, then 503), "release" (held replies go), "refuse" (replies break
    // off before their body, which a client takes for no reply, as a server that is gone), "normal"
    // (reset()). False for any other command.
    bool control(const std::string& command);
    // Before start(): the address to listen on (127.0.0.1 unless told otherwise).
    void setListenAddress(const std::string& address);

    // Binds the listen address's `port` (0 picks a free port) and serves on a thread of its own.
    // Returns false when the port cannot be bound or no listener is to be had.
    bool start(int port = 0);
    // Stops serving and waits for the serving thread; a delayed reply in progress is cut short.
    void stop();
    bool running() const;
    // The bound port (0 before start).
    int port() const;
    // "http://127.0.0.1:<port>", the host part of the game's configuration address.
    std::string hostUrl() const;

    void setValues(ConfigValues values);
    ConfigValues values() const;

    // Test behaviours: reply with this status instead of 200; wait this long (real seconds) before
    // replying; send this body verbatim instead of the generated object. reset() undoes all of them
    // and releases held replies.
    void setStatus(int status);
    void setDelay(double seconds);
    void setRawBody(std::optional<std::string> body);
    // Replies wait while held (requests are still counted), until releaseReplies() or stop().
    void holdReplies();
    void releaseReplies();
    void reset();
    // Requests that have reached the server and wait only because replies are held (0 once released):
    // a client waiting for its replies before its clock moves on leaves these out.
    int heldRequests() const;

    // How many configuration requests have been answered (or started being answered).
    int requestCount() const;

    // The body a request at `nowSeconds` receives with the current values.
    std::string replyBody(int64_t nowSeconds) const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace configserver
