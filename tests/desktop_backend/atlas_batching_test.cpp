// SdlRenderer's atlas (turned on) on SDL's software renderer: quads of many pictures go out in one call and
// give the pixels that one SDL_RenderCopyEx per picture gives; released pictures leave their pages.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/backend/desktop/SdlQuadShapes.h"
#include "engine/backend/desktop/SdlRenderer.h"
#include "engine/core/Random.h"
#include "engine/render/DrawList.h"
#include "engine/services/Texture2D.h"
#include "support/DesktopTestSupport.h"

using engine::Color4B;
using engine::DrawQuad;
using engine::RefPtr;
using engine::Texture2D;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

// A surface with SDL's software renderer on it, cleared to one colour.
struct Target {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    Target() {
        surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
        if (surface)
            sdl = SDL_CreateSoftwareRenderer(surface);
    }
    ~Target() {
        if (sdl)
            SDL_DestroyRenderer(sdl);
        if (surface)
            SDL_FreeSurface(surface);
    }
    std::vector<uint8_t> pixels() const {
        const auto* bytes = static_cast<const uint8_t*>(surface->pixels);
        return std::vector<uint8_t>(bytes, bytes + size_t(surface->pitch) * size_t(kHeight));
    }
};

// The SDL renderer with its atlas on, drawing whole frames on a fresh target.
struct AtlasFrames {
    Target target;
    engine::SdlRenderer renderer{target.sdl};
    AtlasFrames() {
        renderer.setAtlas(true);
        renderer.setPresentOnEndFrame(false);
    }
    void frame(const engine::DrawList& list) {
        renderer.beginFrame(desktop_test::identityViewport(kWidth, kHeight));
        renderer.submit(list);
        renderer.endFrame();
    }
};

RefPtr<Texture2D> noisePicture(engine::Rand48& random, int width, int height) {
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = uint8_t(random.next() >> 8);
    // Some texels opaque, the rest see-through to some degree.
    for (size_t i = 3; i < rgba.size(); i += 12)
        rgba[i] = 255;
    return Texture2D::createWithPixels(width, height, std::move(rgba), "noise");
}

// One picture drawn upright over `box` (design points, y up), mirrored as `flip` says, tinted.
struct Sprite {
    const Texture2D* picture;
    SDL_FRect box;  // x, y (bottom), width, height in design points
    int flip;       // SDL_RendererFlip bits
    Color4B colour;
};

DrawQuad quadOf(const Sprite& s) {
    const float w = float(s.picture->pixelsWide()), h = float(s.picture->pixelsHigh());
    float left = 0, right = w, top = 0, bottom = h;
    if (s.flip & SDL_FLIP_HORIZONTAL)
        std::swap(left, right);
    if (s.flip & SDL_FLIP_VERTICAL)
        std::swap(top, bottom);
    DrawQuad q;
    q.texture = s.picture;
    const float x0 = s.box.x, y0 = s.box.y, x1 = s.box.x + s.box.w, y1 = s.box.y + s.box.h;
    q.vertices[0] = {{x0, y0}, {left, bottom}};
    q.vertices[1] = {{x1, y0}, {right, bottom}};
    q.vertices[2] = {{x1, y1}, {right, top}};
    q.vertices[3] = {{x0, y1}, {left, top}};
    q.color = s.colour;
    return q;
}

// What one SDL_RenderCopyEx per picture, from a texture of its own, draws (as this renderer did before
// it had the atlas).
std::vector<uint8_t> drawnByCopies(const std::vector<Sprite>& sprites) {
    Target target;
    SDL_SetRenderDrawBlendMode(target.sdl, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(target.sdl, 0, 0, 0, 255);
    SDL_RenderClear(target.sdl);
    std::vector<SDL_Texture*> textures;
    for (const Sprite& s : sprites) {
        SDL_Texture* t = SDL_CreateTexture(target.sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                           s.picture->pixelsWide(), s.picture->pixelsHigh());
        SDL_UpdateTexture(t, nullptr, s.picture->data(), s.picture->pixelsWide() * 4);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(t, s.colour.r, s.colour.g, s.colour.b);
        SDL_SetTextureAlphaMod(t, s.colour.a);
        // The copy's rectangle worked out from the quad's corners in frame pixels, as the renderer's own
        // copies were.
        const DrawQuad q = quadOf(s);
        SDL_Vertex corners[4];
        for (int i = 0; i < 4; ++i)
            corners[i].position =
                SDL_FPoint{q.vertices[i].position.x, float(kHeight) - q.vertices[i].position.y};
        engine::RectangleCopy copy;
        EXPECT_TRUE(engine::asRectangleCopy(corners, q.vertices, copy));
        SDL_RenderCopyExF(target.sdl, t, &copy.source, &copy.target, copy.angle, nullptr, copy.flip);
        textures.push_back(t);
    }
    SDL_RenderFlush(target.sdl);
    std::vector<uint8_t> pixels = target.pixels();
    for (SDL_Texture* t : textures)
        SDL_DestroyTexture(t);
    return pixels;
}

}  // namespace

