#include "GameSession.h"

#include <SDL.h>

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "Autoplay.h"
#include "BuildPaths.h"
#include "ConfigServer.h"
#include "LayoutCheck.h"
#include "ListenerModule.h"
#include "ManifestSizes.h"
#include "ScreenshotTour.h"
#include "SessionLog.h"
#include "StartupReport.h"
#include "app/CheckNetworkSceneLayer.h"
#include "app/DesktopPlatformHost.h"
#include "app/GameApplication.h"
#include "app/PlatformAPI.h"
#include "data/DataCenterEx.h"
#include "engine/backend/desktop/DesktopPlatform.h"
#include "engine/backend/desktop/SdlDiagnostics.h"
#include "engine/backend/openal/OpenAlAudioDevice.h"
#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/TaskQueue.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/Clock.h"
#include "engine/services/DeferredAudioDevice.h"
#include "engine/services/DeferredHttpTransport.h"
#include "engine/services/FileUtils.h"
#include "engine/services/HttpClient.h"
#include "engine/services/Log.h"
#include "engine/services/Settings.h"
#include "engine/services/TextureCache.h"
#include "engine/ui/TrueTypeFontRasterizer.h"
#include "persist/SaveCipher.h"
#include "store/DesktopPurchaseFlow.h"

namespace fs = std::filesystem;

namespace {

// Virtual length of a headless frame: 60 frames move the clock by one second, however long they
// really take.
constexpr double kFrameStep = 1.0 / 60.0;

// Asks Linux for the running program's own path, which holds however it was started; if the link
// cannot be read, argv0 is resolved against the current directory.
std::string executableDir(const char* argv0) {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        self = fs::absolute(argv0 ? argv0 : "bingo", ec);
    return self.parent_path().string();
}

// The pack: --assets, else the build's pack (host/desktop/../../assets), else the path built in.
std::string findAssetDir(const DesktopOptions& o, const char* argv0) {
    // A folder named by the user is returned unchecked; setUp warns when it does not exist.
    if (!o.assetDir.empty())
        return o.assetDir;
    std::error_code ec;
    fs::path nextToBuild = fs::path(executableDir(argv0)) / ".." / ".." / "assets";
    // The manifest file, not the folder alone, marks a usable pack.
    if (fs::exists(nextToBuild / "manifest", ec))
        return fs::weakly_canonical(nextToBuild, ec).string();
#ifdef BINGO_DEFAULT_ASSET_DIR
    return BINGO_DEFAULT_ASSET_DIR;
#else
    return nextToBuild.string();
#endif
}

// The listener module where a build tree puts it beside this program (a tree moved elsewhere keeps
// working), else where this build put it.
std::string findListenerModule(const char* argv0) {
    std::error_code ec;
    const fs::path nextToBuild = fs::path(executableDir(argv0)) / ".." / ".." / "tools" / "configserver" /
                                 fs::path(builtListenerModule()).filename();
    if (fs::exists(nextToBuild, ec))
        return fs::weakly_canonical(nextToBuild, ec).string();
    return builtListenerModule();
}

// A pack without a manifest of its own falls back to the path compiled in. When that macro is not
// defined, the returned path may not exist.
std::string findManifest(const std::string& assetDir) {
    std::error_code ec;
    if (fs::exists(assetDir + "/manifest", ec))
        return assetDir + "/manifest";
#ifdef BINGO_SOURCE_MANIFEST
    return BINGO_SOURCE_MANIFEST;
#else
    return assetDir + "/manifest";
#endif
}

// Everything random follows one seeded sequence, whatever the game seeds the shared generator with.
void fixSeed(long seed) {
    // The static pointer lets the override lambda work without a capture: it looks the generator
    // up at each draw, so a second call can swap in a new one. The override stays active until
    // tearDown clears it.
    static engine::Rand48* fixed = nullptr;
    delete fixed;
    fixed = new engine::Rand48(seed);
    engine::Rand48::shared().setOverride([] { return fixed->next(); });
}

class Session {
public:
    Session(const DesktopOptions& o, const char* argv0) : m_o(o), m_argv0(argv0), m_log(o.verbose) {
        // The autoplay bot gets stdout for its result lines in setUp, so the log is told before
        // the first message is written.
        m_log.keepStdoutForResults(o.autoplayRounds.has_value());
    }

