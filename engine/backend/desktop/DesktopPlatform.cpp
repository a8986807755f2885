/*
 * Runs the engine on a desktop: it opens a window or an offscreen target, draws through SDL's
 * renderer or an OpenGL ES 2.0 one, and turns SDL events into touches, keys and background
 * switches. The two factories fill in a new object step by step and leave a half-built one to the
 * destructor. attachToDirector then hands the director the renderer and the size in pixels, and
 * pumpEvents keeps that size current while it forwards input. The GL members are set only for the
 * ES 2.0 kind, so later methods test them to choose their path.
 */
#include "engine/backend/desktop/DesktopPlatform.h"

#include <cmath>

#include "engine/backend/desktop/SdlDiagnostics.h"
#include "engine/backend/gles2/Gles2Functions.h"
#include "engine/backend/gles2/Gles2Renderer.h"
#include "engine/backend/gles2/offscreen/EglOffscreenContext.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/services/Log.h"

namespace engine {

// The ES 2.0 renderer, presenting the window at the end of each frame when asked to.
class DesktopPlatform::PresentingRenderer final : public Renderer {
public:
    // Borrows both: the renderer must outlive this adapter, and a null window (offscreen) turns
    // present() into a no-op.
    PresentingRenderer(Gles2Renderer& renderer, SDL_Window* window)
        : m_renderer(renderer), m_window(window) {}
    void beginFrame(const Viewport& viewport) override { m_renderer.beginFrame(viewport); }
    void submit(const DrawList& frame) override { m_renderer.submit(frame); }
    // The frame is finished before the swap, since a swap may leave the back buffer's contents
    // undefined; with m_present off the frame stays in the buffer to be read, and present() can
    // show it later.
    void endFrame() override {
        m_renderer.endFrame();
        if (m_present)
            present();
    }
    void present() {
        if (m_window)
            SDL_GL_SwapWindow(m_window);
    }
    bool m_present = true;

private:
    Gles2Renderer& m_renderer;
    SDL_Window* m_window;
};

namespace {

// An OpenGL ES 2.0 context for `window` (Mesa gives one under Xvfb too).
SDL_GLContext createEsContext(SDL_Window* window) {
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context && SDL_GL_MakeCurrent(window, context) == 0) {
        // Ties swaps to the display's refresh. The result is ignored because the context draws
        // just as well without it.
        SDL_GL_SetSwapInterval(1);
        return context;
    }
    // Reached with a context only when it could not be made current; it is deleted here because
    // the caller gets nullptr and could not free it.
    if (context)
        SDL_GL_DeleteContext(context);
    return nullptr;
}

}  // namespace

bool DesktopPlatform::isRealDisplayDriver(const char* driver) {
    if (!driver)
        return false;
    const std::string name = driver;
    if (name != "offscreen" && name != "dummy")
        return true;
    // Asked for by name (SDL_VIDEODRIVER): whoever set it knows there is nothing to see.
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    // The hint must equal the name exactly: with "offscreen" asked for, the offscreen driver
    // counts as real, but a list such as "x11,offscreen" does not make it so.
    return asked && name == asked;
}

