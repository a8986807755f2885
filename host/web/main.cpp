// bingo in the browser: the page's script (bingo.js) turns the URL's query into the desktop program's
// options, mounts the save folder and the pack, and starts this.

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <string>
#include <vector>

#include "DesktopOptions.h"
#include "ScreenshotTour.h"
#include "WebSession.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"

namespace {

// The page has one game for as long as it is open.
WebSession* g_session = nullptr;

void animationFrame() {
    g_session->animationFrame();
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void*) {
    static bool down = false;
    if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE)
        return EM_FALSE;
    int phase = -1;
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        down = true;
        phase = 0;
    } else if (type == EMSCRIPTEN_EVENT_MOUSEMOVE && down) {
        phase = 1;
    } else if (type == EMSCRIPTEN_EVENT_MOUSEUP && down) {
        down = false;
        phase = 2;
    }
    if (phase < 0)
        return EM_FALSE;
    g_session->touch(phase, 0, static_cast<float>(e->targetX), static_cast<float>(e->targetY));
    return EM_TRUE;
}

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void*) {
    const int phase = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? 0
                      : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? 1
                      : type == EMSCRIPTEN_EVENT_TOUCHEND  ? 2
                                                           : 3;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (t.isChanged)
            g_session->touch(phase, static_cast<int>(t.identifier) + 1, static_cast<float>(t.targetX),
                             static_cast<float>(t.targetY));
    }
    // Handled: the browser makes no mouse events of these touches.
    return EM_TRUE;
}

EM_BOOL onKey(int, const EmscriptenKeyboardEvent* e, void*) {
    if (e->repeat || std::string(e->key) != "Escape")
        return EM_FALSE;
    g_session->backKey();
    return EM_TRUE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (e->hidden)
        g_session->pageHidden();
    else
        g_session->pageShown();
    return EM_FALSE;
}

}  // namespace

// The page is going away (pagehide): what the game holds is flushed and written to IndexedDB.
extern "C" EMSCRIPTEN_KEEPALIVE void bingo_page_hidden() {
    if (g_session)
        g_session->pageHidden();
}

// Whether the connection-error dialog shows (the page's tests look for it).
extern "C" EMSCRIPTEN_KEEPALIVE int bingo_connection_error_shown() {
    return connectionErrorShown(engine::Director::getInstance()->runningScene()) ? 1 : 0;
}

// Effects the page's sound has started (the page's tests check that a tap is heard).
extern "C" EMSCRIPTEN_KEEPALIVE int bingo_effects_started() {
    return g_session ? g_session->effectsStarted() : 0;
}

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    DesktopOptionsResult parsed = parseDesktopOptions(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "bingo: %s\n", parsed.error.c_str());
        EM_ASM(
            {
                if (Module.bingoFailed)
                    Module.bingoFailed(UTF8ToString($0));
            },
            parsed.error.c_str());
        return 2;
    }
    g_session = new WebSession(parsed.options);
    if (!g_session->setUp()) {
        EM_ASM({
            if (Module.bingoFailed)
                Module.bingoFailed("The game could not start (the console says why).");
        });
        return 1;
    }
    emscripten_set_mousedown_callback("#canvas", nullptr, EM_TRUE, onMouse);
    emscripten_set_mousemove_callback("#canvas", nullptr, EM_TRUE, onMouse);
    emscripten_set_mouseup_callback("#canvas", nullptr, EM_TRUE, onMouse);
    emscripten_set_touchstart_callback("#canvas", nullptr, EM_TRUE, onTouch);
    emscripten_set_touchmove_callback("#canvas", nullptr, EM_TRUE, onTouch);
    emscripten_set_touchend_callback("#canvas", nullptr, EM_TRUE, onTouch);
    emscripten_set_touchcancel_callback("#canvas", nullptr, EM_TRUE, onTouch);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, onKey);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, onVisibility);
    EM_ASM({
        if (Module.bingoStarted)
            Module.bingoStarted();
    });
    // Frames on the browser's animation frames; main returns and the page keeps the game.
    emscripten_set_main_loop(animationFrame, 0, false);
    return 0;
}