    int run();

private:
    bool setUp();
    // The set-up that needs no window: the save, the pack, the configuration server.
    bool prepare(const std::string& dataDir);
    void tearDown();
    void frame();
    bool capture(std::vector<uint8_t>& rgba, int& w, int& h);
    bool writeCapture(const std::string& file);
    bool writeReference(const std::string& fileName);
    int runWindow();
    // Appends the layout check's findings for the frame of `stop` just pictured.
    bool checkTourLayout(const std::string& stop, std::ofstream& out);
    int runHeadless();
    int runTour();
    bool prepareTourStop(const TourStop& stop);
    bool waitForTourState(TourStop::WaitFor what);
    void pace();
    void waitForBackgroundWork();
    bool autoplayDone();
    bool finished() const;

    const DesktopOptions& m_o;
    const char* m_argv0;
    SessionLog m_log;
    std::unique_ptr<engine::DesktopPlatform> m_platform;
    // The window's sound device, opened after the first frame (owned by the audio engine).
    engine::DeferredAudioDevice* m_audio = nullptr;
    // The window's requests, let through once the first frame is on the screen.
    std::shared_ptr<engine::DeferredHttpTransport> m_http;
    bool m_presentedOnce = false;
    // --reference-dir: the SDL renderer drawing each picture's frame again.
    std::unique_ptr<engine::DesktopPlatform> m_reference;
    std::unique_ptr<engine::TrueTypeFontRasterizer> m_fonts;
    std::unique_ptr<configserver::ConfigServer> m_server;
    std::unique_ptr<GameApplication> m_app;
    std::unique_ptr<Autoplay> m_autoplay;
    int m_serverPort = 0;
    std::string m_configHost;
    engine::ManualClock m_virtualClock;
    double m_elapsed = 0;
    // In a window: the game time its frames have run (each frame's step is capped, so on a slow
    // machine this falls behind the wall clock). A window's screenshot is taken by it, so that the
    // picture shows the same moment of the game however fast the machine draws.
    double m_windowGameTime = 0;
    double m_speed = 1;
    std::chrono::steady_clock::time_point m_realStart;
};

bool Session::prepare(const std::string& dataDir) {
    // In a window this runs on the start-up thread, and the first frame waits for the pictures and
    // the save: the pack comes first, so that the texture worker decodes while the rest is set up.
    std::error_code ec;
    const std::string assetDir = findAssetDir(m_o, m_argv0);
    if (!fs::exists(assetDir, ec)) {
        m_log.warn("bingo: no asset pack at %s (build the 'assets' target); drawing placeholders",
                   assetDir.c_str());
    }
    if (fs::is_regular_file(assetDir, ec)) {
        // A zip archive laid out as an app's assets, read as the phone reads its package.
        if (!engine::FileUtils::shared().setResourceArchive(assetDir))
            m_log.warn("bingo: cannot open the asset archive %s; drawing placeholders", assetDir.c_str());
    } else {
        engine::FileUtils::shared().setResourceRoot(assetDir);
    }
    installManifestSizes(findManifest(assetDir));
    if (!m_o.headless) {
        // The first scene's pictures are decoded on the texture worker while the window opens.
        for (const std::string& picture : CheckNetworkSceneLayer::buildPictures())
            engine::TextureCache::shared().prefetch(picture);
        // So is the face of its text.
        m_fonts = std::make_unique<engine::TrueTypeFontRasterizer>();
        m_fonts->hasFace("Arial");
    }

    // The cipher the save is sealed with is looked up (libcrypto opened) before the save is opened.
    // Without it no record could be read or written: a game started anyway would show a wallet of
    // nothing and drop what the player earns or buys, so the program stops before touching the save.
    if (!SaveCipher::prepareBlocks()) {
        m_log.warn(
            "bingo: the save's cipher cannot run (see the log for the library); not starting, the save is "
            "left as it is");
        return false;
    }
    if (!engine::Settings::shared().open(dataDir)) {
        m_log.warn("bingo: cannot use the data folder %s; progress will not be kept", dataDir.c_str());
    }

    if (auto* host = dynamic_cast<DesktopPlatformHost*>(&PlatformAPI::host()))
        host->setDeviceIdentifier(m_o.deviceId);

    if (!m_o.configUrl.empty()) {
        m_configHost = configHostFromUrl(m_o.configUrl);
    } else {
        // Its listener is a module opened here, off the main thread in a window (ListenerModule.h).
        m_server = std::make_unique<configserver::ConfigServer>(listenerModule(findListenerModule(m_argv0)));
        if (!m_server->start(0)) {
            m_log.warn("bingo: cannot start the embedded configuration server on 127.0.0.1");
            return false;
        }
        m_configHost = m_server->hostUrl();
        if (!m_o.tourDir.empty()) {
            // The tour pictures the check scene and its connection-error dialog first (see the route).
            m_server->setStatus(503);
            m_server->holdReplies();
        }
    }
    DataCenterEx::setConfigServerHost(m_configHost);
    if (m_o.seed)
        fixSeed(*m_o.seed);
    return true;
}

bool Session::setUp() {
    engine::TaskQueue::shared().bindGameThread();
    m_speed = m_o.speed.value_or((!m_o.screenshot.empty() || !m_o.tourDir.empty()) ? 0.0 : 1.0);
    if (m_o.headless)
        engine::setClock(&m_virtualClock);

    std::string dataDir = m_o.dataDir.empty() ? defaultDataDir() : m_o.dataDir;
    if (m_o.dataDir.empty() && !m_o.tourDir.empty()) {
        // The tour pictures a new player's screens (first-play tips included) and books what it plays:
        // it starts from a folder of its own, never from the player's save nor into it.
        std::string fresh = (fs::temp_directory_path() / "bingo-tour-XXXXXX").string();
        if (::mkdtemp(fresh.data()) != nullptr) {
            dataDir = fresh;
        } else {
            m_log.warn(
                "bingo: cannot make a fresh data folder for the tour; it would play over the save in "
                "%s, so it stops",
                dataDir.c_str());
            return false;
        }
    }
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (m_log.open(dataDir)) {
        m_log.say("bingo: data folder %s, diagnostic log %s", dataDir.c_str(), m_log.path().c_str());
    } else {
        m_log.warn("bingo: cannot write the diagnostic log in %s; it is left out (--verbose prints it)",
                   dataDir.c_str());
    }
    engine::FileUtils::shared().setWritablePath(dataDir);
    // In a window, what the game needs before its first frame but the window does not is done meanwhile
    // on a thread of its own (opening the display takes most of the start); headless, first, as ever.
    // Its warnings are printed once it is done: while the display opens, stderr is captured.
    bool prepared = false;
    std::thread preparing;
    if (m_o.headless) {
        prepared = prepare(dataDir);
    } else {
        m_log.holdWarnings();
        preparing = std::thread([&] { prepared = prepare(dataDir); });
    }

    std::string error;
    const auto kind =
        m_o.renderer == "gles2" ? engine::DesktopRendererKind::Gles2 : engine::DesktopRendererKind::Sdl;
    if (m_o.headless) {
        if (!prepared)
            return false;
        m_platform = engine::DesktopPlatform::createOffscreen(m_o.width, m_o.height, &error, kind);
    } else {
        m_platform = engine::DesktopPlatform::createWindow("Bingo", m_o.width, m_o.height, &error, kind);
        preparing.join();
        m_log.releaseWarnings();
        if (!prepared)
            return false;
        if (m_platform) {
            // The phone's sound path (OpenAL Soft, Ogg Vorbis), opened once the first frame is on the
            // screen (the sound server's libraries would delay it). The libraries print their complaints
            // (no sound server, no card) on stderr while they probe: they go to the log.
            auto audio =
                std::make_unique<engine::DeferredAudioDevice>([]() -> std::unique_ptr<engine::AudioDevice> {
                    engine::StderrToEngineLog quiet("audio library: ");
                    return std::make_unique<engine::OpenAlAudioDevice>();
                });
            m_audio = audio.get();
            engine::AudioEngine::shared().setDevice(std::move(audio));
            // Requests wait for the first frame too: libcurl loads two dozen libraries (Kerberos, LDAP,
            // GnuTLS, SSH...) as it opens, which the first frame does not need.
            m_http = std::make_shared<engine::DeferredHttpTransport>(engine::makeDefaultHttpTransport);
            engine::HttpClient::shared().setTransport(m_http);
            // One line per click, so a session (or a test driving the window) can see input arrive.
            m_platform->setClickObserver([](int x, int y) { engine::log("desktop: click at %d,%d", x, y); });
        }
    }
    if (!m_platform) {
        if (!m_o.headless && error == engine::DesktopPlatform::kNoDisplayFound) {
            m_log.warn(
                "bingo: no display found, so the window cannot open. Without one, run with --headless "
                "(for example: bingo --headless --screenshot-tour /tmp/bingo-tour)");
        } else {
            m_log.warn("bingo: %s%s", error.c_str(), m_o.headless ? "" : " (try --headless)");
        }
        return false;
    }
    if (!m_o.referenceDir.empty()) {
        m_reference = engine::DesktopPlatform::createOffscreen(m_platform->pixelWidth(),
                                                               m_platform->pixelHeight(), &error);
        std::error_code made;
        fs::create_directories(m_o.referenceDir, made);
        if (!m_reference) {
            m_log.warn("bingo: no reference renderer: %s", error.c_str());
            return false;
        }
    }
    m_log.say("bingo: %s %dx%d, configuration from %s", m_o.headless ? "headless at" : "a window of",
              m_o.width, m_o.height,
              m_server ? ("the embedded server at " + m_configHost).c_str() : m_configHost.c_str());
    // The same TrueType rasterizer as the phone and the browser, reading the fonts from the pack.
    if (!m_fonts)
        m_fonts = std::make_unique<engine::TrueTypeFontRasterizer>();
    engine::FontRasterizer::install(m_fonts.get());
    m_platform->attachToDirector();

    if (m_o.autoplayRounds)
        m_autoplay = std::make_unique<Autoplay>(*m_o.autoplayRounds, stdout);
    m_app = std::make_unique<GameApplication>();
    m_realStart = std::chrono::steady_clock::now();
    return m_app->launch();
}

void Session::tearDown() {
    // A purchase confirmed just before the end still reaches the hand-over (and so the save).
    DesktopPurchaseFlow::shared().waitForCompletions();
    engine::TextureCache::shared().shutdown();
    engine::TextureCache::shared().removeAllTextures();
    engine::FontRasterizer::install(nullptr);
    m_fonts.reset();
    engine::AudioEngine::shared().setDevice(nullptr);
    m_audio = nullptr;
    m_reference.reset();
    m_platform.reset();
    if (m_server)
        m_server->stop();
    // Quitting: everything written is made durable before the program ends.
    engine::Settings::shared().waitDurable();
    engine::Rand48::shared().setOverride(nullptr);
    if (m_o.headless)
        engine::setClock(nullptr);
}

// The stop test for the window and the tour. The --quit-after limit is compared with m_elapsed, so
// it counts virtual seconds when headless. runHeadless has its own test because it adds a default
// limit.
bool Session::finished() const {
    return engine::Director::getInstance()->isEnded() || (m_app && m_app->closeRequested()) ||
           (m_o.quitAfter && m_elapsed >= *m_o.quitAfter);
}

void Session::pace() {
    if (!m_o.headless || m_speed <= 0)
        return;  // as fast as possible: frame() waits for the work on its way instead
    auto due = m_realStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                 std::chrono::duration<double>(m_elapsed / m_speed));
    std::this_thread::sleep_until(due);
}