std::unique_ptr<DesktopPlatform> DesktopPlatform::createWindow(const std::string& title, int width,
                                                               int height, std::string* error,
                                                               DesktopRendererKind kind) {
    routeSdlLogToEngineLog();
    // Declared outside the block so that the result outlives `quiet`, whose lifetime is kept to
    // the SDL_InitSubSystem call alone.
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
    // No platform object owns the subsystems yet, so this path must quit them itself; the later
    // failures leave that to the destructor.
    if (!isRealDisplayDriver(SDL_GetCurrentVideoDriver())) {
        // With no X11 or Wayland display SDL falls back to its offscreen driver: the "window" would
        // exist, but nobody could see it.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        if (error)
            *error = kNoDisplayFound;
        return nullptr;
    }
    // The constructor is private, which rules out std::make_unique. From here an early return
    // destroys `p`, and the destructor frees whatever was created so far, so each handle is stored
    // in `p` as soon as it exists.
    std::unique_ptr<DesktopPlatform> p(new DesktopPlatform);
    // Set right after the object exists, so that the destructor balances the SDL_InitSubSystem
    // call above on the failure paths too.
    p->m_ownsVideo = true;
    p->m_title = title;
    p->m_kind = kind;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (kind == DesktopRendererKind::Gles2) {
        // Before a window shows: without the library the renderer could never draw in it.
        if (!loadGles2Functions()) {
            if (error)
                *error = std::string("cannot load OpenGL ES 2.0 (") + kGles2LibraryFile + ")";
            return nullptr;
        }
        // SDL reads these attributes when it creates the window and the context, so they have to
        // be set before SDL_CreateWindow, and the window needs SDL_WINDOW_OPENGL to accept a
        // context.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        flags |= SDL_WINDOW_OPENGL;
    }
    p->m_window =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!p->m_window) {
        if (error)
            *error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    if (kind == DesktopRendererKind::Gles2) {
        p->m_glContext = createEsContext(p->m_window);
        if (!p->m_glContext) {
            if (error)
                *error = std::string("cannot create an OpenGL ES 2.0 context: ") + SDL_GetError();
            return nullptr;
        }
        // Created after the context, which createEsContext has left current on this thread.
        p->m_gles2 = std::make_unique<Gles2Renderer>();
        p->m_gles2->setSmoothScaling(true);
        p->m_presenting = std::make_unique<PresentingRenderer>(*p->m_gles2, p->m_window);
        return p;
    }
    p->m_sdlRenderer =
        SDL_CreateRenderer(p->m_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!p->m_sdlRenderer) {
        // No GPU (a virtual display, a remote session): the software renderer still works.
        p->m_sdlRenderer = SDL_CreateRenderer(p->m_window, -1, SDL_RENDERER_SOFTWARE);
    }
    // Tests the outcome of both attempts, so the reported error is that of the software renderer.
    if (!p->m_sdlRenderer) {
        if (error)
            *error = std::string("cannot create a renderer: ") + SDL_GetError();
        return nullptr;
    }
    p->m_renderer = std::make_unique<SdlRenderer>(p->m_sdlRenderer);
    p->m_renderer->setSmoothScaling(true);
    return p;
}

std::unique_ptr<DesktopPlatform> DesktopPlatform::createOffscreen(int width, int height, std::string* error,
                                                                  DesktopRendererKind kind) {
    // SDL's video subsystem is not started here, so m_ownsVideo stays false and the destructor
    // leaves it alone.
    std::unique_ptr<DesktopPlatform> p(new DesktopPlatform);
    p->m_kind = kind;
    if (kind == DesktopRendererKind::Gles2) {
        std::string why;
        p->m_offscreenGl = EglOffscreenContext::create(width, height, &why);
        if (!p->m_offscreenGl) {
            if (error)
                *error = "no offscreen OpenGL ES 2.0 context: " + why;
            return nullptr;
        }
        // Kept because there is no window to ask; pixelWidth and pixelHeight return these for an
        // offscreen context.
        p->m_offscreenWidth = width;
        p->m_offscreenHeight = height;
        p->m_gles2 = std::make_unique<Gles2Renderer>();
        p->m_presenting = std::make_unique<PresentingRenderer>(*p->m_gles2, nullptr);
        p->m_presenting->m_present = false;
        return p;
    }
    // RGBA32 means the bytes R, G, B, A in memory order on either endianness.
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
    // The renderer draws into m_surface, so the surface has to outlive it; the destructor frees
    // them in that order.
    p->m_renderer = std::make_unique<SdlRenderer>(p->m_sdlRenderer);
    p->m_renderer->setPresentOnEndFrame(false);
    return p;
}

// Tears down users before what they use. It is defined here because the header only
// forward-declares types that its unique_ptr members must see complete in order to delete them.
DesktopPlatform::~DesktopPlatform() {
    // The director holds a plain pointer, so it is cleared, but only if it is still ours: another
    // platform may have attached since. `mine` is null when creation failed early, and the
    // director is then left untouched.
    Renderer* mine = m_presenting ? static_cast<Renderer*>(m_presenting.get()) : m_renderer.get();
    if (mine && Director::getInstance()->renderer() == mine)
        Director::getInstance()->setRenderer(nullptr);
    // Another platform's context may be current by now, and GL deletes act on whichever one is, so
    // ours is made current first.
    if (m_gles2) {
        // Its context is still current here: the GL objects go with the renderer.
        if (m_offscreenGl)
            m_offscreenGl->makeCurrent();
        else if (m_window && m_glContext)
            SDL_GL_MakeCurrent(m_window, m_glContext);
        m_gles2->releaseGlObjects();
    }
    // The adapter holds a reference to the ES 2.0 renderer and goes before it; the contexts go
    // after both.
    m_presenting.reset();
    m_gles2.reset();
    m_offscreenGl.reset();
    if (m_glContext)
        SDL_GL_DeleteContext(m_glContext);
    // The wrapper goes before the SDL renderer it draws with, and that one before its window or
    // surface. Quitting video comes last, once no window is left.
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
    if (m_offscreenGl)
        return m_offscreenWidth;
    // A GL window has no SDL renderer to ask, so its drawable size is used; this is in pixels and
    // can exceed the window's size in points.
    if (m_glContext)
        SDL_GL_GetDrawableSize(m_window, &w, &h);
    else
        SDL_GetRendererOutputSize(m_sdlRenderer, &w, &h);
    return w;
}

