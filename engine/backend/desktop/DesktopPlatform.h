#pragma once

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/desktop/SdlRenderer.h"

namespace engine {

class Application;
class Gles2Renderer;
class EglOffscreenContext;

// Which renderer draws the frames.
enum class DesktopRendererKind {
    Sdl,   // SdlRenderer: SDL's renderer on the window, its software renderer offscreen
    Gles2  // Gles2Renderer (the phone's): an ES 2.0 context of the window, an EGL pbuffer offscreen
};

// The desktop side of the engine: an SDL window (resizable, letterboxed through the director) or an
// offscreen surface drawn by SDL's software renderer, with the same SdlRenderer either way.
// Events: mouse = touch 0, Escape = back key, F9 = go to the background / come back, window close = end.
class DesktopPlatform {
public:
    static constexpr int kDesignWidth = 960;
    static constexpr int kDesignHeight = 640;

    // The reason createWindow gives when there is no display at all (no X11, no Wayland).
    static constexpr const char* kNoDisplayFound = "no display found";

    // A window of the given size; nullptr (and the reason in *error) if no display can be opened.
    static std::unique_ptr<DesktopPlatform> createWindow(const std::string& title, int width, int height,
                                                         std::string* error,
                                                         DesktopRendererKind kind = DesktopRendererKind::Sdl);
    // Whether SDL's video driver of that name shows windows to someone: not its offscreen or dummy
    // driver, unless SDL_VIDEODRIVER asked for exactly that one.
    static bool isRealDisplayDriver(const char* driver);
    // No window at all: a software-rendered surface (or an offscreen ES 2.0 context) of the given size.
    static std::unique_ptr<DesktopPlatform> createOffscreen(
        int width, int height, std::string* error, DesktopRendererKind kind = DesktopRendererKind::Sdl);

    ~DesktopPlatform();
    DesktopPlatform(const DesktopPlatform&) = delete;
    DesktopPlatform& operator=(const DesktopPlatform&) = delete;

    // The SDL renderer (DesktopRendererKind::Sdl only).
    SdlRenderer& renderer() { return *m_renderer; }
    DesktopRendererKind rendererKind() const { return m_kind; }
    // The ES 2.0 renderer (DesktopRendererKind::Gles2 only, else nullptr).
    Gles2Renderer* gles2Renderer() { return m_gles2.get(); }
    // What draws the frames, whichever kind it is.
    Renderer& frameRenderer();
    // Frames are shown at their end (window) or kept in the target to be read back.
    void setPresentOnEndFrame(bool present);
    // Shows the frame last drawn (a window; nothing offscreen).
    void present();
    // The frame last drawn, RGBA8 rows top first.
    bool readFrame(int& width, int& height, std::vector<uint8_t>& rgba) const;
    bool hasWindow() const { return m_window != nullptr; }
    SDL_Window* window() const { return m_window; }
    // Frame size in pixels (the renderer's output).
    int pixelWidth() const;
    int pixelHeight() const;

    // Hands the director the frame size and the renderer.
    void attachToDirector();
    // Handles the waiting events; false once the window was closed (the director is asked to end).
    bool pumpEvents(Application* app);
    // Writes the frame last drawn as PNG.
    bool writeScreenshot(const std::string& file, std::string* error = nullptr) const;

    // Called for every mouse click (after the touch was dispatched), for diagnostics.
    void setClickObserver(std::function<void(int x, int y)> observer) {
        m_clickObserver = std::move(observer);
    }
    bool inSimulatedBackground() const { return m_inBackground; }

private:
    DesktopPlatform() = default;
    void updateFrameSize();
    void toggleBackground(Application* app);

    SDL_Window* m_window = nullptr;
    SDL_Surface* m_surface = nullptr;
    SDL_Renderer* m_sdlRenderer = nullptr;
    std::unique_ptr<SdlRenderer> m_renderer;
    DesktopRendererKind m_kind = DesktopRendererKind::Sdl;
    // The ES 2.0 kind: the window's GL context or an offscreen one, and the renderer behind an adapter
    // that presents the window at the frame's end.
    SDL_GLContext m_glContext = nullptr;
    std::unique_ptr<EglOffscreenContext> m_offscreenGl;
    std::unique_ptr<Gles2Renderer> m_gles2;
    class PresentingRenderer;
    std::unique_ptr<PresentingRenderer> m_presenting;
    int m_offscreenWidth = 0;
    int m_offscreenHeight = 0;
    bool m_mouseDown = false;
    bool m_inBackground = false;
    bool m_ownsVideo = false;
    std::function<void(int, int)> m_clickObserver;
    std::string m_title;
};

// Writes RGBA8 pixels (rows top first) as PNG (stb_image_write).
bool writePng(const std::string& file, int width, int height, const std::vector<uint8_t>& rgba,
              std::string* error);

}  // namespace engine
