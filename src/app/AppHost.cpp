#include "app/AppHost.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

#include "app/GameApplication.h"
#include "app/HostCallBridge.h"
#include "data/DataCenterEx.h"
#include "engine/core/Director.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/TaskQueue.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/services/FileUtils.h"
#include "engine/services/HttpClient.h"
#include "engine/services/Log.h"
#include "engine/services/Settings.h"
#include "engine/services/TextureCache.h"
#include "store/PendingGrants.h"

namespace {

// Set from the host's thread before the first surface, applied on the rendering thread.
struct HostPaths {
    std::mutex mutex;
    std::optional<std::string> dataFolder;
    struct Resources {
        std::string path;
        bool archive = false;
    };
    std::optional<Resources> resources;
    std::optional<std::string> configServerHost;
};

HostPaths& hostPaths() {
    static HostPaths* paths = new HostPaths();
    return *paths;
}

// Created by the first surface on the rendering thread and kept for the life of the process.
std::atomic<GameApplication*> g_application{nullptr};
// Whether the game has ended, refreshed on the rendering thread after everything that can end it, so
// that the host may ask from any thread (its UI thread decides when to finish the activity).
std::atomic<bool> g_finished{false};

// Set (under the paths' mutex) by the first data folder: the pending grants and the save both live in
// it, so a later one is ignored.
bool g_dataFolderGiven = false;

// Set once the background services have been stopped after the end (rendering thread only).
bool g_servicesReleased = false;

// Once the game has ended nothing more is fetched or decoded: the workers stop, and what they and the
// texture cache still hold of the game's objects is let go here, on the game thread, rather than by
// the static destructors of whichever thread ends the process.
void releaseServicesOnceFinished() {
    if (!g_finished.load() || g_servicesReleased) {
        return;
    }
    g_servicesReleased = true;
    // The game has ended and the process may go at any moment: what it wrote is made durable first.
    engine::Settings::shared().waitDurable();
    engine::HttpClient::shared().shutdown();
    engine::TextureCache::shared().shutdown();
    engine::TextureCache::shared().removeAllTextures();
}

// Rendering thread, after everything that can end the game.
void refreshFinished() {
    GameApplication* app = g_application.load();
    g_finished.store(engine::Director::getInstance()->isEnded() || (app != nullptr && app->closeRequested()));
    releaseServicesOnceFinished();
}

// The host's paths, applied on the rendering thread. The data folder is taken only by the start: a
// running game keeps the save it loaded.
void applyHostPaths(bool starting) {
    HostPaths& paths = hostPaths();
    std::lock_guard lock(paths.mutex);
    if (starting && paths.dataFolder) {
        if (!engine::Settings::shared().open(*paths.dataFolder)) {
            engine::log("settings: cannot use the data folder, progress will not be kept");
        }
        paths.dataFolder.reset();
    }
    if (paths.resources) {
        if (!paths.resources->archive) {
            engine::FileUtils::shared().setResourceRoot(paths.resources->path);
        } else if (!engine::FileUtils::shared().setResourceArchive(paths.resources->path)) {
            engine::log("app: the resource archive cannot be read; pictures, fonts and sounds are missing");
        }
        paths.resources.reset();
    }
    if (paths.configServerHost) {
        DataCenterEx::setConfigServerHost(*paths.configServerHost);
        paths.configServerHost.reset();
    }
}

// Rendering thread. The size of the last surface created before the game could start.
std::optional<std::pair<int, int>> g_waitingSurface;

// Starts the game on a surface of that size once the data folder is known: the save is opened, the
// player's data loaded from it and what the host reported before (or a previous run left unbooked) is
// booked, and only then does anything else run. False while the folder is still missing.
bool startGame(int width, int height) {
    {
        HostPaths& paths = hostPaths();
        std::lock_guard lock(paths.mutex);
        if (!paths.dataFolder) {
            if (!g_waitingSurface) {
                engine::log(
                    "start: no data folder yet (nativeSetDataFolder comes first); the game waits for it");
            }
            g_waitingSurface = std::make_pair(width, height);
            return false;
        }
    }
    g_waitingSurface.reset();
    engine::TaskQueue::shared().bindGameThread();
    applyHostPaths(true);
    DataCenterEx::sharedCenter();
    HostCallBridge::bookPendingGrants();

    engine::Director* director = engine::Director::getInstance();
    director->setFrameSize({static_cast<float>(width), static_cast<float>(height)});
    auto* app = new GameApplication();
    g_application.store(app);
    app->launch();
    refreshFinished();
    return true;
}

void dispatchTouch(engine::TouchPhase phase, int id, float x, float y) {
    engine::Director::getInstance()->handleTouches(phase, {engine::TouchPoint{id, {x, y}}});
}

}  // namespace

