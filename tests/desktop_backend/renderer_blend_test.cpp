// SdlRenderer on SDL's software renderer: blend functions, coverage of hand-blended quads, solid quads.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/backend/desktop/DesktopPlatform.h"
#include "engine/backend/desktop/SdlRenderer.h"
#include "support/DesktopTestSupport.h"

using desktop_test::describe;
using desktop_test::near;
using desktop_test::pixelAt;
using engine::BlendFactor;
using engine::BlendFunc;
using engine::Color4B;
using engine::Rect;

namespace {

// Draws quads over a known background with SdlRenderer, reads the frame back and compares single
// pixels with blend results worked out by hand. DrawTarget sets up either the offscreen surface or
// a GL renderer found by its driver name, and leaves a null renderer and an error text when it
// cannot. The blend table runs on each of these targets and skips the ones that are missing, while
// the fixture tests use the surface alone and fail without it. drawOver is the common path:
// background first, then the test's quads, then the read-back. Quad positions count y upwards and
// pixel rows count downwards, hence the many kH - y.
constexpr int kW = 96;
constexpr int kH = 64;
constexpr Color4B kBackground{100, 50, 200, 255};

// Mesa's GL driver keeps allocations for the life of the process and unloads itself with them still held;
// leak checking is paused while a GL renderer exists (the software targets cover our own code).
extern "C" void __lsan_disable() __attribute__((weak));
// Weak symbols have a null address when LeakSanitizer is not linked in, so both must be tested
// before they are called.
extern "C" void __lsan_enable() __attribute__((weak));

// Holds leak checking off for its lifetime. Each disable needs exactly one enable, because
// LeakSanitizer counts them and aborts on an unmatched enable; a copy would enable twice, so
// copying is deleted.
class LeakCheckPause {
public:
    LeakCheckPause() {
        if (__lsan_disable)
            __lsan_disable();
    }
    ~LeakCheckPause() {
        if (__lsan_enable)
            __lsan_enable();
    }
    LeakCheckPause(const LeakCheckPause&) = delete;
    LeakCheckPause& operator=(const LeakCheckPause&) = delete;
};

// Where a test draws: SDL's software renderer on an offscreen surface (what screenshots use), or a
// hardware-style renderer (OpenGL through Mesa) on a window of SDL's offscreen video driver.
class DrawTarget {
public:
    // Each early return leaves renderer() null with the reason in error, so callers test
    // renderer() before drawing. The destructor copes with a construction that stopped at any of
    // these points.
    explicit DrawTarget(const std::string& driver) {
        desktop_test::useHeadlessSdlDrivers();
        if (driver == "surface") {
            platform = engine::DesktopPlatform::createOffscreen(kW, kH, &error);
            return;
        }
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = SDL_GetError();
            return;
        }
        // Set only once the subsystem has started, so that the destructor quits it exactly as
        // often as it was started here.
        videoStarted = true;
        // Must come before the window and the renderer, since creating them loads the driver whose
        // allocations are to be ignored.
        pause = std::make_unique<LeakCheckPause>();
        window = SDL_CreateWindow("blend", 0, 0, kW, kH, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
        // SDL creates a renderer by index, so the list is searched for the wanted name. A missing
        // window skips the loop and ends in the same error branch as an unknown name or a failed
        // creation.
        for (int i = 0; window && i < SDL_GetNumRenderDrivers(); ++i) {
            SDL_RendererInfo info{};
            if (SDL_GetRenderDriverInfo(i, &info) == 0 && driver == info.name)
                sdl = SDL_CreateRenderer(window, i, SDL_RENDERER_ACCELERATED);
        }
        if (!sdl) {
            error = "no " + driver + " renderer here: " + SDL_GetError();
            return;
        }
        own = std::make_unique<engine::SdlRenderer>(sdl);
        // Presenting leaves the back buffer's contents undefined, and the tests read the pixels
        // after endFrame.
        own->setPresentOnEndFrame(false);
    }
    // Tears down in reverse order of creation: the SdlRenderer while its SDL_Renderer still
    // exists, then that renderer, its window and the video subsystem. The leak pause ends last, so
    // that the driver's own shutdown is covered too.
    ~DrawTarget() {
        own.reset();
        if (sdl)
            SDL_DestroyRenderer(sdl);
        if (window)
            SDL_DestroyWindow(window);
        if (videoStarted)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        pause.reset();
    }
    engine::SdlRenderer* renderer() { return platform ? &platform->renderer() : own.get(); }