void Session::waitForBackgroundWork() {
    // Replies the embedded server holds back on purpose (the tour's first stops) come when it lets them:
    // the frames run on meanwhile, and their replies are awaited from the moment they are released.
    auto inTransit = [this] {
        const size_t held = m_server ? static_cast<size_t>(m_server->heldRequests()) : 0;
        const size_t travelling = engine::HttpClient::shared().requestsInTransit();
        return travelling > held || engine::TextureCache::shared().pendingAsyncLoads() > 0;
    };
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (inTransit()) {
        if (std::chrono::steady_clock::now() > giveUp) {
            engine::log("bingo: background work still pending after 120 s; running on");
            return;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
}

void Session::frame() {
    engine::Director* director = engine::Director::getInstance();
    if (m_o.headless) {
        // As fast as possible, the clock still never moves on while a reply or a decoded texture is on
        // its way (also one that a tap or a server change between frames set off), so every run sees
        // it arrive at the same frame and the same virtual time.
        if (m_speed <= 0)
            waitForBackgroundWork();
        m_virtualClock.advance(kFrameStep);
        director->mainLoop(static_cast<float>(kFrameStep));
        m_elapsed += kFrameStep;
    } else {
        // From the second frame on, the first one is on the screen: the requests may go.
        if (m_presentedOnce && m_http)
            m_http->open();
        const bool running = director->isAnimating() && !director->isEnded();
        director->mainLoop();
        m_presentedOnce = true;
        if (running)
            m_windowGameTime += director->deltaTime();
        m_elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_realStart).count();
    }
    pace();
}

// Taking a picture plays a frame: game time moves on, and callers must not add a frame of their
// own for the same turn.
bool Session::capture(std::vector<uint8_t>& rgba, int& w, int& h) {
    // Draw one more frame into the target and read it back before it is presented.
    engine::Director* director = engine::Director::getInstance();
    // With automatic presenting left on, the frame would be handed to the window before readFrame
    // could fetch it, and the back buffer's content is not dependable after that.
    m_platform->setPresentOnEndFrame(false);
    director->setRenderer(&m_platform->frameRenderer());
    frame();
    bool ok = m_platform->readFrame(w, h, rgba);
    // The window still gets to show the captured frame, and automatic presenting is restored for
    // the frames that follow.
    if (m_platform->hasWindow()) {
        m_platform->present();
        m_platform->setPresentOnEndFrame(true);
    } else {
        // Headless frames are not drawn unless a picture is taken: nobody sees them.
        director->setRenderer(nullptr);
    }
    // Sets the alpha byte of each RGBA pixel (index 3, 7, 11 and so on) to opaque. Blending can
    // leave lower values in the target, which would make the PNG partly see-through.
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    return ok;
}

bool Session::writeCapture(const std::string& file) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    std::string error;
    if (!capture(rgba, w, h) || !engine::writePng(file, w, h, rgba, &error)) {
        m_log.warn("bingo: cannot write %s: %s", file.c_str(), error.c_str());
        return false;
    }
    m_log.say("screenshot: %s", file.c_str());
    // The reference keeps the file name but not the folder: /tmp/a.png with --reference-dir ref is
    // written as ref/a.png.
    return writeReference(fs::path(file).filename().string());
}

