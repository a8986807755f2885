/*
 * Puts a director on an offscreen platform and reads each frame back as pixels. The headless
 * drivers must be chosen before the platform starts; if creating it fails, no scene is started.
 */
#include "support/OffscreenStage.h"

#include "support/DesktopTestSupport.h"

namespace desktop_test {

OffscreenStage::OffscreenStage(int width, int height) {
    useHeadlessSdlDrivers();
    m_platform = engine::DesktopPlatform::createOffscreen(width, height, &m_error);
    if (!m_platform)
        return;
    m_platform->attachToDirector();
    m_scene = engine::Scene::create();
    m_harness.director().runWithScene(m_scene.get());
}

const std::vector<uint8_t>& OffscreenStage::frame() {
    m_harness.runFrame();
    m_rgba.clear();
    m_width = m_height = 0;
    if (m_platform)
        m_platform->renderer().readPixels(m_width, m_height, m_rgba);
    return m_rgba;
}

}  // namespace desktop_test
