#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ScreenshotTour.h"

namespace engine {
class Scene;
}

// The desktop's screenshot tour, in the page: the same route (ScreenshotTour.h), stop by stop, on the
// virtual clock as fast as the page runs. The browser cannot wait inside a frame, so where the desktop
// tour loops until a state comes, this one goes on from the next animation frame. The configuration
// server is the page's own (bingo-config-server --control 1): its replies are set the way the desktop
// sets its embedded server's, by POST /bingo-control/COMMAND from the page. Each picture goes to the
// page's script (Module.bingoTourPicture), which keeps it as a PNG for whoever drives the page.
class WebTour {
public:
    struct Host {
        // One frame on the virtual clock (drawn or not); true when it was drawn.
        std::function<bool(bool draw)> frame;
        // Virtual seconds since the start.
        std::function<double()> elapsed;
        // The frame as last drawn, RGBA rows top first.
        std::function<bool(int& w, int& h, std::vector<uint8_t>& rgba)> readFrame;
        std::function<void()> enterBackground;
        std::function<void()> enterForeground;
    };

    explicit WebTour(Host host);

    // Works on the tour until `untilMillis` (emscripten_get_now()); false once it is over. With the
    // page's Module.bingoBenchStop naming a stop, the tour stays there after its picture, drawing one
    // frame per call and, for each frame drawn, noting how long it took and when it ended
    // (Module.bingoBenchFrame), for the web benchmark.
    bool step(double untilMillis);
    // Whether the frames may run now: replies the server holds on purpose are left out, every other
    // reply and decoded texture on its way is waited for (as the desktop's tour does).
    bool backgroundWorkPending() const;
    int exitStatus() const { return m_status; }

private:
    // Hold: the benchmark's stop was pictured; frames run on in real time, one per animation frame.
    enum class Phase { Prepare, AwaitServer, Act, Wait, Settle, Capture, Hold, Done };

    void next();
    void skip(const char* why);
    void act(const TourStop& stop);
    bool reached(const TourStop& stop) const;
    void capture(const TourStop& stop);
    void finish();
    void runFrame();

    Host m_host;
    const std::vector<TourStop>& m_route;
    size_t m_index = 0;
    Phase m_phase = Phase::Prepare;
    bool m_serverHolding = true;  // the page asked for held, failing replies before the game started
    engine::Scene* m_sceneBefore = nullptr;
    double m_waitUntilMillis = 0;
    double m_settleUntil = 0;
    std::vector<uint8_t> m_previous;
    std::vector<std::string> m_missed;
    int m_written = 0;
    int m_status = 0;
};