// Has to follow capture() with no frame in between, because it redraws the director's last draw
// list. Without a reference renderer it reports success, so callers need no test of their own.
bool Session::writeReference(const std::string& fileName) {
    if (!m_reference)
        return true;
    // The frame just captured, drawn again from its draw list by the SDL renderer.
    engine::Director* director = engine::Director::getInstance();
    engine::SdlRenderer& sdl = m_reference->renderer();
    sdl.beginFrame(director->viewport());
    sdl.submit(director->lastDrawList());
    sdl.endFrame();
    const std::string file = m_o.referenceDir + "/" + fileName;
    std::string error;
    if (!m_reference->writeScreenshot(file, &error)) {
        m_log.warn("bingo: cannot write %s: %s", file.c_str(), error.c_str());
        return false;
    }
    return true;
}

int Session::runWindow() {
    bool shot = false;
    while (!finished()) {
        if (!m_platform->pumpEvents(m_app.get()))
            break;
        if (!m_o.screenshot.empty() && !shot && m_windowGameTime >= *m_o.screenshotAt) {
            shot = true;
            if (!writeCapture(m_o.screenshot))
                return 1;
            if (!m_o.quitAfter)
                break;
            continue;
        }
        frame();
        if (m_o.firstFrame) {
            m_log.say("bingo: first frame presented: %s", startupReportLine().c_str());
            return 0;
        }
        if (m_audio && !m_audio->opened())
            m_audio->open();
        if (autoplayDone())
            return m_autoplay->exitStatus();
        if (m_platform->inSimulatedBackground())
            SDL_Delay(16);  // the director is paused; idle politely
    }
    return 0;
}

