/*
 * Builds the inputs and reads the outputs of the renderer tests: generated textures, a one-to-one
 * viewport and quads go in, and single pixels come out to be compared and printed. Textures and
 * read-back frames share one layout, four bytes per pixel in rows without padding. Quads have y
 * pointing up while pixel rows run down, so quadOver flips the texture coordinates and callers of
 * pixelAt flip the row themselves.
 */
#include "support/DesktopTestSupport.h"

#include <cstdio>
#include <cstdlib>

namespace desktop_test {

// Overwrites whatever the environment holds, for the whole process. SDL reads the values as it
// starts, so this has to run before any SDL initialisation.
void useHeadlessSdlDrivers() {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Windows get the software renderer too: the same pixels everywhere, and no GL driver in the process
    // unless a test asks for one by name.
    ::setenv("SDL_RENDER_DRIVER", "software", 1);
    // ...and a window's own pixels stay plain memory rather than a GL texture behind the window.
    ::setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
}

engine::RefPtr<engine::Texture2D> solidTexture(int width, int height, engine::Color4B colour) {
    return twoColourTexture(width, height, colour, colour);
}

engine::RefPtr<engine::Texture2D> twoColourTexture(int width, int height, engine::Color4B left,
                                                   engine::Color4B right) {
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The halving rounds down: width 8 gives four columns each, while width 1 takes only
            // the right colour. solidTexture passes the same colour twice, so it is unaffected.
            const engine::Color4B c = x < width / 2 ? left : right;
            uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
    return engine::Texture2D::createWithPixels(width, height, std::move(rgba), "test");
}

engine::Viewport identityViewport(int width, int height) {
    engine::Viewport v;
    v.frameSize = {float(width), float(height)};
    v.designSize = {float(width), float(height)};
    v.viewportPx = engine::Rect(0, 0, float(width), float(height));
    v.scale = 1;
    return v;
}

engine::DrawQuad quadOver(const engine::Rect& rect, const engine::Texture2D* texture, engine::Color4B colour,
                          engine::BlendFunc blend) {
    engine::DrawQuad q;
    q.texture = texture;
    // Texture coordinates are in texels, not 0..1. A null texture makes a solid quad, whose
    // coordinates carry no meaning.
    const float w = texture ? float(texture->pixelsWide()) : 1;
    const float h = texture ? float(texture->pixelsHigh()) : 1;
    // The lower edge gets v = h, the picture's last row, so that the picture stands upright.
    q.vertices[0] = {{rect.minX(), rect.minY()}, {0, h}};
    q.vertices[1] = {{rect.maxX(), rect.minY()}, {w, h}};
    q.vertices[2] = {{rect.maxX(), rect.maxY()}, {w, 0}};
    q.vertices[3] = {{rect.minX(), rect.maxY()}, {0, 0}};
    q.color = colour;
    q.blend = blend;
    return q;
}

// There is no bounds check: x must be below width and y must be a row of the frame, counted from
// the top.
engine::Color4B pixelAt(const std::vector<uint8_t>& rgba, int width, int x, int y) {
    const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

std::string describe(engine::Color4B c) {
    // The longest text, "(255, 255, 255, 255)", needs 21 bytes with its terminator.
    char text[48];
    std::snprintf(text, sizeof text, "(%d, %d, %d, %d)", c.r, c.g, c.b, c.a);
    return text;
}

// The tolerance is inclusive and applies to each channel by itself. Alpha is not compared.
bool near(engine::Color4B actual, engine::Color4B expected, int tolerance) {
    return std::abs(int(actual.r) - int(expected.r)) <= tolerance &&
           std::abs(int(actual.g) - int(expected.g)) <= tolerance &&
           std::abs(int(actual.b) - int(expected.b)) <= tolerance;
}

}  // namespace desktop_test
