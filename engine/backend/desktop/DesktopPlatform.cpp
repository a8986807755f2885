#include "engine/backend/desktop/DesktopPlatform.h"

#include <SDL_image.h>

#include <cmath>

#include "engine/backend/desktop/SdlDiagnostics.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/services/Log.h"

namespace engine {

bool DesktopPlatform::isRealDisplayDriver(const char* driver) {
    if (!driver)
        return false;
    const std::string name = driver;
    if (name != "offscreen" && name != "dummy")
        return true;
    // Asked for by name (SDL_VIDEODRIVER): whoever set it knows there is nothing to see.
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return asked && name == asked;
}

std::unique_ptr<DesktopPlatform> DesktopPlatform::createWindow(const std::string& title, int width,
                                                               int height, std::string* error) {
    routeSdlLogToEngineLog();
    bool started = false;
    {
        // Probing for a display makes the display libraries complain on stderr (Wayland without
        // XDG_RUNTIME_DIR, ...).
        StderrToEngineLog quiet("display library: ");
        started = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    }
    if (!started) {
        if (error)
            *error = std::string("cannot open a display: ") + SDL_GetError();
        return nullptr;
    }
    if (!isRealDisplayDriver(SDL_GetCurrentVideoDriver())) {
        // With no X11 or Wayland display SDL falls back to its offscreen driver: the "window" would
        // exist, but nobody could see it.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        if (error)
            *error = kNoDisplayFound;
        return nullptr;
    }
    std::unique_ptr<DesktopPlatform> p(new DesktopPlatform);
    p->m_ownsVideo = true;
    p->m_title = title;
    p->m_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                   height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!p->m_window) {
        if (error)
            *error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    p->m_sdlRenderer =
        SDL_CreateRenderer(p->m_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!p->m_sdlRenderer) {
        // No GPU (a virtual display, a remote session): the software renderer still works.
        p->m_sdlRenderer = SDL_CreateRenderer(p->m_window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!p->m_sdlRenderer) {
        if (error)
            *error = std::string("cannot create a renderer: ") + SDL_GetError();
        return nullptr;
    }
    p->m_renderer = std::make_unique<SdlRenderer>(p->m_sdlRenderer);
    p->m_renderer->setSmoothScaling(true);
    return p;
}

std::unique_ptr<DesktopPlatform> DesktopPlatform::createOffscreen(int width, int height, std::string* error) {
    std::unique_ptr<DesktopPlatform> p(new DesktopPlatform);
    p->m_surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!p->m_surface) {
        if (error)
            *error = std::string("cannot create a surface: ") + SDL_GetError();
        return nullptr;
    }
    p->m_sdlRenderer = SDL_CreateSoftwareRenderer(p->m_surface);
    if (!p->m_sdlRenderer) {
        if (error)
            *error = std::string("cannot create the software renderer: ") + SDL_GetError();
        return nullptr;
    }
    p->m_renderer = std::make_unique<SdlRenderer>(p->m_sdlRenderer);
    p->m_renderer->setPresentOnEndFrame(false);
    return p;
}

DesktopPlatform::~DesktopPlatform() {
    if (Director::getInstance()->renderer() == m_renderer.get())
        Director::getInstance()->setRenderer(nullptr);
    m_renderer.reset();
    if (m_sdlRenderer)
        SDL_DestroyRenderer(m_sdlRenderer);
    if (m_window)
        SDL_DestroyWindow(m_window);
    if (m_surface)
        SDL_FreeSurface(m_surface);
    if (m_ownsVideo)
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

int DesktopPlatform::pixelWidth() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(m_sdlRenderer, &w, &h);
    return w;
}

int DesktopPlatform::pixelHeight() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(m_sdlRenderer, &w, &h);
    return h;
}

void DesktopPlatform::updateFrameSize() {
    Director::getInstance()->setFrameSize(
        Size{static_cast<float>(pixelWidth()), static_cast<float>(pixelHeight())});
}

