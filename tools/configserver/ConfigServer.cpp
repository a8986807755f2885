/*
 * Serves a small JSON configuration over HTTP and can be told to answer slowly, wrongly or not at
 * all, so a client can be tried against each case. start() obtains a listener, registers the
 * routes, binds and runs the accept loop on its own thread; stop() wakes waiting handlers and
 * joins it. The setters and the request handler meet in one State, guarded by its mutex, with a
 * condition variable for delayed and held replies. Web folder, listen address and remote control
 * are taken up by start(), so they have to be set before it.
 */
#include "ConfigServer.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include "WebReplies.h"
#include "engine/services/Clock.h"
#include "engine/services/Log.h"

namespace configserver {

namespace {

constexpr const char* kConfigPath = "/bingo/android.conf";
constexpr const char* kLoopback = "127.0.0.1";

// Strips '\r' as well, because getline leaves it at the end of lines from files with Windows line
// ends. Blank text gives an empty string.
std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Accepts the text only if all of it is a number that fits 64 bits: "5x" fails because ptr stops
// before the end, and a number out of range because ec is set.
bool parseInteger(const std::string& text, int64_t& value) {
    if (text.empty()) {
        return false;
    }
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    // from_chars understands a leading minus but not a plus, so the plus is skipped by hand.
    if (*begin == '+') {
        ++begin;
    }
    auto [ptr, ec] = std::from_chars(begin, end, value);
    return ec == std::errc() && ptr == end;
}

}  // namespace

// The only keys a configuration file may use; loadConfigFile refuses others. set() does not check
// against this list.
const std::vector<std::string>& configKeys() {
    static const std::vector<std::string> keys = {
        "need_rate", "show_tapjoy_version", "tapjoy_probability", "show_promo_offer_id",
        "show_ads",  "block_percent",       "tapjoy_min_level"};
    return keys;
}

// The order here is also the order of the members in the JSON reply.
ConfigValues ConfigValues::defaults() {
    ConfigValues values;
    values.members = {
        {"need_rate", 1}, {"show_tapjoy_version", 1}, {"tapjoy_probability", 50}, {"show_promo_offer_id", 0},
        {"show_ads", 1},  {"block_percent", 30},      {"tapjoy_min_level", 5}};
    return values;
}

// Replaces the value in place, so a key keeps its position in the reply and does not occur twice;
// a new key goes to the end.
void ConfigValues::set(const std::string& key, int64_t value) {
    for (auto& member : members) {
        if (member.first == key) {
            member.second = value;
            return;
        }
    }
    members.emplace_back(key, value);
}

void ConfigValues::remove(const std::string& key) {
    std::erase_if(members, [&](const auto& member) { return member.first == key; });
}

// Gives nullopt for an absent key, which keeps it apart from a key whose value is 0.
std::optional<int64_t> ConfigValues::get(const std::string& key) const {
    for (const auto& member : members) {
        if (member.first == key) {
            return member.second;
        }
    }
    return std::nullopt;
}

// Sets the file's values on top of those already there, so keys it does not mention keep theirs.
// On a bad line it stops with false, and the lines before it have been applied by then; if a key
// is repeated, the last one wins.
bool loadConfigFile(const std::string& path, ConfigValues& values, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    std::string line;
    int lineNumber = 0;
    const auto& keys = configKeys();
    while (std::getline(in, line)) {
        ++lineNumber;
        // Cuts the comment off before trimming: "show_ads = 0 # off" becomes "show_ads = 0".
        // Without a '#', find returns npos and substr keeps the whole line.
        line = trim(line.substr(0, line.find('#')));
        if (line.empty()) {
            continue;
        }
        const auto equals = line.find('=');
        const std::string key = trim(line.substr(0, equals));
        int64_t value = 0;
        // The test for a missing '=' must stay first: it keeps equals + 1 from being computed on
        // npos, which would wrap round to 0.
        if (equals == std::string::npos || std::find(keys.begin(), keys.end(), key) == keys.end() ||
            !parseInteger(trim(line.substr(equals + 1)), value)) {
            error = path + ":" + std::to_string(lineNumber) +
                    ": expected '<key> = <integer>' with one of the known keys";
            return false;
        }
        values.set(key, value);
    }
    return true;
}

// What the listener's handlers and the caller's threads share. The handlers hold a reference to
// it, so it must stay alive until stop() has joined the thread.
struct ConfigServer::State {
    mutable std::mutex mutex;
    // Signalled on release, reset and stop; handlers wait on it during a delay or a hold.
    std::condition_variable wake;
    ConfigValues values;
    int status = 200;
    double delaySeconds = 0;
    // When set, sent as the body in place of the JSON, for instance to try a malformed reply.
    std::optional<std::string> rawBody;
    int requests = 0;
    bool held = false;
    int parked = 0;        // requests waiting in the handler while replies are held
    bool cutting = false;  // replies are cut off after their first line (the client sees no reply)
    bool stopping = false;

