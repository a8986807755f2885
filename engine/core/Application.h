#pragma once

namespace engine {

// The game's application object. A backend creates it, calls launch() once, drives the director's main
// loop and forwards the platform's background/foreground changes.
class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The live application, or nullptr.
    static Application* getInstance();

    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    // Backend entry points.
    bool launch();
    void enterBackground();
    void enterForeground();
    bool isInBackground() const { return m_inBackground; }

private:
    bool m_inBackground = false;
};

}  // namespace engine