int Session::runHeadless() {
    engine::Director::getInstance()->setRenderer(nullptr);
    bool shot = false;
    if (m_o.screenshot.empty() && !m_o.quitAfter && !m_autoplay) {
        m_log.say("bingo: --headless runs until --quit-after SECONDS (none given: 60)");
    }
    // --quit-after decides when given. Otherwise 60 seconds applies to a run that nothing else
    // would end, while a screenshot or autoplay run gets 1e12, in effect no limit, because it
    // stops by itself.
    const double limit = m_o.quitAfter.value_or(m_o.screenshot.empty() && !m_autoplay ? 60.0 : 1e12);
    while (!engine::Director::getInstance()->isEnded() && !(m_app && m_app->closeRequested()) &&
           m_elapsed < limit) {
        // m_elapsed is a sum of many 1/60 steps and may land a hair below a round number. Half a
        // step of tolerance evens that out: for --at 1, frame 59 gives about 0.992 and is too
        // early, frame 60 gives about 1.008 and triggers, even if the sum is slightly under 1.
        if (!m_o.screenshot.empty() && !shot && m_elapsed + kFrameStep / 2 >= *m_o.screenshotAt) {
            shot = true;
            if (!writeCapture(m_o.screenshot))
                return 1;
            if (!m_o.quitAfter)
                break;
            continue;
        }
        frame();
        if (autoplayDone())
            break;
    }
    return m_autoplay ? m_autoplay->exitStatus() : 0;
}

