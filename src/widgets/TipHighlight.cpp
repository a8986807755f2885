#include "widgets/TipHighlight.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/services/Texture2D.h"
#include "engine/ui/Sprite.h"

namespace {

// The brightening inside fades out over this many points past the bounds.
constexpr float kFade = 14;
// The halo: strongest just outside the edge, gone at kReach.
constexpr float kHaloPeak = 3;
constexpr uint8_t kHaloAlpha = 170;
constexpr engine::Color3B kHaloColour{255, 236, 160};
// The control's own edge is given a little room before the glow starts.
constexpr float kRoom = 4;
constexpr float kMaxCornerRadius = 22;

float smoothstep(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Signed distance from (x, y) to a rounded rectangle of half size (hw, hh) and corner radius r centred at
// the origin: negative inside.
float roundedBoxDistance(float x, float y, float hw, float hh, float r) {
    const float qx = std::fabs(x) - (hw - r);
    const float qy = std::fabs(y) - (hh - r);
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - r;
}

struct Pictures {
    engine::RefPtr<engine::Texture2D> brighten;
    engine::RefPtr<engine::Texture2D> halo;
};

Pictures drawPictures(engine::Size size) {
    const float hw = size.width / 2 + kRoom, hh = size.height / 2 + kRoom;
    const float r = std::min({kMaxCornerRadius, hw, hh});
    const int w = int(std::ceil(size.width + 2 * (kRoom + TipHighlight::kReach)));
    const int h = int(std::ceil(size.height + 2 * (kRoom + TipHighlight::kReach)));
    std::vector<uint8_t> light(size_t(w) * size_t(h) * 4), halo(light.size());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float d =
                roundedBoxDistance(float(x) + 0.5f - float(w) / 2, float(y) + 0.5f - float(h) / 2, hw, hh, r);
            const size_t i = (size_t(y) * size_t(w) + size_t(x)) * 4;
            // Brightening strength lives in the colour (the blend multiplies by what is underneath).
            const auto level = uint8_t(std::lround(255 * (1 - smoothstep(0, kFade, d))));
            light[i] = light[i + 1] = light[i + 2] = level;
            light[i + 3] = 255;
            const float ring = d < kHaloPeak ? smoothstep(-3, kHaloPeak, d)
                                             : 1 - smoothstep(kHaloPeak, TipHighlight::kReach, d);
            halo[i] = kHaloColour.r;
            halo[i + 1] = kHaloColour.g;
            halo[i + 2] = kHaloColour.b;
            halo[i + 3] = uint8_t(std::lround(kHaloAlpha * ring * ring));
        }
    }
    return {engine::Texture2D::createWithPixels(w, h, std::move(light), "tip highlight"),
            engine::Texture2D::createWithPixels(w, h, std::move(halo), "tip halo")};
}

}  // namespace

engine::RefPtr<TipHighlight> TipHighlight::create(const engine::Rect& bounds) {
    return engine::makeRef<TipHighlight>(bounds);
}

TipHighlight::TipHighlight(const engine::Rect& bounds) : m_bounds(bounds) {
    const Pictures pictures = drawPictures(bounds.size);
    const engine::Vec2 centre{bounds.origin.x + bounds.size.width / 2,
                              bounds.origin.y + bounds.size.height / 2};
    // Two brightening layers bring the dimmed control back close to its own colours.
    for (int i = 0; i < 2; ++i) {
        auto light = engine::Sprite::createWithTexture(pictures.brighten.get());
        light->setBlendFunc(engine::BlendFunc::brighten());
        light->setPosition(centre);
        addChild(light.get());
    }
    auto halo = engine::Sprite::createWithTexture(pictures.halo.get());
    halo->setPosition(centre);
    addChild(halo.get());
}

engine::Rect TipHighlight::worldBoundsOf(const engine::Node& node) {
    const engine::AffineTransform world = node.nodeToWorldTransform();
    const engine::Size size = node.contentSize();
    const engine::Vec2 corners[4] = {world.apply({0, 0}), world.apply({size.width, 0}),
                                     world.apply({size.width, size.height}), world.apply({0, size.height})};
    float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const engine::Vec2& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

engine::Rect TipHighlight::unite(const engine::Rect& a, const engine::Rect& b) {
    const float x0 = std::min(a.minX(), b.minX()), y0 = std::min(a.minY(), b.minY());
    const float x1 = std::max(a.maxX(), b.maxX()), y1 = std::max(a.maxY(), b.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}