    // Kept rather than used once, because stop() destroys the listener and the next start() needs
    // a new one.
    ListenerFactory listeners;
    std::unique_ptr<HttpListener> server;
    std::thread thread;
    int port = 0;
    std::string address = kLoopback;
    std::optional<WebReplies> web;
    bool remoteControl = false;
};

namespace {

// Serves the web folder's files; anything it does not hold is 404.
void serveWebFile(WebReplies& web, const HttpRequest& request, HttpReply& reply) {
    // The reply depends on whether the client accepts gzip, which is why Vary is sent below.
    std::optional<WebReply> file = web.reply(request.path, acceptsGzip(request.header("Accept-Encoding")));
    if (!file) {
        reply.status = 404;
        reply.body = "not found\n";
        reply.contentType = "text/plain";
        return;
    }
    reply.status = 200;
    reply.headers = {{"Cache-Control", "no-cache"}, {"Vary", "Accept-Encoding"}};
    if (file->gzipped)
        reply.headers.emplace_back("Content-Encoding", "gzip");
    reply.contentType = file->contentType;
    // Never compressed by the listener: a body of text it would compress again itself (brotli at its
    // slowest setting: half a second for the script).
    if (!file->bytes->empty())
        reply.bytes = file->bytes;
}

}  // namespace

ConfigServer::ConfigServer(ListenerFactory listeners, ConfigValues values)
    : m_state(std::make_unique<State>()) {
    m_state->listeners = std::move(listeners);
    m_state->values = std::move(values);
}

// Joins the thread before m_state goes away, as the handlers still refer to it.
ConfigServer::~ConfigServer() {
    stop();
}

// Copies the values under the lock and writes the JSON outside it. It takes the mutex itself, so
// it must not be called with the mutex held.
std::string ConfigServer::replyBody(int64_t nowSeconds) const {
    ConfigValues values;
    {
        std::lock_guard lock(m_state->mutex);
        values = m_state->values;
    }
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    if (values.serveCurrentTime) {
        writer.Key("currentTime");
        writer.Int64(nowSeconds);
    }
    for (const auto& [key, value] : values.members) {
        writer.Key(key.c_str(), static_cast<rapidjson::SizeType>(key.size()));
        writer.Int64(value);
    }
    writer.EndObject();
    return buffer.GetString();
}

// Returns false if already running, without a listener, or if the port cannot be bound. The
// listener is stored in the state only after binding, so start() can be tried again after a
// failure.
bool ConfigServer::start(int port) {
    State& state = *m_state;
    if (state.server) {
        return false;
    }
    std::unique_ptr<HttpListener> server = state.listeners ? state.listeners() : nullptr;
    if (!server) {
        engine::log("configuration server: no listener to serve with");
        return false;
    }
    // One request per connection and a short read time-out, so that stop() never waits on an idle client.
    server->setKeepAliveMaxCount(1);
    server->setReadTimeout(2);
    // A port another server is listening on must fail to bind instead of silently sharing its requests.
    server->refuseSharedPorts();
    server->get(kConfigPath, [&state, this](const HttpRequest&, HttpReply& reply) {
        int status = 200;
        double delay = 0;
        std::optional<std::string> raw;
        bool cut = false;
        {
            std::unique_lock lock(state.mutex);
            // Counted on arrival, before any delay or hold, so cut-off requests are included.
            ++state.requests;
            // The faults are fixed at this point: a request that is waiting keeps the status it
            // arrived with, even if reset() sets 200 meanwhile. The configuration values, by
            // contrast, are read when the body is built, after the wait.
            cut = state.cutting;
            status = state.status;
            delay = state.delaySeconds;
            raw = state.rawBody;
            if (delay > 0) {
                // Only stop() ends a delay early; releasing or resetting wakes the handler, but
                // the predicate sends it back to sleep for the rest of the time.
                state.wake.wait_for(lock, std::chrono::duration<double>(delay),
                                    [&] { return state.stopping; });
            }
            // Follows the delay, so a request still being delayed does not count as held.
            ++state.parked;
            state.wake.wait(lock, [&] { return !state.held || state.stopping; });
            --state.parked;
        }
        reply.contentType = "application/json";
        // Comes after the waits, so a request to be cut off can be delayed or held first.
        if (cut) {
            reply.breakOff = true;
            return;
        }
        reply.status = status;
        reply.body = raw ? *raw : replyBody(engine::clock().seconds());
    });
    if (state.remoteControl) {
        // A test driving a page (the browser's screenshot tour) sets the replies as the desktop tour
        // sets its embedded server's. Only from this machine, and only by POST.
        server->post(R"(/bingo-control/([a-z-]+))", [this](const HttpRequest& request, HttpReply& reply) {
            if (request.remoteAddress != kLoopback && request.remoteAddress != "::1") {
                reply.status = 403;
                return;
            }
            // The pattern's group holds the command: a POST to /bingo-control/release calls
            // control("release").
            reply.status = control(request.matches[1]) ? 200 : 404;
            reply.body = reply.status == 200 ? "ok\n" : "unknown command\n";
            reply.contentType = "text/plain";
        });
    }
    if (state.web) {
        // The page's threads share memory, which browsers allow only to a cross-origin isolated page.
        server->setDefaultHeaders({{"Cross-Origin-Opener-Policy", "same-origin"},
                                   {"Cross-Origin-Embedder-Policy", "require-corp"},
                                   {"Cross-Origin-Resource-Policy", "same-origin"}});
        // The pointer stays valid while serving, because setWebFolder refuses to replace the
        // folder when a server exists.
        WebReplies* web = &*state.web;
        server->get(".*", [web](const HttpRequest& request, HttpReply& reply) {
            serveWebFile(*web, request, reply);
        });
    }

    int boundPort = port;
    // Port 0 asks for any free port; port() and hostUrl() then tell which one was bound.
    if (port == 0) {
        boundPort = server->bindToAnyPort(state.address);
        if (boundPort <= 0) {
            return false;
        }
    } else if (!server->bindToPort(state.address, port)) {
        return false;
    }
    {
        std::lock_guard lock(state.mutex);
        // Cleared before the accept loop starts: left over from an earlier stop(), it would make
        // handlers skip every delay and hold.
        state.stopping = false;
        state.port = boundPort;
    }
    state.server = std::move(server);
    HttpListener* running = state.server.get();
    state.thread = std::thread([running] { running->listenAfterBind(); });
    // stop() only takes effect once the accept loop runs, so do not return before it does.
    while (!running->isRunning()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Does nothing if not running. Handlers are woken first, since one parked in a hold would
// otherwise sleep on while the listener is being stopped.
void ConfigServer::stop() {
    State& state = *m_state;
    if (!state.server) {
        return;
    }
    {
        std::lock_guard lock(state.mutex);
        // Set under the mutex so that a handler cannot miss it between testing its predicate and
        // going to sleep.
        state.stopping = true;
    }
    state.wake.notify_all();
    state.server->stop();
    state.thread.join();
    state.server.reset();
    std::lock_guard lock(state.mutex);
    state.port = 0;
}

bool ConfigServer::running() const {
    return m_state->server != nullptr;
}

int ConfigServer::port() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->port;
}

std::string ConfigServer::hostUrl() const {
    std::lock_guard lock(m_state->mutex);
    return "http://" + m_state->address + ":" + std::to_string(m_state->port);
}

// Ignored once the server runs, because start() is what registers the control route.
void ConfigServer::enableRemoteControl() {
    std::lock_guard lock(m_state->mutex);
    if (!m_state->server)
        m_state->remoteControl = true;
}

// Turns a command into calls of the setters, which lock the mutex themselves; only "refuse" locks
// here. An unknown command changes nothing and gives false.
bool ConfigServer::control(const std::string& command) {
    if (command == "hold-failing") {
        // The status is set before the hold: the other way round, a request arriving in between
        // would be parked with the old status and answer with it on release.
        setStatus(503);
        holdReplies();
    } else if (command == "release") {
        releaseReplies();
    } else if (command == "refuse") {
        std::lock_guard lock(m_state->mutex);
        m_state->cutting = true;
    } else if (command == "normal") {
        reset();
    } else {
        return false;
    }
    return true;
}

// Refuses an invalid folder, and any folder while the server runs; the one set earlier then stays
// in place.
bool ConfigServer::setWebFolder(const std::string& folder) {
    WebFolder web(folder);
    if (!web.valid() || m_state->server)
        return false;
    m_state->web.emplace(std::move(web));
    return true;
}

void ConfigServer::setListenAddress(const std::string& address) {
    std::lock_guard lock(m_state->mutex);
    if (!m_state->server)
        m_state->address = address;
}

void ConfigServer::setValues(ConfigValues values) {
    std::lock_guard lock(m_state->mutex);
    m_state->values = std::move(values);
}

ConfigValues ConfigServer::values() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->values;
}

void ConfigServer::setStatus(int status) {
    std::lock_guard lock(m_state->mutex);
    m_state->status = status;
}

void ConfigServer::setDelay(double seconds) {
    std::lock_guard lock(m_state->mutex);
    m_state->delaySeconds = seconds;
}

void ConfigServer::setRawBody(std::optional<std::string> body) {
    std::lock_guard lock(m_state->mutex);
    m_state->rawBody = std::move(body);
}

// Affects replies that have not passed the wait yet; they stay parked until releaseReplies(),
// reset() or stop().
void ConfigServer::holdReplies() {
    std::lock_guard lock(m_state->mutex);
    m_state->held = true;
}

void ConfigServer::releaseReplies() {
    {
        std::lock_guard lock(m_state->mutex);
        m_state->held = false;
    }
    // Notifies everyone, as several handlers may be parked, and after unlocking, so they do not
    // wake only to wait for the mutex.
    m_state->wake.notify_all();
}

// Puts the reply behaviour back to normal and lets held requests go. The configuration values and
// the request count are left as they are.
void ConfigServer::reset() {
    {
        std::lock_guard lock(m_state->mutex);
        m_state->status = 200;
        m_state->delaySeconds = 0;
        m_state->rawBody.reset();
        m_state->held = false;
        m_state->cutting = false;
    }
    m_state->wake.notify_all();
}

// Lets a caller wait until a request has really arrived and is parked, before it releases the
// replies.
int ConfigServer::heldRequests() const {
    std::lock_guard lock(m_state->mutex);
    // Released (or stopping) replies are on their way already, even before their handler wakes.
    return m_state->held && !m_state->stopping ? m_state->parked : 0;
}

int ConfigServer::requestCount() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->requests;
}

}  // namespace configserver