void AppHost::setDataFolder(const std::string& folder) {
    {
        std::lock_guard lock(hostPaths().mutex);
        if (g_dataFolderGiven) {
            engine::log("start: the data folder is given once, before the start; this one is ignored");
            return;
        }
        g_dataFolderGiven = true;
        hostPaths().dataFolder = folder;
    }
    // From now on a purchase the host reports is durable before its call returns.
    PendingGrants::shared().open(folder);
}

void AppHost::setResourceFolder(const std::string& folder) {
    std::lock_guard lock(hostPaths().mutex);
    hostPaths().resources = HostPaths::Resources{folder, false};
}

void AppHost::setResourceArchive(const std::string& archivePath) {
    HostPaths& paths = hostPaths();
    std::lock_guard lock(paths.mutex);
    paths.resources = HostPaths::Resources{archivePath, true};
}

void AppHost::setConfigServerHost(const std::string& host) {
    // "http://host:port/" and "http://host:port" name the same server; the path brings its own slash.
    std::string trimmed = host;
    while (!trimmed.empty() && trimmed.back() == '/') {
        trimmed.pop_back();
    }
    std::lock_guard lock(hostPaths().mutex);
    hostPaths().configServerHost = trimmed;
}

void AppHost::surfaceCreated(int width, int height) {
    if (g_application.load() == nullptr) {
        startGame(width, height);
        return;
    }
    // The surface was re-created (after the background): its textures are gone, the game state is not.
    engine::TaskQueue::shared().bindGameThread();
    applyHostPaths(false);
    engine::Director* director = engine::Director::getInstance();
    director->setFrameSize({static_cast<float>(width), static_cast<float>(height)});
    engine::TextureCache::shared().reloadAllTextures();
    engine::NotificationCenter::getInstance().postNotification("event_come_to_foreground");
}

void AppHost::drawFrame() {
    // Before the start nothing runs: no queued call, no scene, nothing that could read the save.
    if (g_application.load() == nullptr &&
        !(g_waitingSurface && startGame(g_waitingSurface->first, g_waitingSurface->second))) {
        return;
    }
    engine::Director* director = engine::Director::getInstance();
    if (director->isEnded()) {
        return;
    }
    director->mainLoop();
    refreshFinished();
}

void AppHost::touchesBegin(int id, float x, float y) {
    dispatchTouch(engine::TouchPhase::Began, id, x, y);
}

void AppHost::touchesMove(int id, float x, float y) {
    dispatchTouch(engine::TouchPhase::Moved, id, x, y);
}

void AppHost::touchesEnd(int id, float x, float y) {
    dispatchTouch(engine::TouchPhase::Ended, id, x, y);
}

void AppHost::touchesCancel(int id, float x, float y) {
    dispatchTouch(engine::TouchPhase::Cancelled, id, x, y);
}

bool AppHost::keyDown(int keyCode) {
    engine::Director* director = engine::Director::getInstance();
    if (keyCode == kKeyBack) {
        director->handleBackKey();
        refreshFinished();
        return true;
    }
    if (keyCode == kKeyMenu) {
        director->handleMenuKey();
        return true;
    }
    return false;
}

void AppHost::pause() {
    if (GameApplication* app = g_application.load()) {
        app->enterBackground();
    }
    refreshFinished();
}

void AppHost::resume() {
    if (GameApplication* app = g_application.load()) {
        app->enterForeground();
    }
    refreshFinished();
}

bool AppHost::isFinished() {
    return g_finished.load();
}

GameApplication* AppHost::application() {
    return g_application.load();
}