void DesktopPlatform::attachToDirector() {
    Director::getInstance()->setRenderer(m_renderer.get());
    updateFrameSize();
}

void DesktopPlatform::toggleBackground(Application* app) {
    if (!app)
        return;
    if (!m_inBackground) {
        m_inBackground = true;
        log("desktop: simulated going to the background (F9 again to come back)");
        app->enterBackground();
    } else {
        m_inBackground = false;
        log("desktop: simulated coming back to the foreground");
        app->enterForeground();
    }
    if (m_window)
        SDL_SetWindowTitle(m_window, m_inBackground ? (m_title + " (in the background: F9 to return)").c_str()
                                                    : m_title.c_str());
}

bool DesktopPlatform::pumpEvents(Application* app) {
    Director* director = Director::getInstance();
    SDL_Event e;
    bool open = true;
    // Window points to renderer pixels (they differ on high-density screens).
    auto toPixels = [&](int x, int y) {
        int ww = 1, wh = 1;
        if (m_window)
            SDL_GetWindowSize(m_window, &ww, &wh);
        float sx = ww > 0 ? static_cast<float>(pixelWidth()) / static_cast<float>(ww) : 1.f;
        float sy = wh > 0 ? static_cast<float>(pixelHeight()) / static_cast<float>(wh) : 1.f;
        return Vec2{static_cast<float>(x) * sx, static_cast<float>(y) * sy};
    };
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                director->end();
                open = false;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    e.window.event == SDL_WINDOWEVENT_RESIZED) {
                    updateFrameSize();
                } else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && !m_inBackground) {
                    toggleBackground(app);
                } else if (e.window.event == SDL_WINDOWEVENT_RESTORED && m_inBackground) {
                    toggleBackground(app);
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT && !m_inBackground) {
                    m_mouseDown = true;
                    director->handleTouches(TouchPhase::Began,
                                            {TouchPoint{0, toPixels(e.button.x, e.button.y)}});
                    if (m_clickObserver)
                        m_clickObserver(e.button.x, e.button.y);
                }
                break;
            case SDL_MOUSEMOTION:
                if (m_mouseDown) {
                    director->handleTouches(TouchPhase::Moved,
                                            {TouchPoint{0, toPixels(e.motion.x, e.motion.y)}});
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && m_mouseDown) {
                    m_mouseDown = false;
                    director->handleTouches(TouchPhase::Ended,
                                            {TouchPoint{0, toPixels(e.button.x, e.button.y)}});
                }
                break;
            case SDL_KEYDOWN:
                if (e.key.repeat)
                    break;
                if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) {
                    if (!m_inBackground)
                        director->handleBackKey();
                } else if (e.key.keysym.sym == SDLK_F9) {
                    toggleBackground(app);
                } else if (e.key.keysym.sym == SDLK_MENU || e.key.keysym.sym == SDLK_F10) {
                    director->handleMenuKey();
                }
                break;
            default:
                break;
        }
    }
    return open;
}

bool writePng(const std::string& file, int width, int height, const std::vector<uint8_t>& rgba,
              std::string* error) {
    if (width <= 0 || height <= 0 ||
        rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        if (error)
            *error = "no pixels";
        return false;
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), width, height, 32,
                                                        width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        if (error)
            *error = SDL_GetError();
        return false;
    }
    bool ok = IMG_SavePNG(s, file.c_str()) == 0;
    if (!ok && error)
        *error = IMG_GetError();
    SDL_FreeSurface(s);
    return ok;
}

bool DesktopPlatform::writeScreenshot(const std::string& file, std::string* error) const {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    if (!m_renderer->readPixels(w, h, rgba)) {
        if (error)
            *error = std::string("cannot read the frame: ") + SDL_GetError();
        return false;
    }
    // The frame is opaque; read-back alpha of a window may be undefined.
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    return writePng(file, w, h, rgba, error);
}

}  // namespace engine
