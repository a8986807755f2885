#include "engine/core/Application.h"

#include "engine/services/Settings.h"
#include "engine/ui/ResourcePurge.h"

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
    // The system may end the process in the background without another word: everything written
    // until now is made durable before the host hears back (bounded; a log line when the disk is late).
    Settings::shared().waitDurable();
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
