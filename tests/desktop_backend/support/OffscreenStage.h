#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/backend/desktop/DesktopPlatform.h"
#include "engine/backend/headless/HeadlessHarness.h"
#include "engine/core/Scene.h"

namespace desktop_test {

// The director drawing through SdlRenderer into an offscreen surface of the given pixel size
// (letterboxed onto the 960 x 640 design area).
class OffscreenStage {
public:
    OffscreenStage(int width, int height);
    bool ok() const { return m_platform != nullptr; }
    const std::string& error() const { return m_error; }

    engine::HeadlessHarness& harness() { return m_harness; }
    engine::DesktopPlatform& platform() { return *m_platform; }
    engine::Scene* scene() { return m_scene.get(); }

    // Runs one frame and reads it back.
    const std::vector<uint8_t>& frame();
    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    engine::HeadlessHarness m_harness;  // first: it resets the director before the platform attaches
    std::unique_ptr<engine::DesktopPlatform> m_platform;
    engine::RefPtr<engine::Scene> m_scene;
    std::vector<uint8_t> m_rgba;
    std::string m_error;
    int m_width = 0;
    int m_height = 0;
};

}  // namespace desktop_test