// More than a query: afterFrame() is told the time and advances the bot, so call this once after a
// frame. It returns true when the bot has no more to do, and false when there is no bot.
bool Session::autoplayDone() {
    return m_autoplay && !m_autoplay->afterFrame(m_elapsed);
}

// Puts the embedded server into the state a stop needs before its action runs. False means the
// stop cannot be shown and the tour skips it.
bool Session::prepareTourStop(const TourStop& stop) {
    if (stop.server == TourStop::Server::Keep)
        return true;
    if (!m_server) {
        // An outside configuration server cannot be made to fail or wait.
        m_log.say("tour: %s: needs the embedded configuration server; skipped", stop.name.c_str());
        return false;
    }
    switch (stop.server) {
        case TourStop::Server::ReleaseFailing:
            m_server->releaseReplies();
            break;
        case TourStop::Server::Refuse:
            // Noted before the server stops, for the restart in the default case below.
            m_serverPort = m_server->port();
            m_server->stop();
            break;
        default:
            m_server->reset();
            // After a Refuse stop the server is down and must return on the noted port, the one in
            // the URL the game holds. If it is still running, start() is not called and the port
            // does not matter.
            if (!m_server->running() && !m_server->start(m_serverPort)) {
                m_log.say("tour: %s: the configuration server cannot come back on its port",
                          stop.name.c_str());
                return false;
            }
            break;
    }
    return true;
}

bool Session::waitForTourState(TourStop::WaitFor what) {
    engine::Director* director = engine::Director::getInstance();
    // The scene at the moment the wait begins, after the stop's action was sent. It is only
    // compared by address and not used otherwise, so it does not matter if the director has
    // dropped it since.
    engine::Scene* first = director->runningScene();
    auto reached = [&] {
        switch (what) {
            case TourStop::WaitFor::Nothing:
                return true;
            case TourStop::WaitFor::SceneChange:
                return director->runningScene() != first;
            case TourStop::WaitFor::ConnectionError:
                return connectionErrorShown(director->runningScene());
        }
        return true;
    };
    // Replies and texture loads take real time, however fast the virtual clock runs.
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(kTourWaitSeconds));
    // Tested before the first frame, so a stop that waits for nothing returns without playing one.
    // A timeout or the end of the game gives false.
    while (!reached()) {
        if (finished() || std::chrono::steady_clock::now() > until)
            return false;
        if (m_platform->hasWindow())
            m_platform->pumpEvents(m_app.get());
        frame();
    }
    return true;
}

bool Session::checkTourLayout(const std::string& stop, std::ofstream& out) {
    // The frame just pictured, drawn again without its text: what the text is read against.
    engine::Director* director = engine::Director::getInstance();
    const engine::DrawList& frame = director->lastDrawList();
    const engine::DrawList plain = withoutText(frame);
    engine::Renderer& renderer = m_platform->frameRenderer();
    m_platform->setPresentOnEndFrame(false);
    renderer.beginFrame(director->viewport());
    renderer.submit(plain);
    renderer.endFrame();
    std::vector<uint8_t> background;
    int w = 0, h = 0;
    const bool read = m_platform->readFrame(w, h, background);
    if (m_platform->hasWindow())
        m_platform->setPresentOnEndFrame(true);
    if (!read) {
        m_log.warn("bingo: cannot read the frame for the layout check of %s", stop.c_str());
        return false;
    }
    for (const LayoutDefect& d : checkLayout(frame, director->viewport(), background, w, h)) {
        std::string text = d.text;
        for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2)
            text.replace(at, 1, "\\n");
        out << stop << '\t' << d.kind << '\t' << text << '\t' << d.detail << '\n';
    }
    out.flush();
    return bool(out);
}

