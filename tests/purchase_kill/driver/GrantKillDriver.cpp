// Starts the game on a data folder the way the phone's host does (data folder first, then the surface
// and frames on this thread), and reports the purchases and free credits read from standard input on a
// thread of its own, as the Java host's store callbacks do:
//
//   a <index>   C.a(index): a purchase      b <amount>   C.b(amount): free credits
//
// Writes "started <summary>" once the game has started (what the start booked included), then "begun"
// as every call starts and "ok" once it has returned. Ends when standard input closes. The test kills it at
// any moment.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/AppHost.h"
#include "app/HostCallBridge.h"
#include "data/DataCenterEx.h"
#include "engine/backend/headless/RecordingRenderer.h"
#include "engine/core/Director.h"
#include "engine/services/Log.h"

namespace {

void writeLine(const std::string& line) {
    const std::string text = line + "\n";
    // One write per line: the test reads whatever landed before the kill.
    if (::write(STDOUT_FILENO, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        std::_Exit(3);
    }
}

std::atomic<bool> g_inputClosed{false};

void reportCalls() {
    char kind = 0;
    long value = 0;
    while (std::scanf(" %c %ld", &kind, &value) == 2) {
        // The test times its kill from here: the call is under way.
        writeLine("begun");
        if (kind == 'a') {
            HostCallBridge::purchaseCompleted(static_cast<int>(value));
        } else if (kind == 'b') {
            HostCallBridge::freeCreditsGranted(static_cast<int>(value));
        } else {
            std::_Exit(2);
        }
        writeLine("ok");
    }
    g_inputClosed = true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: grant_kill_driver DATA_FOLDER\n");
        return 2;
    }
    engine::setLogSink([](const std::string&) {});
    static engine::RecordingRenderer renderer;
    engine::Director::getInstance()->setRenderer(&renderer);
    // Nothing listens there: the configuration check fails at once and shows its dialog.
    AppHost::setConfigServerHost("http://127.0.0.1:9");
    AppHost::setDataFolder(argv[1]);
    AppHost::surfaceCreated(960, 640);
    writeLine("started " + HostCallBridge::summaryText(*DataCenterEx::sharedCenter()));

    std::thread host(reportCalls);
    host.detach();
    while (!g_inputClosed) {
        AppHost::drawFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    AppHost::drawFrame();
    writeLine("finished " + HostCallBridge::summaryText(*DataCenterEx::sharedCenter()));
    std::fflush(stdout);
    std::_Exit(0);
}
