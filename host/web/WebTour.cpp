/*
 * Walks a route of screens as a state machine driven from the browser's animation frames, handing
 * the page a picture at the stops that ask for one. Each call of step() takes the current stop as
 * far as it can through server command, action, wait, settling and capture, and returns early when
 * a reply or texture is awaited, since that arrives only once the browser has control again. The
 * phase, the stop index and the last picture kept carry progress between calls. Missed stops and
 * the number of pictures decide the exit status.
 */
#include "WebTour.h"

#include <emscripten.h>

#include <cstdio>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/services/HttpClient.h"
#include "engine/services/TextureCache.h"

namespace {

const char* serverCommand(TourStop::Server server) {
    switch (server) {
        case TourStop::Server::ReleaseFailing:
            return "release";
        case TourStop::Server::Refuse:
            // The page's server also serves the page, so it stays: it breaks its replies off instead,
            // which the game meets as it meets a server gone (no reply).
            return "refuse";
        case TourStop::Server::ServeNormally:
            return "normal";
        // nullptr makes step() go straight to Act, with m_serverHolding left as it was.
        case TourStop::Server::Keep:
            break;
    }
    return nullptr;
}

// `format` is used as a printf format, so it needs exactly one %s, for the name.
void say(const char* format, const std::string& name) {
    std::printf(format, name.c_str());
    std::printf("\n");
    std::fflush(stdout);
}

}  // namespace

// m_route is a reference: the route's list must outlive the tour.
WebTour::WebTour(Host host) : m_host(std::move(host)), m_route(screenshotTourRoute()) {}

bool WebTour::backgroundWorkPending() const {
    if (engine::TextureCache::shared().pendingAsyncLoads() > 0)
        return true;
    // Held replies would keep this true for as long as the server holds them, and the tour would
    // stand still, so requests count only after a command was accepted.
    return !m_serverHolding && engine::HttpClient::shared().requestsInTransit() > 0;
}

void WebTour::runFrame() {
    m_host.frame(false);
}

void WebTour::next() {
    ++m_index;
    m_phase = m_index < m_route.size() ? Phase::Prepare : Phase::Done;
}

// Reads the stop at m_index, so it must run before next(), which it calls itself.
void WebTour::skip(const char* why) {
    const TourStop& stop = m_route[m_index];
    say(why, stop.name);
    if (!stop.pending)
        m_missed.push_back(stop.name);
    next();
}

void WebTour::act(const TourStop& stop) {
    engine::Director* director = engine::Director::getInstance();
    // Taken before the action, which may replace the scene; reached() only compares the pointer.
    m_sceneBefore = director->runningScene();
    TourActionHost actions;
    actions.frame = [this] { runFrame(); };
    actions.enterBackground = [this] { m_host.enterBackground(); };
    actions.enterForeground = [this] { m_host.enterForeground(); };
    // A step lets virtual time pass in one go, within this animation frame.
    actions.advance = [this](double seconds) {
        // Ends only because each frame moves the virtual clock: at 1/60 s a frame, 0.5 s takes
        // about 30 frames. Background work is not waited for here.
        const double until = m_host.elapsed() + seconds;
        while (m_host.elapsed() < until)
            runFrame();
    };
    performTourAction(stop, actions);
}

bool WebTour::reached(const TourStop& stop) const {
    engine::Director* director = engine::Director::getInstance();
    switch (stop.waitFor) {
        case TourStop::WaitFor::Nothing:
            return true;
        case TourStop::WaitFor::SceneChange:
            return director->runningScene() != m_sceneBefore;
        case TourStop::WaitFor::ConnectionError:
            return connectionErrorShown(director->runningScene());
    }
    return true;
}

