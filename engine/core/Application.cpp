#include "engine/core/Application.h"

#include "engine/ui/ResourcePurge.h"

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
    // A process in the background is the first one a phone kills for memory: it keeps only what the
    // screen on show holds.
    purgeUnusedResources(PurgeReason::Background);
}

void Application::enterForeground() {
    if (!m_inBackground)
        return;
    m_inBackground = false;
    applicationWillEnterForeground();
}

}  // namespace engine
