/*
 * Keeps a pointer to the application made last and passes background and foreground changes to the
 * game, dropping repeated reports.
 */
#include "engine/core/Application.h"

namespace engine {

namespace {
Application* g_application = nullptr;
}

Application::Application() {
    g_application = this;
}

Application::~Application() {
    // An older object destroyed late must not clear the pointer to a newer one.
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
}

void Application::enterForeground() {
    if (!m_inBackground)
        return;
    m_inBackground = false;
    applicationWillEnterForeground();
}

}  // namespace engine
