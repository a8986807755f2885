#pragma once

#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"

namespace engine {

// The headless renderer: draws nothing, keeps a copy of the last frame for tests.
class RecordingRenderer final : public Renderer {
public:
    void beginFrame(const Viewport& viewport) override { m_viewport = viewport; }
    void submit(const DrawList& frame) override { m_last = frame; }
    void endFrame() override { ++m_frames; }

    const DrawList& lastFrame() const { return m_last; }
    const Viewport& viewport() const { return m_viewport; }
    uint64_t frameCount() const { return m_frames; }

private:
    DrawList m_last;
    Viewport m_viewport;
    uint64_t m_frames = 0;
};

}  // namespace engine