int Session::runTour() {
    std::error_code ec;
    fs::create_directories(m_o.tourDir, ec);
    engine::Director* director = engine::Director::getInstance();
    if (m_o.headless)
        director->setRenderer(nullptr);
    std::vector<uint8_t> previous;
    int written = 0;
    std::ofstream layoutReport;
    if (!m_o.layoutCheck.empty()) {
        layoutReport.open(m_o.layoutCheck, std::ios::trunc);
        if (!layoutReport) {
            m_log.warn("bingo: cannot write %s", m_o.layoutCheck.c_str());
            return 1;
        }
    }
    std::vector<std::string> missed;
    auto skipped = [&missed](const TourStop& stop) {
        if (!stop.pending)
            missed.push_back(stop.name);
    };
    auto settle = [&](double seconds) {
        double until = m_elapsed + seconds;
        while (m_elapsed < until && !finished()) {
            if (m_platform->hasWindow())
                m_platform->pumpEvents(m_app.get());
            frame();
        }
    };
    TourActionHost actions;
    actions.frame = [this] { frame(); };
    actions.enterBackground = [this] { m_app->applicationDidEnterBackground(); };
    actions.enterForeground = [this] { m_app->applicationWillEnterForeground(); };
    actions.advance = settle;
    for (const TourStop& stop : screenshotTourRoute()) {
        if (finished())
            break;
        if (stop.pending) {
            // Its taps would land on whatever stands there today and lead the tour astray.
            m_log.say("tour: %s: its screen is still being built; not visited", stop.name.c_str());
            continue;
        }
        if (!prepareTourStop(stop)) {
            skipped(stop);
            continue;
        }
        performTourAction(stop, actions);
        if (!waitForTourState(stop.waitFor)) {
            m_log.say("tour: %s: the screen never came; skipped", stop.name.c_str());
            skipped(stop);
            continue;
        }
        settle(stop.settle);
        if (!stop.capture)
            continue;
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        if (!capture(rgba, w, h)) {
            m_log.warn("bingo: cannot read the frame for %s", stop.name.c_str());
            return 1;
        }
        if (!previous.empty() && frameDifference(previous, rgba) < 0.002) {
            m_log.say("tour: %s: the screen did not change, not there yet; skipped", stop.name.c_str());
            skipped(stop);
            continue;
        }
        std::string file = m_o.tourDir + "/" + stop.name + ".png";
        std::string error;
        if (!engine::writePng(file, w, h, rgba, &error)) {
            m_log.warn("bingo: cannot write %s: %s", file.c_str(), error.c_str());
            return 1;
        }
        if (!writeReference(stop.name + ".png"))
            return 1;
        m_log.say("tour: %s", file.c_str());
        if (layoutReport.is_open() && !checkTourLayout(stop.name, layoutReport))
            return 1;
        previous = std::move(rgba);
        ++written;
    }
    m_log.say("tour: %d pictures in %s", written, m_o.tourDir.c_str());
    for (const std::string& name : missed)
        m_log.say("tour: FAILED: the stop %s was not reached", name.c_str());
    return written > 0 && missed.empty() ? 0 : 1;
}

int Session::run() {
    if (!setUp()) {
        tearDown();
        return 1;
    }
    int code = 0;
    // The tour is chosen first, with or without a window, so a --screenshot given beside it is not
    // taken.
    if (!m_o.tourDir.empty())
        code = runTour();
    else if (m_o.headless)
        code = runHeadless();
    else
        code = runWindow();
    m_log.say("bingo: ending after %.1f s", m_elapsed);
    tearDown();
    return code;
}

}  // namespace

// The session is local, so its application and remaining members are destroyed on return, after
// tearDown has run and the exit status is known.
int runGameSession(const DesktopOptions& options, const char* argv0) {
    Session session(options, argv0);
    return session.run();
}
