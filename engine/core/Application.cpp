#include "engine/core/Application.h"

#include "engine/services/Settings.h"

namespace engine {

namespace {
Application* g_application = nullptr;
}

Application::Application() {
    g_application = this;
}

Application::~Application() {
    if (g_application == this)
        g_application = nullptr;
}

Application* Application::getInstance() {
    return g_application;
}

bool Application::launch() {
    return applicationDidFinishLaunching();
}

void Application::enterBackground() {
    if (m_inBackground)
        return;
    m_inBackground = true;
    applicationDidEnterBackground();
    // The system may end the process in the background without another word: everything written
    // until now is made durable before the host hears back (bounded; a log line when the disk is late).
    Settings::shared().waitDurable();
}

void Application::enterForeground() {
    if (!m_inBackground)
        return;
    m_inBackground = false;
    applicationWillEnterForeground();
}

}  // namespace engine
