#include "WebSession.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdint>
#include <cstdio>

#include "ManifestSizes.h"
#include "app/DesktopPlatformHost.h"
#include "app/PlatformAPI.h"
#include "data/DataCenterEx.h"
#include "engine/backend/web/IdbfsSettingsStorage.h"
#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/core/TaskQueue.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/FileUtils.h"
#include "engine/services/HttpClient.h"
#include "engine/services/Log.h"
#include "engine/services/Settings.h"
#include "engine/services/TextureCache.h"
#include "engine/ui/TrueTypeFontRasterizer.h"

namespace {

constexpr double kFrameStep = 1.0 / 60.0;
// On the virtual clock at speed 0, frames run until this much of the animation frame is used, so the
// page still draws and answers.
constexpr double kBatchMillis = 12.0;

// The folders the page's script prepares before the program starts (bingo.js).
constexpr const char* kSaveDir = "/save";
constexpr const char* kAssetDir = "/assets";
constexpr const char* kLogDir = "/tmp";

void fixSeed(long seed) {
    static engine::Rand48* fixed = nullptr;
    delete fixed;
    fixed = new engine::Rand48(seed);
    engine::Rand48::shared().setOverride([] { return fixed->next(); });
}

}  // namespace

WebSession::WebSession(DesktopOptions options) : m_o(std::move(options)), m_log(m_o.verbose) {
    m_log.keepStdoutForResults(m_o.autoplayRounds.has_value());
}

WebSession::~WebSession() = default;

bool WebSession::setUp() {
    engine::TaskQueue::shared().bindGameThread();
    // The tour runs on the virtual clock as fast as the page can (as the desktop's does).
    m_virtual = m_o.speed.has_value() || !m_o.tourDir.empty();
    m_speed = m_o.tourDir.empty() ? m_o.speed.value_or(1.0) : 0.0;
    if (m_virtual)
        engine::setClock(&m_virtualClock);

    if (!m_log.open(kLogDir))
        m_log.warn("bingo: cannot write the diagnostic log in %s", kLogDir);
    engine::FileUtils::shared().setWritablePath(kSaveDir);
    engine::Settings::shared().setStorage(engine::makeIdbfsSettingsStorage());
    if (!engine::Settings::shared().open(kSaveDir))
        m_log.warn("bingo: cannot use the save folder; progress will not be kept");
    engine::FileUtils::shared().setResourceRoot(kAssetDir);
    installManifestSizes(std::string(kAssetDir) + "/manifest");
    // A damaged or missing picture of the pack is drawn as a stand-in; the page tells the player.
    engine::TextureCache::shared().setDamageObserver([](const std::string& path, const std::string& what) {
        EM_ASM(
            {
                if (Module.bingoPackDamaged)
                    Module.bingoPackDamaged(UTF8ToString($0), UTF8ToString($1));
            },
            path.c_str(), what.c_str());
    });

    if (auto* host = dynamic_cast<DesktopPlatformHost*>(&PlatformAPI::host()))
        host->setDeviceIdentifier(m_o.deviceId);
    const std::string configHost = configHostFromUrl(m_o.configUrl);
    DataCenterEx::setConfigServerHost(configHost);
    if (m_o.seed)
        fixSeed(*m_o.seed);

    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.alpha = false;
    attributes.antialias = false;
    attributes.depth = false;
    attributes.stencil = false;
    // Pictures (the tour, the tests) read the frame back after it was shown.
    attributes.preserveDrawingBuffer = true;
    attributes.majorVersion = 1;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context("#canvas", &attributes);
    if (context <= 0 || emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
        m_log.warn("bingo: this browser gives the page no WebGL, so the game cannot be drawn");
        return false;
    }
    // The same TrueType rasterizer as the desktop and the phone, reading the fonts from the pack.
    m_fonts = std::make_unique<engine::TrueTypeFontRasterizer>();
    engine::FontRasterizer::install(m_fonts.get());
    m_renderer = std::make_unique<engine::Gles2Renderer>();
    engine::Director::getInstance()->setRenderer(m_renderer.get());
    updateFrameSize();
    m_log.say("bingo: in the page at %dx%d, configuration from %s", m_pixelWidth, m_pixelHeight,
              configHost.c_str());

    // On the virtual clock (?speed=, the tour) the page is silent, as the desktop's headless runs are:
    // its sounds would play out of time, and decoding and scheduling them slows the frames the run is
    // about.
    if (!m_virtual) {
        auto audio = std::make_unique<PageAudio>();
        if (audio->ok()) {
            m_audio = audio.get();
            engine::AudioEngine::shared().setDevice(std::move(audio));
        } else {
            m_log.warn("bingo: this browser gives the page no sound (no WebAudio)");
        }
    }

    if (m_o.autoplayRounds)
        m_autoplay = std::make_unique<Autoplay>(*m_o.autoplayRounds, stdout);
    if (!m_o.tourDir.empty()) {
        WebTour::Host host;
        host.frame = [this](bool draw) { return frame(draw); };
        host.elapsed = [this] { return m_elapsed; };
        host.readFrame = [this](int& w, int& h, std::vector<uint8_t>& rgba) {
            return m_renderer->readPixels(w, h, rgba);
        };
        host.enterBackground = [this] { m_app->applicationDidEnterBackground(); };
        host.enterForeground = [this] { m_app->applicationWillEnterForeground(); };
        m_tour = std::make_unique<WebTour>(std::move(host));
    }
    m_app = std::make_unique<GameApplication>();
    m_realStart = emscripten_get_now();
    return m_app->launch();
}