int DesktopPlatform::pixelHeight() const {
    int w = 0, h = 0;
    if (m_offscreenGl)
        return m_offscreenHeight;
    if (m_glContext)
        SDL_GL_GetDrawableSize(m_window, &w, &h);
    else
        SDL_GetRendererOutputSize(m_sdlRenderer, &w, &h);
    return h;
}

Renderer& DesktopPlatform::frameRenderer() {
    if (m_presenting)
        return *m_presenting;
    return *m_renderer;
}

void DesktopPlatform::setPresentOnEndFrame(bool present) {
    // Without a window the request to present is dropped, so an offscreen ES 2.0 frame stays
    // readable.
    if (m_presenting)
        m_presenting->m_present = present && m_window;
    else
        m_renderer->setPresentOnEndFrame(present);
}

void DesktopPlatform::present() {
    if (m_presenting)
        m_presenting->present();
    else if (m_window)
        SDL_RenderPresent(m_sdlRenderer);
}

bool DesktopPlatform::readFrame(int& width, int& height, std::vector<uint8_t>& rgba) const {
    if (m_gles2)
        return m_gles2->readPixels(width, height, rgba);
    return m_renderer->readPixels(width, height, rgba);
}

void DesktopPlatform::updateFrameSize() {
    Director::getInstance()->setFrameSize(
        Size{static_cast<float>(pixelWidth()), static_cast<float>(pixelHeight())});
}

void DesktopPlatform::attachToDirector() {
    Director::getInstance()->setRenderer(&frameRenderer());
    updateFrameSize();
}

void DesktopPlatform::toggleBackground(Application* app) {
    if (!app)
        return;
    // The flag changes before the application is called, so inSimulatedBackground() already gives
    // the new state inside its callbacks. A null `app` has returned above with the flag unchanged.
    if (!m_inBackground) {
        m_inBackground = true;
        log("desktop: simulated going to the background (F9 again to come back)");
        app->enterBackground();
    } else {
        m_inBackground = false;
        log("desktop: simulated coming back to the foreground");
        app->enterForeground();
    }
    // The joined title is a temporary that lives until the call ends, which is long enough because
    // SDL keeps its own copy.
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
        // A 960 by 640 window with 1920 by 1280 pixels has a scale of 2, so a click at (100, 50)
        // becomes (200, 100). The scale is worked out per event, so it follows a resize handled
        // earlier in the same loop.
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
                // The loop goes on after a quit and drains the queue; `open` stays false whatever
                // follows.
                director->end();
                open = false;
                break;
            case SDL_WINDOWEVENT:
                // SDL can send both events for one resize; the second merely sets the same size
                // again.
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    e.window.event == SDL_WINDOWEVENT_RESIZED) {
                    updateFrameSize();
                } else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && !m_inBackground) {
                    // The m_inBackground guards let F9 and minimizing mix: minimizing after F9
                    // does not toggle back to the foreground, while restoring the window ends the
                    // background state either way.
                    toggleBackground(app);
                } else if (e.window.event == SDL_WINDOWEVENT_RESTORED && m_inBackground) {
                    toggleBackground(app);
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                // In the background no new touch begins, but one already begun still gets its
                // moves and its end, since those depend only on m_mouseDown.
                if (e.button.button == SDL_BUTTON_LEFT && !m_inBackground) {
                    m_mouseDown = true;
                    director->handleTouches(TouchPhase::Began,
                                            {TouchPoint{0, toPixels(e.button.x, e.button.y)}});
                    // The observer gets window points, not the scaled pixels the director was
                    // given.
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
                // This break leaves the switch, so holding a key acts once, not on each
                // auto-repeat; F9 would otherwise flip back and forth.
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

bool DesktopPlatform::writeScreenshot(const std::string& file, std::string* error) const {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    if (!readFrame(w, h, rgba)) {
        if (error)
            *error = std::string("cannot read the frame: ") + SDL_GetError();
        return false;
    }
    // The frame is opaque; read-back alpha of a window may be undefined.
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    // `rgba` is a local copy, so forcing its alpha bytes (3, 7, 11 and so on) leaves the frame
    // itself unchanged.
    return writePng(file, w, h, rgba, error);
}

}  // namespace engine