void WebTour::capture(const TourStop& stop) {
    m_host.frame(true);
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!m_host.readFrame(w, h, rgba)) {
        say("tour: %s: cannot read the frame", stop.name);
        m_status = 1;
        m_phase = Phase::Done;
        return;
    }
    // Sets each pixel's alpha (bytes 3, 7, 11 and so on) to opaque, so alpha plays no part in the
    // comparison or the picture.
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    // Compared with the last picture kept; a skipped one does not replace it. The first has
    // nothing to be compared with.
    if (!m_previous.empty() && frameDifference(m_previous, rgba) < 0.002) {
        skip("tour: %s: the screen did not change, not there yet; skipped");
        return;
    }
    // The script gets a pointer into the program's memory, so it must copy the pixels during this
    // call.
    EM_ASM({ Module.bingoTourPicture(UTF8ToString($0), $1, $2, $3); }, stop.name.c_str(), rgba.data(), w, h);
    say("tour: %s", stop.name);
    m_previous = std::move(rgba);
    ++m_written;
    const bool hold =
        EM_ASM_INT({ return Module.bingoBenchStop == UTF8ToString($0) ? 1 : 0; }, stop.name.c_str());
    if (hold) {
        say("tour: holding at %s for the benchmark", stop.name);
        m_phase = Phase::Hold;
        return;
    }
    next();
}

void WebTour::finish() {
    std::printf("tour: %d pictures in the page\n", m_written);
    for (const std::string& name : m_missed)
        say("tour: FAILED: the stop %s was not reached", name);
    std::fflush(stdout);
    // A failed read has already set 1, which stays. Otherwise, 12 pictures and one missed stop
    // still give 1.
    if (m_status == 0)
        m_status = m_written > 0 && m_missed.empty() ? 0 : 1;
}

// The time is checked between phases only, so a long action can overrun it. A `break` goes on
// within the same call; `return true` gives control back to the browser.
bool WebTour::step(double untilMillis) {
    while (m_phase != Phase::Done && emscripten_get_now() < untilMillis) {
        const TourStop& stop = m_route[m_index];
        switch (m_phase) {
            case Phase::Prepare:
                if (stop.pending) {
                    say("tour: %s: its screen is still being built; not visited", stop.name);
                    next();
                    break;
                }
                if (const char* command = serverCommand(stop.server)) {
                    EM_ASM({ Module.bingoTourControl(UTF8ToString($0)); }, command);
                    m_phase = Phase::AwaitServer;
                } else {
                    m_phase = Phase::Act;
                }
                break;
            case Phase::AwaitServer: {
                const int state = EM_ASM_INT({ return Module.bingoTourControlState | 0; });
                if (state == 0)
                    return true;  // the reply comes in a later animation frame
                if (state < 0) {
                    skip("tour: %s: the page's server took no command (start it with --control 1); skipped");
                    break;
                }
                m_serverHolding = false;
                m_phase = Phase::Act;
                break;
            }
            case Phase::Act:
                if (backgroundWorkPending())
                    return true;
                act(stop);
                // Real time, because the virtual clock stands still while background work is
                // pending and would never reach a deadline.
                m_waitUntilMillis = emscripten_get_now() + kTourWaitSeconds * 1000.0;
                m_phase = Phase::Wait;
                break;
            case Phase::Wait:
                // The order matters: a screen that has come counts even past the deadline, and the
                // deadline is checked before pending work so that a stuck request cannot hold the
                // tour here.
                if (reached(stop)) {
                    // Settling is counted in virtual seconds, so it covers the same span of game
                    // time however fast the page runs.
                    m_settleUntil = m_host.elapsed() + stop.settle;
                    m_phase = Phase::Settle;
                } else if (emscripten_get_now() > m_waitUntilMillis) {
                    skip("tour: %s: the screen never came; skipped");
                } else if (backgroundWorkPending()) {
                    return true;
                } else {
                    runFrame();
                }
                break;
            case Phase::Settle:
                if (m_host.elapsed() >= m_settleUntil) {
                    if (stop.capture)
                        m_phase = Phase::Capture;
                    else
                        next();
                } else if (backgroundWorkPending()) {
                    return true;
                } else {
                    runFrame();
                }
                break;
            case Phase::Capture:
                capture(stop);
                break;
            case Phase::Hold: {
                const double start = emscripten_get_now();
                const bool drawn = m_host.frame(true);
                const double end = emscripten_get_now();
                if (drawn)
                    EM_ASM({ Module.bingoBenchFrame($0, $1); }, end - start, end);
                // No path leaves Hold, so the tour does not reach finish() after it.
                return true;
            }
            case Phase::Done:
                break;
        }
    }
    if (m_phase != Phase::Done)
        return true;
    finish();
    return false;
}