void WebSession::updateFrameSize() {
    int width = 0, height = 0;
    emscripten_get_canvas_element_size("#canvas", &width, &height);
    if (width == m_pixelWidth && height == m_pixelHeight)
        return;
    m_pixelWidth = width;
    m_pixelHeight = height;
    engine::Director::getInstance()->setFrameSize(
        engine::Size{static_cast<float>(width), static_cast<float>(height)});
}

bool WebSession::backgroundWorkPending() const {
    return engine::HttpClient::shared().requestsInTransit() > 0 ||
           engine::TextureCache::shared().pendingAsyncLoads() > 0;
}

bool WebSession::frame(bool draw) {
    engine::Director* director = engine::Director::getInstance();
    director->setRenderer(draw ? m_renderer.get() : nullptr);
    const uint64_t framesBefore = director->frameCount();
    if (m_virtual) {
        m_virtualClock.advance(kFrameStep);
        director->mainLoop(static_cast<float>(kFrameStep));
        m_elapsed += kFrameStep;
    } else {
        director->mainLoop();
        m_elapsed = (emscripten_get_now() - m_realStart) / 1000.0;
    }
    const bool drawn = draw && director->frameCount() != framesBefore && m_renderer->drawCallsLastFrame() > 0;
    if (drawn && !m_drewFrame) {
        // The page's load-to-first-frame figure (the web benchmark), once the frame is drawn.
        m_drewFrame = true;
        EM_ASM({ Module.bingoFirstFrameAt = performance.now(); });
    }
    if (m_autoplay && !m_autoplay->afterFrame(m_elapsed))
        stop(m_autoplay->exitStatus());
    else if (director->isEnded() || (m_app && m_app->closeRequested()) ||
             (m_o.quitAfter && m_elapsed >= *m_o.quitAfter))
        stop(0);
    return drawn;
}

void WebSession::animationFrame() {
    if (m_stopped || m_hidden)
        return;
    updateFrameSize();
    if (m_audio)
        m_audio->frame();
    if (!m_virtual) {
        frame(true);
        return;
    }
    if (m_tour) {
        // The canvas shows the stops' pictures as they are taken.
        if (!m_tour->step(emscripten_get_now() + kBatchMillis))
            stop(m_tour->exitStatus());
        return;
    }
    if (m_speed > 0) {
        // Virtual seconds at `speed` times the real ones, in whole frames; the last one is drawn.
        const double due = (emscripten_get_now() - m_realStart) / 1000.0 * m_speed;
        while (!m_stopped && m_elapsed + kFrameStep <= due)
            frame(m_elapsed + 2 * kFrameStep > due);
        return;
    }
    // As fast as the page can: frames until the batch's time is used, the clock held still while a reply
    // or a picture is on its way (so every run sees them at the same frame). The batch's last is drawn.
    const double until = emscripten_get_now() + kBatchMillis;
    while (!m_stopped && !backgroundWorkPending()) {
        const bool last = emscripten_get_now() + 1.0 >= until;
        frame(last);
        if (last)
            break;
    }
}

void WebSession::stop(int status) {
    if (m_stopped)
        return;
    m_stopped = true;
    engine::Settings::shared().flush();
    engine::persistWebStorage();
    m_log.say("bingo: ending after %.1f s", m_elapsed);
    std::fflush(stdout);
    EM_ASM(
        {
            if (Module.bingoEnded)
                Module.bingoEnded($0);
        },
        status);
}

void WebSession::pageHidden() {
    if (m_hidden || m_stopped)
        return;
    m_hidden = true;
    if (m_app)
        m_app->applicationDidEnterBackground();
    engine::Settings::shared().flush();
    engine::persistWebStorage();
}

void WebSession::pageShown() {
    if (!m_hidden)
        return;
    m_hidden = false;
    if (m_app && !m_stopped)
        m_app->applicationWillEnterForeground();
}

void WebSession::touch(int phase, int id, float cssX, float cssY) {
    if (m_stopped || m_hidden)
        return;
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
    const float sx = cssWidth > 0 ? static_cast<float>(m_pixelWidth / cssWidth) : 1.f;
    const float sy = cssHeight > 0 ? static_cast<float>(m_pixelHeight / cssHeight) : 1.f;
    engine::TouchPhase touchPhase = phase == 0   ? engine::TouchPhase::Began
                                    : phase == 1 ? engine::TouchPhase::Moved
                                    : phase == 2 ? engine::TouchPhase::Ended
                                                 : engine::TouchPhase::Cancelled;
    engine::Director::getInstance()->handleTouches(
        touchPhase, {engine::TouchPoint{id, engine::Vec2{cssX * sx, cssY * sy}}});
}

void WebSession::backKey() {
    if (!m_stopped && !m_hidden)
        engine::Director::getInstance()->handleBackKey();
}
