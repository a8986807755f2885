#pragma once

#include "engine/core/Application.h"

// The game's application object: starts the configuration check and handles the app going to the
// background and coming back.
class GameApplication : public engine::Application {
public:
    // Node tag of the start-up configuration check scene (and of its layer); no other scene uses it.
    static constexpr int kCheckSceneTag = 88;

    // True after every trip to the background: the server time read at start-up is stale until the
    // lobby has fetched it again (whoever stores a fresh "currentTime" sets it back to false).
    static bool needRefreshTime;

    // Posted when the app goes to the background, where the system may end it without a word: what a
    // screen holds only in memory must be saved now.
    static constexpr const char* kDidEnterBackground = "APP_DID_ENTER_BACKGROUND";

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // True once going to the background during the configuration check has ended the director: the
    // host then closes the app.
    bool closeRequested() const { return m_closeRequested; }

private:
    void logTables() const;

    bool m_closeRequested = false;
};
