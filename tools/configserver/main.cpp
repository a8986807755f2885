// bingo-config-server: serves the game's start-up configuration on loopback until interrupted.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include <unistd.h>

#include "ConfigServer.h"
#include "HttplibListener.h"

namespace {

// Atomic, not just volatile: the signal may be handled on one of the server's threads while the main
// thread polls it.
std::atomic<bool> g_interrupted{false};
// A flag with a hidden lock could deadlock if the signal interrupted the very thread that holds
// it.
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

void onSignal(int) {
    g_interrupted.store(true);
}

void printUsage(const char* program) {
    std::printf(
        "usage: %s [--port N] [--config FILE] [--<key> N ...] [--status N] [--delay SECONDS]\n"
        "          [--body TEXT] [--web DIR] [--listen ADDRESS] [--control 1] [--exit-with-parent 1]\n"
        "  Serves GET /bingo/android.conf on 127.0.0.1 (port 0 or none: a free port).\n"
        "  --body TEXT: reply with TEXT instead of the configuration (tests of a garbled reply).\n"
        "  --web DIR: also serve the files under DIR (the browser build's page, program and pack),\n"
        "             with the cross-origin isolation headers the page needs; nothing outside DIR.\n"
        "  --listen ADDRESS: listen there instead of 127.0.0.1.\n"
        "  --control 1: POST /bingo-control/hold-failing|release|refuse|normal from this machine sets\n"
        "               the replies (the browser's screenshot tour).\n"
        "  --exit-with-parent 1: stop once the process that started it has gone (test drivers).\n"
        "  The reply holds the live \"currentTime\" and these keys (a flag overrides the file):\n",
        program);
    // Taken from the same list that knownFlag() checks, so the help and the accepted flags cannot
    // drift apart.
    for (const auto& key : configserver::configKeys()) {
        std::printf("    --%s N\n", key.c_str());
    }
}

// The flags that take a value: the server's own and one per configuration key.
bool knownFlag(const std::string& flag) {
    for (const char* own : {"--body", "--config", "--control", "--delay", "--exit-with-parent", "--listen",
                            "--port", "--status", "--web"}) {
        if (flag == own) {
            return true;
        }
    }
    // Must come before the compare below, which throws std::out_of_range when the flag is shorter
    // than two characters.
    if (flag.rfind("--", 0) != 0) {
        return false;
    }
    for (const auto& name : configserver::configKeys()) {
        if (flag.compare(2, std::string::npos, name) == 0) {
            return true;
        }
    }
    return false;
}

bool parseNumber(const char* text, long long& value) {
    char* end = nullptr;
    // The whole text must be a number: "12" passes, "12x" stops at the 'x', and an empty text
    // leaves end at the start.
    value = std::strtoll(text, &end, 10);
    return end != text && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
    configserver::ConfigValues values = configserver::ConfigValues::defaults();
    // Starts empty, unlike values, and collects only the keys given as flags. It is merged after
    // the loop, so a flag beats the file even when --config comes later on the command line.
    configserver::ConfigValues overrides;
    int port = 0;
    int status = 200;
    double delay = 0;
    bool exitWithParent = false;
    bool remoteControl = false;
    std::string webFolder;
    std::string listenAddress;
    std::optional<std::string> body;
    // Remembered at the start, because a process whose parent dies is handed to another one and
    // getppid() then changes.
    const pid_t parent = getppid();

    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--help" || flag == "-h") {
            printUsage(argv[0]);
            return 0;
        }
        // Checked before the value is looked for, so a mistyped last flag is reported as unknown
        // and not as lacking its value. Errors in the arguments exit with 2, a failed start with
        // 1.
        if (!knownFlag(flag)) {
            std::fprintf(stderr, "%s %s (see --help)\n",
                         flag.rfind("--", 0) == 0 ? "unknown flag" : "unexpected argument", flag.c_str());
            return 2;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "missing value after %s\n", flag.c_str());
            return 2;
        }
        // Steps over the value, so it is never read as a flag, even if it starts with "--".
        const char* value = argv[++i];
        long long number = 0;
        if (flag == "--config") {
            std::string error;
            // Read at once over the values so far: with several --config flags, a later file wins
            // for the keys it sets.
            if (!configserver::loadConfigFile(value, values, error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return 2;
            }
            continue;
        }
        if (flag == "--web") {
            webFolder = value;
            continue;
        }
        if (flag == "--listen") {
            listenAddress = value;
            continue;
        }
        if (flag == "--body") {
            body = value;
            continue;
        }
        if (flag == "--delay") {
            delay = std::atof(value);
            continue;
        }
        // The flags with free text or a fraction have been dealt with above; the rest need an
        // integer.
        if (!parseNumber(value, number)) {
            std::fprintf(stderr, "%s needs an integer, got '%s'\n", flag.c_str(), value);
            return 2;
        }
        if (flag == "--control") {
            // 0 leaves the feature off and any other integer turns it on.
            remoteControl = number != 0;
        } else if (flag == "--exit-with-parent") {
            exitWithParent = number != 0;
        } else if (flag == "--port") {
            port = static_cast<int>(number);
        } else if (flag == "--status") {
            status = static_cast<int>(number);
        } else {
            // knownFlag() has already matched the text after "--" with a configuration key, so no
            // other name can get in here.
            overrides.set(flag.substr(2), number);
        }
    }
    for (const auto& [key, number] : overrides.members) {
        values.set(key, number);
    }

    // The server gets the merged values. The address, remote control and web folder must be set
    // before start(), so all the settings are made first.
    configserver::ConfigServer server(configserver::makeHttplibListener, values);
    server.setStatus(status);
    server.setDelay(delay);
    server.setRawBody(body);
    if (!listenAddress.empty())
        server.setListenAddress(listenAddress);
    if (remoteControl)
        server.enableRemoteControl();
    // A missing folder ends the program before any port is bound.
    if (!webFolder.empty() && !server.setWebFolder(webFolder)) {
        std::fprintf(stderr, "no folder %s to serve\n", webFolder.c_str());
        return 2;
    }
    if (!server.start(port)) {
        std::fprintf(stderr, "cannot bind %s:%d\n",
                     listenAddress.empty() ? "127.0.0.1" : listenAddress.c_str(), port);
        return 1;
    }
    // Asks the server for its address instead of using the port variable, which is still 0 when a
    // free port was picked.
    std::printf("serving %s/bingo/android.conf\n", server.hostUrl().c_str());
    if (!webFolder.empty())
        std::printf("serving the page at %s/\n", server.hostUrl().c_str());
    // Output to a pipe is buffered in full, so without this a driver waiting for the address would
    // not see it while the server runs.
    std::fflush(stdout);

    // The handler only sets the flag; the shutdown itself runs on the main thread once the loop
    // below ends.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // A driver that dies without stopping us (a sanitizer abort, a kill) must not leave us holding its
    // output pipes open: whoever waits on them would wait for ever.
    while (!g_interrupted.load() && !(exitWithParent && getppid() != parent)) {
        // Waits 200 ms between checks, so a signal handled on another thread or the loss of the
        // parent is noticed within about that time.
        usleep(200 * 1000);
    }
    // Returns only after the serving thread has ended, so the server is not destroyed while still
    // in use.
    server.stop();
    return 0;
}
