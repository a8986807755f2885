/*
 * Compares rendered frames and supplies what the ES 2.0 tests need around that: contexts, test
 * pictures, picture files and a pause in leak checking. A test opens a context, draws pictures
 * from patternTexture, and hands two read-back frames to compareFrames, whose result describe
 * turns into a failure message. Frames are tightly packed RGBA8 rows, so pixel (x, y) starts at
 * byte (y * width + x) * 4.
 */
#include "support/GlTestSupport.h"

#include <algorithm>
#include <cstdlib>

#include "engine/services/Texture2D.h"

// Weak, so that a build without the leak sanitizer still links; the address is then null and has
// to be tested before the call.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace gles2_test {

FrameDifference compareFrames(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width,
                              int height, int tolerance) {
    FrameDifference d;
    d.width = width;
    d.height = height;
    const size_t pixels = size_t(width) * size_t(height);
    // Too short a buffer counts as wholly different, which also keeps the loops below inside both
    // vectors.
    if (a.size() < pixels * 4 || b.size() < pixels * 4) {
        d.beyond = 1;
        d.maxChannel = 255;
        return d;
    }
    // Takes pixel indices, not byte offsets, and leaves alpha out.
    auto channelDistance = [&](size_t i, size_t j) {
        int worst = 0;
        for (size_t c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(int(a[i * 4 + c]) - int(b[j * 4 + c])));
        return worst;
    };
    size_t beyond = 0;
    for (size_t i = 0; i < pixels; ++i) {
        const int x = int(i % size_t(width)), y = int(i / size_t(width));
        // The closest of the other picture's pixels at most one away.
        int worst = channelDistance(i, i);
        // Neighbours are tried only while the pixel is beyond the tolerance. With a tolerance of
        // 6, a distance of 40 in place and 3 next door counts as 3, while a 5 in place stays 5.
        for (int dy = -1; dy <= 1 && worst > tolerance; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= width || ny >= height)
                    continue;
                worst = std::min(worst, channelDistance(i, size_t(ny) * size_t(width) + size_t(nx)));
            }
        }
        d.maxChannel = std::max(d.maxChannel, worst);
        if (worst > tolerance) {
            if (beyond == 0) {
                d.firstX = int(i % size_t(width));
                d.firstY = int(i / size_t(width));
            }
            ++beyond;
        }
    }
    // An empty frame gives 0 rather than the NaN of 0 / 0, which would fail every comparison.
    d.beyond = pixels ? double(beyond) / double(pixels) : 0;
    return d;
}

std::string describe(const FrameDifference& d) {
    return std::to_string(d.width) + "x" + std::to_string(d.height) + ": " + std::to_string(d.beyond * 100) +
           "% of pixels beyond the tolerance, largest channel difference " + std::to_string(d.maxChannel) +
           ", first at (" + std::to_string(d.firstX) + ", " + std::to_string(d.firstY) + ")";
}

LeakCheckPause::LeakCheckPause() {
    if (__lsan_disable)
        __lsan_disable();
}

// Makes the same test as the constructor, so disable and enable stay paired.
LeakCheckPause::~LeakCheckPause() {
    if (__lsan_enable)
        __lsan_enable();
}

// The variable is set before the context is created, and the last argument of 0 leaves a value
// already in the environment alone.
std::unique_ptr<engine::EglOffscreenContext> openContext(int width, int height, std::string& why) {
    // Mesa's software rasteriser draws on the calling thread: its worker threads synchronise in ways a
    // thread checker cannot see, and the pictures are the same either way.
    ::setenv("LP_NUM_THREADS", "0", 0);
    return engine::EglOffscreenContext::create(width, height, &why);
}

void keepPictures(const std::string& name, int width, int height, const std::vector<uint8_t>& gles2,
                  const std::vector<uint8_t>& desktop) {
    const char* folder = std::getenv("BINGO_GLES2_TEST_PICTURES");
    if (!folder)
        return;
    // Works on a copy, so the caller's frames keep their alpha while the files show no
    // transparency.
    auto opaque = [](std::vector<uint8_t> rgba) {
        for (size_t i = 3; i < rgba.size(); i += 4)
            rgba[i] = 255;
        return rgba;
    };
    engine::writePng(std::string(folder) + "/" + name + "-gles2.png", width, height, opaque(gles2), nullptr);
    engine::writePng(std::string(folder) + "/" + name + "-desktop.png", width, height, opaque(desktop),
                     nullptr);
    // Where they differ: white beyond a difference of 6, grey levels below.
    std::vector<uint8_t> difference(gles2.size(), 0);
    for (size_t i = 0; i + 3 < gles2.size() && i + 3 < desktop.size(); i += 4) {
        int worst = 0;
        for (size_t c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(int(gles2[i + c]) - int(desktop[i + c])));
        // A difference of 1 gives 16 and 6 gives 96; from 7 on it is white. Only equal positions
        // are compared, so an edge one pixel off shows here even where compareFrames accepts it.
        const auto level = uint8_t(worst > 6 ? 255 : worst * 16);
        difference[i] = difference[i + 1] = difference[i + 2] = level;
        difference[i + 3] = 255;
    }
    engine::writePng(std::string(folder) + "/" + name + "-difference.png", width, height, difference,
                     nullptr);
}

engine::RefPtr<engine::Texture2D> patternTexture(int width, int height, uint8_t seed, bool translucent) {
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
            // 6 x 6 blocks alternating a gradient and its inverse: a flipped, turned or shifted picture
            // shows at once, while one texel more or less at a block's edge (the two renderers' nearest
            // sampling rounds differently) stays small.
            const bool inverse = ((x / 6) + (y / 6)) % 2 == 1;
            // Runs from 0 at the left to 255 at the last column; the max avoids dividing by zero
            // when the picture is one texel wide.
            const auto gx = uint8_t((x * 255) / std::max(1, width - 1));
            const auto gy = uint8_t((y * 255) / std::max(1, height - 1));
            p[0] = inverse ? uint8_t(255 - gx) : gx;
            p[1] = inverse ? uint8_t(255 - gy) : gy;
            // Wraps at 256: seed 4 gives 148, and 268 - 256 = 12 in the inverse blocks.
            p[2] = uint8_t(seed * 37 + (inverse ? 120 : 0));
            p[3] = translucent ? uint8_t(64 + (x * 191) / std::max(1, width - 1)) : 255;
        }
    }
    return engine::Texture2D::createWithPixels(width, height, std::move(rgba),
                                               "pattern" + std::to_string(seed));
}

}  // namespace gles2_test