TEST(AtlasBatching, UprightPicturesOfManyTexturesAreOneCallWithTheCopiesPicture) {
    engine::Rand48 random(11);
    std::vector<RefPtr<Texture2D>> pictures;
    const int sizes[][2] = {{37, 29}, {8, 8}, {64, 16}, {5, 41}, {100, 70}, {1, 1}};
    for (const auto& size : sizes)
        pictures.push_back(noisePicture(random, size[0], size[1]));
    std::vector<Sprite> sprites;
    for (int i = 0; i < 60; ++i) {
        const Texture2D* picture = pictures[size_t(i) % pictures.size()].get();
        // Whole, stretched, shrunk and fractional sizes at whole and fractional places.
        const float scale = 0.25f + float(random.next() % 300) / 100.0f;
        const float x = float(random.next() % 280) + ((i % 3) == 0 ? 0.5f : 0.0f);
        const float y = float(random.next() % 200);
        const Color4B colour{uint8_t(random.next()), uint8_t(random.next()), uint8_t(random.next()),
                             uint8_t(i % 2 ? 255 : random.next() % 256)};
        sprites.push_back(
            Sprite{picture,
                   {x, y, float(picture->pixelsWide()) * scale, float(picture->pixelsHigh()) * scale},
                   i % 4,
                   i % 5 == 0 ? Color4B{255, 255, 255, 255} : colour});
    }
    engine::DrawList list;
    for (const Sprite& s : sprites)
        list.addQuad(quadOf(s));

    Target target;
    ASSERT_NE(target.sdl, nullptr) << SDL_GetError();
    engine::SdlRenderer renderer(target.sdl);
    EXPECT_FALSE(renderer.atlasOn());  // the software renderer's default: a copy per picture
    renderer.setAtlas(true);
    renderer.setPresentOnEndFrame(false);
    renderer.beginFrame(desktop_test::identityViewport(kWidth, kHeight));
    renderer.submit(list);
    renderer.endFrame();
    EXPECT_EQ(renderer.geometryCallsLastFrame(), 1u);
    EXPECT_EQ(renderer.atlasPageCount(), 1u);
    EXPECT_EQ(renderer.atlasPictureCount(), pictures.size());

    const std::vector<uint8_t> drawn = target.pixels();
    const std::vector<uint8_t> expected = drawnByCopies(sprites);
    ASSERT_EQ(drawn.size(), expected.size());
    // Nearly every pixel is the same; SDL rounds a few edges of copies next to others a pixel apart.
    // Those must pass the tolerance the two renderers' tour pictures are held to: a pixel within 8 per
    // channel at most one pixel away.
    size_t differing = 0, missing = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const uint8_t* p = &drawn[size_t(y * kWidth + x) * 4];
            if (std::equal(p, p + 4, &expected[size_t(y * kWidth + x) * 4]))
                continue;
            ++differing;
            bool matched = false;
            for (int dy = -1; dy <= 1 && !matched; ++dy) {
                for (int dx = -1; dx <= 1 && !matched; ++dx) {
                    const int nx = std::clamp(x + dx, 0, kWidth - 1), ny = std::clamp(y + dy, 0, kHeight - 1);
                    const uint8_t* q = &expected[size_t(ny * kWidth + nx) * 4];
                    matched = std::abs(p[0] - q[0]) <= 8 && std::abs(p[1] - q[1]) <= 8 &&
                              std::abs(p[2] - q[2]) <= 8;
                }
            }
            missing += matched ? 0 : 1;
        }
    }
    const double pixels = double(kWidth) * kHeight;
    EXPECT_LT(double(differing) / pixels, 0.005) << differing << " pixels differ";
    EXPECT_LT(double(missing) / pixels, 0.001) << missing << " pixels miss";
}

