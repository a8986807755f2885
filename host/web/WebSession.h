#pragma once

#include <memory>

#include "Autoplay.h"
#include "DesktopOptions.h"
#include "PageAudio.h"
#include "SessionLog.h"
#include "WebTour.h"
#include "app/GameApplication.h"
#include "engine/backend/gles2/Gles2Renderer.h"
#include "engine/services/Clock.h"
#include "engine/ui/TrueTypeFontRasterizer.h"

// The game in the page: the desktop program's options (from the page's URL), one frame per animation
// frame of the browser (or, on the virtual clock, as many as fit in one), drawn with WebGL through the
// ES 2.0 renderer.
class WebSession {
public:
    explicit WebSession(DesktopOptions options);
    ~WebSession();

    bool setUp();
    // The browser's animation frame.
    void animationFrame();
    // The page is hidden (another tab, the phone's home screen, closing) or shown again.
    void pageHidden();
    void pageShown();

    void touch(int phase, int id, float cssX, float cssY);
    // Effects the page's sound has started (nullptr-safe: 0 without sound).
    int effectsStarted() const { return m_audio ? m_audio->effectsStarted() : 0; }
    void backKey();

private:
    // One frame; true when it was drawn (the director ran it, with the renderer, and it drew something).
    bool frame(bool draw);
    void updateFrameSize();
    bool backgroundWorkPending() const;
    void stop(int status);

    DesktopOptions m_o;
    SessionLog m_log;
    engine::ManualClock m_virtualClock;
    bool m_virtual = false;  // the ?speed= clock: 1/60 s per frame
    double m_speed = 1;
    double m_elapsed = 0;
    double m_realStart = 0;
    bool m_stopped = false;
    bool m_hidden = false;
    bool m_drewFrame = false;
    std::unique_ptr<engine::TrueTypeFontRasterizer> m_fonts;
    std::unique_ptr<engine::Gles2Renderer> m_renderer;
    PageAudio* m_audio = nullptr;  // owned by the audio engine
    std::unique_ptr<GameApplication> m_app;
    std::unique_ptr<Autoplay> m_autoplay;
    std::unique_ptr<WebTour> m_tour;
    int m_pixelWidth = 0;
    int m_pixelHeight = 0;
};
