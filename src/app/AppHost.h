#pragma once

#include <string>

class GameApplication;

// What a platform's rendering surface calls, on its rendering thread (the game thread): the Android
// host's renderer through JNI, or a test standing in for it. The desktop program drives the engine
// itself and does not go through here.
class AppHost {
public:
    // Android key codes the host forwards.
    static constexpr int kKeyBack = 4;
    static constexpr int kKeyMenu = 82;

    // Set before the first surface: where the settings store lives, where the app's resource files
    // are, and the configuration server's host (e.g. "http://127.0.0.1:18080"). Any thread.
    // The data folder comes first of all: it opens the pending grants at once (so that a purchase
    // reported from then on is durable before its call returns), and the game starts only once it is
    // known. It is taken once: a second folder is ignored with a log line.
    static void setDataFolder(const std::string& folder);
    static void setResourceFolder(const std::string& folder);
    // Instead of a folder: a zip archive laid out as an app's assets (the app's package itself, whose
    // pack is under "assets/"). The later of the two calls wins.
    static void setResourceArchive(const std::string& archivePath);
    static void setConfigServerHost(const std::string& host);

    // The native initialisation: called with the surface's pixel size each time the rendering surface
    // is created. The first call starts the game (opens the save, loads the player, books the grants the
    // host reported before, binds the game thread, launches); later ones restore the graphics state.
    // Without a data folder yet it starts nothing: the first frame after the folder arrives starts.
    static void surfaceCreated(int width, int height);
    // One frame, timed by engine::clock(). Before the start it does nothing at all.
    static void drawFrame();
    // Touches in surface pixels, origin at the top-left.
    static void touchesBegin(int id, float x, float y);
    static void touchesMove(int id, float x, float y);
    static void touchesEnd(int id, float x, float y);
    static void touchesCancel(int id, float x, float y);
    // A device key; true when the game handles it (back and menu).
    static bool keyDown(int keyCode);
    // The app goes to the background / comes back.
    static void pause();
    static void resume();
    // True when the game has ended (the back key on the start screen, or leaving it for the
    // background): the host should close the app. Any thread: the answer is refreshed on the rendering
    // thread after each frame, key, pause and resume.
    static bool isFinished();

    // The application object, once the first surface has started the game.
    static GameApplication* application();
};