TEST(AtlasBatching, ReleasedPicturesLeaveTheirPagesAndAPictureTooBigForOneIsStillDrawn) {
    AtlasFrames atlas;
    ASSERT_NE(atlas.target.sdl, nullptr) << SDL_GetError();
    engine::SdlRenderer& renderer = atlas.renderer;
    auto frame = [&atlas](const engine::DrawList& drawn) { atlas.frame(drawn); };
    {
        auto red = desktop_test::solidTexture(16, 16, {255, 0, 0, 255});
        auto blue = desktop_test::solidTexture(16, 16, {0, 0, 255, 255});
        engine::DrawList list;
        list.addQuad(desktop_test::quadOver(engine::Rect(10, 10, 16, 16), red.get(), {255, 255, 255, 255}));
        list.addQuad(desktop_test::quadOver(engine::Rect(40, 10, 16, 16), blue.get(), {255, 255, 255, 255}));
        frame(list);
        EXPECT_EQ(renderer.atlasPictureCount(), 2u);
        EXPECT_EQ(renderer.geometryCallsLastFrame(), 1u);
    }
    // A picture wider than any page: a texture of its own, drawn all the same.
    auto wide = desktop_test::solidTexture(5000, 2, {0, 255, 0, 255});
    engine::DrawList list;
    list.addQuad(desktop_test::quadOver(engine::Rect(0, 100, 320, 20), wide.get(), {255, 255, 255, 255}));
    // The pages are swept every few frames.
    for (int i = 0; i < 64; ++i)
        frame(list);
    EXPECT_EQ(renderer.atlasPictureCount(), 0u);
    EXPECT_LE(renderer.atlasPageCount(), 1u);
    const std::vector<uint8_t> pixels = atlas.target.pixels();
    const Color4B middle = desktop_test::pixelAt(pixels, kWidth, 160, kHeight - 110);
    EXPECT_TRUE(desktop_test::near(middle, {0, 255, 0, 255}, 0)) << desktop_test::describe(middle);
}

TEST(AtlasBatching, PicturesOnTheFirstPageStillDrawOnceItHasGrownForABiggerOne) {
    AtlasFrames atlas;
    ASSERT_NE(atlas.target.sdl, nullptr) << SDL_GetError();
    engine::SdlRenderer& renderer = atlas.renderer;
    auto frame = [&atlas](const engine::DrawList& drawn) { atlas.frame(drawn); };
    auto red = desktop_test::solidTexture(16, 16, {255, 0, 0, 255});
    auto blue = desktop_test::solidTexture(16, 16, {0, 0, 255, 255});
    // Wider than the page the first frame needed: the page doubles (and more) to take it.
    auto big = desktop_test::solidTexture(900, 300, {0, 255, 0, 255});
    engine::DrawList list;
    list.addQuad(desktop_test::quadOver(engine::Rect(10, 10, 16, 16), red.get(), {255, 255, 255, 255}));
    list.addQuad(desktop_test::quadOver(engine::Rect(40, 10, 16, 16), blue.get(), {255, 255, 255, 255}));
    frame(list);
    ASSERT_EQ(renderer.atlasPageCount(), 1u);
    // The same frame draws a picture placed before the page grows and one after it.
    engine::DrawList more;
    more.addQuad(desktop_test::quadOver(engine::Rect(10, 10, 16, 16), red.get(), {255, 255, 255, 255}));
    more.addQuad(desktop_test::quadOver(engine::Rect(100, 100, 90, 30), big.get(), {255, 255, 255, 255}));
    more.addQuad(desktop_test::quadOver(engine::Rect(40, 10, 16, 16), blue.get(), {255, 255, 255, 255}));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "the frame the page grows in" : "the next frame");
        frame(more);
        EXPECT_EQ(renderer.atlasPageCount(), 1u);
        EXPECT_EQ(renderer.atlasPictureCount(), 3u);
        const std::vector<uint8_t> pixels = atlas.target.pixels();
        const struct {
            int x, y;
            Color4B colour;
        } probes[] = {{18, 18, {255, 0, 0, 255}}, {48, 18, {0, 0, 255, 255}}, {145, 115, {0, 255, 0, 255}}};
        for (const auto& probe : probes) {
            const Color4B seen = desktop_test::pixelAt(pixels, kWidth, probe.x, kHeight - probe.y);
            EXPECT_TRUE(desktop_test::near(seen, probe.colour, 0))
                << probe.x << "," << probe.y << ": " << desktop_test::describe(seen);
        }
    }
}