    std::string error;

private:
    std::unique_ptr<engine::DesktopPlatform> platform;
    SDL_Window* window = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<engine::SdlRenderer> own;
    std::unique_ptr<LeakCheckPause> pause;
    bool videoStarted = false;
};

// Draws the background, then `quads`, and reads the frame back.
std::vector<uint8_t> drawOver(engine::SdlRenderer& r, const std::vector<engine::DrawQuad>& quads) {
    engine::DrawList list;
    // An opaque quad over the whole frame gives every pixel a known destination colour before the
    // blends under test.
    list.addQuad(desktop_test::quadOver(Rect(0, 0, kW, kH), nullptr, kBackground));
    for (const engine::DrawQuad& q : quads)
        list.addQuad(q);
    r.beginFrame(desktop_test::identityViewport(kW, kH));
    r.submit(list);
    r.endFrame();
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    // Non-fatal checks, because a function that returns a value cannot use ASSERT; the caller
    // still gets the buffer when one fails.
    EXPECT_TRUE(r.readPixels(w, h, rgba));
    EXPECT_EQ(w, kW);
    EXPECT_EQ(h, kH);
    return rgba;
}

class RendererBlendTest : public ::testing::Test {
protected:
    // The surface target is required, so a missing renderer is a failure here and not a skip.
    void SetUp() override { ASSERT_TRUE(target.renderer()) << target.error; }
    std::vector<uint8_t> draw(const std::vector<engine::DrawQuad>& quads) {
        return drawOver(*target.renderer(), quads);
    }
    DrawTarget target{"surface"};
};

// The source is texel times vertex colour, alpha included. For a texel red of 200 at alpha 128
// over a red of 100, additive gives 100 + 200 * 128 / 255 = 200, and brightening gives 100 + 100 *
// (200 / 255) * (128 / 255) = 139. Sums above 255 are cut to 255, as in additive_opaque.
struct BlendCase {
    const char* name;
    BlendFunc blend;
    Color4B texel;
    Color4B vertex;
    Color4B expected;
};

// Background (100, 50, 200) under a picture of (200, 100, 40). The source counts once with its alpha:
// normal mixes, additive adds src × alpha, brightening adds dst × src × alpha.
const BlendCase kBlendCases[] = {
    {"normal_opaque", BlendFunc::normal(), {200, 100, 40, 255}, {255, 255, 255, 255}, {200, 100, 40, 255}},
    {"normal_half_texel",
     BlendFunc::normal(),
     {200, 100, 40, 128},
     {255, 255, 255, 255},
     {150, 75, 120, 255}},
    {"normal_tinted", BlendFunc::normal(), {200, 100, 40, 255}, {128, 128, 128, 255}, {100, 50, 20, 255}},
    {"additive_opaque",
     BlendFunc::additive(),
     {200, 100, 40, 255},
     {255, 255, 255, 255},
     {255, 150, 240, 255}},
    {"additive_half_texel",
     BlendFunc::additive(),
     {200, 100, 40, 128},
     {255, 255, 255, 255},
     {200, 100, 220, 255}},
    {"additive_half_opacity",
     BlendFunc::additive(),
     {200, 100, 40, 255},
     {255, 255, 255, 128},
     {200, 100, 220, 255}},
    {"additive_transparent_texel",
     BlendFunc::additive(),
     {255, 255, 255, 0},
     {255, 255, 255, 255},
     {100, 50, 200, 255}},
    {"brighten_opaque",
     BlendFunc::brighten(),
     {200, 100, 40, 255},
     {255, 255, 255, 255},
     {178, 70, 231, 255}},
    {"brighten_half_texel",
     BlendFunc::brighten(),
     {200, 100, 40, 128},
     {255, 255, 255, 255},
     {139, 60, 216, 255}},
    {"brighten_tinted_red",
     BlendFunc::brighten(),
     {200, 100, 40, 255},
     {255, 0, 0, 255},
     {178, 50, 200, 255}},
    {"brighten_transparent_texel",
     BlendFunc::brighten(),
     {255, 255, 255, 0},
     {255, 255, 255, 255},
     {100, 50, 200, 255}},
    // Premultiplied-style normal: the same look as normal.
    {"one_one_minus_src_alpha",
     {BlendFactor::One, BlendFactor::OneMinusSrcAlpha},
     {200, 100, 40, 128},
     {255, 255, 255, 255},
     {150, 75, 120, 255}},
};

const char* const kTargets[] = {"surface", "opengl", "opengles2"};

// Each of the 12 blend cases runs on each of the 3 targets, 36 tests in all, so every renderer is
// held to the same expected colours.
class BlendTable : public ::testing::TestWithParam<std::tuple<const char*, BlendCase>> {};

TEST_P(BlendTable, QuadOverKnownBackgroundGivesTheBlendedColour) {
    DrawTarget target(std::get<0>(GetParam()));
    if (!target.renderer())
        GTEST_SKIP() << target.error;
    const BlendCase& c = std::get<1>(GetParam());
    auto texture = desktop_test::solidTexture(4, 4, c.texel);
    const std::vector<uint8_t> rgba = drawOver(
        *target.renderer(), {desktop_test::quadOver(Rect(16, 16, 32, 32), texture.get(), c.vertex, c.blend)});
    // The quad spans 16 to 48 both ways, so (32, 32) is its centre. The two later samples lie 12
    // points beyond its right edge and 6 points below its bottom edge.
    const Color4B inside = pixelAt(rgba, kW, 32, kH - 32);
    EXPECT_TRUE(near(inside, c.expected, 3))
        << "got " << describe(inside) << ", want " << describe(c.expected);
    // Next to the quad the background is untouched.
    const Color4B outside = pixelAt(rgba, kW, 60, kH - 32);
    EXPECT_TRUE(near(outside, kBackground, 0)) << describe(outside);
    const Color4B below = pixelAt(rgba, kW, 32, kH - 10);
    EXPECT_TRUE(near(below, kBackground, 0)) << describe(below);
}

INSTANTIATE_TEST_SUITE_P(Functions, BlendTable,
                         ::testing::Combine(::testing::ValuesIn(kTargets), ::testing::ValuesIn(kBlendCases)),
                         [](const ::testing::TestParamInfo<std::tuple<const char*, BlendCase>>& info) {
                             // The driver name comes first because case names repeat across
                             // targets, for example opengl_brighten_opaque.
                             return std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

// Where the renderer does custom modes, brightening needs no read-back.
TEST(RendererBlendGpu, BrighteningIsACustomModeWhereTheRendererHasThem) {
    DrawTarget target("opengl");
    if (!target.renderer())
        GTEST_SKIP() << target.error;
    auto texture = desktop_test::solidTexture(4, 4, {200, 100, 40, 128});
    engine::SdlRenderer& r = *target.renderer();
    const std::vector<uint8_t> rgba =
        drawOver(r, {desktop_test::quadOver(Rect(16, 16, 32, 32), texture.get(), {255, 255, 255, 255},
                                            BlendFunc::brighten())});
    // The counter describes the last frame drawn, so it is read after drawOver. Zero shows that
    // the GPU did the blending, and the pixel check below shows that it did so correctly.
    EXPECT_EQ(r.softwareBlendedLastFrame(), 0u);
    EXPECT_EQ(r.planFor(BlendFunc::brighten(), nullptr).path, engine::SdlRenderer::BlendPath::Custom);
    EXPECT_TRUE(near(pixelAt(rgba, kW, 32, kH - 32), {139, 60, 216, 255}, 3));
}

// The second draw shows that the count starts afresh with each frame, and that textured additive
// quads are left to SDL even on the software renderer.
TEST_F(RendererBlendTest, SoftwareRendererBlendsBrighteningByHandAndSaysSo) {
    auto texture = desktop_test::solidTexture(4, 4, {200, 100, 40, 255});
    draw({desktop_test::quadOver(Rect(16, 16, 32, 32), texture.get(), {255, 255, 255, 255},
                                 BlendFunc::brighten())});
    EXPECT_EQ(target.renderer()->softwareBlendedLastFrame(), 1u);
    draw({desktop_test::quadOver(Rect(16, 16, 32, 32), texture.get(), {255, 255, 255, 255},
                                 BlendFunc::additive())});
    EXPECT_EQ(target.renderer()->softwareBlendedLastFrame(), 0u);
}

TEST_F(RendererBlendTest, NormalAndAdditiveAreExactBuiltInModes) {
    using Path = engine::SdlRenderer::BlendPath;
    // preferredPlan is static and knows nothing of the renderer in use. It names a custom mode for
    // brightening even though the surface renderer in this fixture ends up blending it by hand.
    EXPECT_EQ(engine::SdlRenderer::preferredPlan(BlendFunc::normal()).mode, SDL_BLENDMODE_BLEND);
    EXPECT_EQ(engine::SdlRenderer::preferredPlan(BlendFunc::additive()).mode, SDL_BLENDMODE_ADD);
    EXPECT_EQ(engine::SdlRenderer::preferredPlan(BlendFunc::brighten()).path, Path::Custom);
}

// A diamond (a quad turned 45 degrees) drawn by hand covers the same pixels SDL's own rasteriser does.
TEST_F(RendererBlendTest, HandBlendedQuadCoversWhatSdlWouldCover) {
    auto texture = desktop_test::solidTexture(4, 4, {255, 255, 255, 255});
    // quadOver supplies texels, colour and blend; the unit rectangle is a placeholder whose
    // corners are replaced by a diamond centred on (48, 32).
    auto diamond = [&](BlendFunc blend) {
        engine::DrawQuad q =
            desktop_test::quadOver(Rect(0, 0, 1, 1), texture.get(), {255, 255, 255, 255}, blend);
        q.vertices[0].position = {48, 12};
        q.vertices[1].position = {68, 32};
        q.vertices[2].position = {48, 52};
        q.vertices[3].position = {28, 32};
        return q;
    };
    // Counts every pixel that differs from the background at all, so a pixel on the diamond's edge
    // counts as fully covered. White changes the background under both blends, so the count
    // measures coverage and not colour.
    auto changedPixels = [&](const std::vector<uint8_t>& rgba) {
        int changed = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                changed += near(pixelAt(rgba, kW, x, y), kBackground, 0) ? 0 : 1;
        return changed;
    };
    const std::vector<uint8_t> bySdl = draw({diamond(BlendFunc::normal())});
    // Brightening is what sends the same shape down the hand-blended path on this renderer.
    const std::vector<uint8_t> byHand = draw({diamond(BlendFunc::brighten())});
    const int sdlCount = changedPixels(bySdl);
    const int handCount = changedPixels(byHand);
    // A 20-point half-diagonal: 800 pixels of area.
    EXPECT_NEAR(sdlCount, 800, 60);
    // Allows 5 percent of difference along the slanted edges, about 40 pixels of 800.
    EXPECT_NEAR(handCount, sdlCount, sdlCount / 20);
    // The bounding box's corners stay as they were; the centre is brightened.
    EXPECT_TRUE(near(pixelAt(byHand, kW, 30, kH - 14), kBackground, 0));
    EXPECT_TRUE(near(pixelAt(byHand, kW, 66, kH - 50), kBackground, 0));
    // Brightening with white doubles the background: 100 and 50 become 200 and 100, and 200 is cut
    // at 255.
    EXPECT_TRUE(near(pixelAt(byHand, kW, 48, kH - 32), {200, 100, 255, 255}, 2));
}

TEST_F(RendererBlendTest, HandBlendedQuadsKeepPaintersOrderWithTheirNeighbours) {
    auto white = desktop_test::solidTexture(2, 2, {255, 255, 255, 255});
    auto red = desktop_test::solidTexture(2, 2, {255, 0, 0, 255});
    // Brighten over a grey square, then a red square drawn over part of it.
    const std::vector<uint8_t> rgba = draw({
        desktop_test::quadOver(Rect(10, 10, 40, 40), nullptr, {100, 100, 100, 255}),
        desktop_test::quadOver(Rect(10, 10, 40, 40), white.get(), {255, 255, 255, 255},
                               BlendFunc::brighten()),
        desktop_test::quadOver(Rect(30, 10, 20, 40), red.get(), {255, 255, 255, 255}),
    });
    // Left of the red square, 100 + 100 * 255 / 255 = 200. If the grey were not yet drawn when the
    // brightening reads the frame, the result would come from the background instead: (200, 100,
    // 255).
    EXPECT_TRUE(near(pixelAt(rgba, kW, 20, kH - 30), {200, 200, 200, 255}, 2))
        << describe(pixelAt(rgba, kW, 20, kH - 30));
    // Inside the red square, which spans x 30 to 50 and is drawn last, so it must hide the
    // brightened grey completely.
    EXPECT_TRUE(near(pixelAt(rgba, kW, 40, kH - 30), {255, 0, 0, 255}, 0))
        << describe(pixelAt(rgba, kW, 40, kH - 30));
}

TEST_F(RendererBlendTest, SolidQuadsUseTheirColourAndAlpha) {
    const std::vector<uint8_t> rgba = draw({
        desktop_test::quadOver(Rect(0, 0, 48, 64), nullptr, {0, 255, 0, 255}),
        desktop_test::quadOver(Rect(48, 0, 48, 64), nullptr, {255, 255, 255, 128}),
    });
    EXPECT_TRUE(near(pixelAt(rgba, kW, 20, 20), {0, 255, 0, 255}, 0));
    // White at alpha 128 keeps 127/255 of the background: 100 * 127 / 255 + 128 = 178, and
    // likewise 153 and 228. The quads fill the full height, so the row needs no flipping.
    EXPECT_TRUE(near(pixelAt(rgba, kW, 70, 20), {178, 153, 228, 255}, 2))
        << describe(pixelAt(rgba, kW, 70, 20));
}

// SDL's software fill ignores the additive mode for untextured triangles; those quads are blended by hand.
TEST_F(RendererBlendTest, AdditiveSolidQuadsAddTheirColour) {
    // A null texture makes these solid quads; the half with alpha 128 shows that alpha weights the
    // added colour.
    const std::vector<uint8_t> rgba = draw({
        desktop_test::quadOver(Rect(0, 0, 48, 64), nullptr, {100, 40, 20, 128}, BlendFunc::additive()),
        desktop_test::quadOver(Rect(48, 0, 48, 64), nullptr, {100, 40, 20, 255}, BlendFunc::additive()),
    });
    // 100, 50, 200 plus 100, 40, 20 weighted by 128/255, then by 1.
    EXPECT_TRUE(near(pixelAt(rgba, kW, 20, 20), {150, 70, 210, 255}, 2))
        << describe(pixelAt(rgba, kW, 20, 20));
    EXPECT_TRUE(near(pixelAt(rgba, kW, 70, 20), {200, 90, 220, 255}, 2))
        << describe(pixelAt(rgba, kW, 70, 20));
}

TEST_F(RendererBlendTest, ATextureFreedWhileTheRendererLivesIsDroppedSafely) {
    {
        // The inner block drops the test's reference while the renderer lives on. The quad keeps
        // only a raw pointer, so it has to be drawn inside the block.
        auto texture = desktop_test::solidTexture(4, 4, {200, 100, 40, 255});
        // Showing parts of texels, it is drawn from an SDL texture of its own (not the atlas).
        engine::DrawQuad quad =
            desktop_test::quadOver(Rect(16, 16, 32, 32), texture.get(), {255, 255, 255, 255});
        // Moves the corners from 0 and 4 to 0.5 and 3.5, the middles of the outer texels.
        for (auto& vertex : quad.vertices)
            vertex.texel = {vertex.texel.x == 0 ? 0.5f : 3.5f, vertex.texel.y == 0 ? 0.5f : 3.5f};
        draw({quad});
        // Without a backend handle there would be nothing to forget, and the rest of the test
        // would prove nothing.
        ASSERT_NE(texture->backendHandle(), nullptr);
    }
    // The next frame forgets the freed handle; ASan reports any use after free.
    const std::vector<uint8_t> rgba = draw({});
    // The centre of the former quad must show plain background again.
    EXPECT_TRUE(near(pixelAt(rgba, kW, 32, 32), kBackground, 0));
}

}  // namespace
