#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/desktop/DesktopPlatform.h"
#include "engine/backend/gles2/Gles2Renderer.h"
#include "engine/backend/gles2/offscreen/EglOffscreenContext.h"
#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"
#include "engine/services/Texture2D.h"

namespace gles2_test {

// The game's design size, the frame size of most tests here.
inline constexpr int kDesignWidth = 960;
inline constexpr int kDesignHeight = 640;

// How far two RGBA8 frames of one size are apart. Each pixel of the first is compared with the closest
// of the second's pixels at most one pixel away (same place or a neighbour): the two renderers'
// nearest sampling may put a texel's edge one pixel apart, which is not a difference in the picture.
struct FrameDifference {
    int maxChannel = 0;  // the largest difference of any colour channel (closest neighbour)
    double beyond = 0;   // share of pixels with a channel differing by more than the tolerance
    int width = 0;
    int height = 0;
    int firstX = -1;  // the first pixel beyond the tolerance (for messages)
    int firstY = -1;
};
FrameDifference compareFrames(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width,
                              int height, int tolerance);
std::string describe(const FrameDifference& d);

// Mesa's driver keeps allocations for the life of the process; leak checking pauses while a context is
// open (the sanitizers still check our code, and the desktop targets cover it without GL).
class LeakCheckPause {
public:
    LeakCheckPause();
    ~LeakCheckPause();
    LeakCheckPause(const LeakCheckPause&) = delete;
    LeakCheckPause& operator=(const LeakCheckPause&) = delete;
};

// An offscreen ES 2.0 context, or the reason there is none (the test then skips).
std::unique_ptr<engine::EglOffscreenContext> openContext(int width, int height, std::string& why);

// Draws one draw list with a renderer (the ES 2.0 one or the SDL one) and reads the frame back.
template <class AnyRenderer>
bool drawWith(AnyRenderer& renderer, const engine::Viewport& viewport, const engine::DrawList& list,
              std::vector<uint8_t>& rgba) {
    renderer.beginFrame(viewport);
    renderer.submit(list);
    renderer.endFrame();
    int w = 0, h = 0;
    return renderer.readPixels(w, h, rgba);
}

// Writes both frames when BINGO_GLES2_TEST_PICTURES names a folder (to look at a failure).
void keepPictures(const std::string& name, int width, int height, const std::vector<uint8_t>& gles2,
                  const std::vector<uint8_t>& desktop);

// A picture with structure everywhere (gradient blocks), so a misplaced or turned picture shows.
engine::RefPtr<engine::Texture2D> patternTexture(int width, int height, uint8_t seed, bool translucent);

}  // namespace gles2_test
