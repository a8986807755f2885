#include "engine/backend/desktop/SdlQuadShapes.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

bool nearlyEqual(float a, float b) {
    return std::fabs(a - b) < 1e-3f;
}

// Widens a texture range narrower than one texel to the texel under its middle. SDL's software renderer
// copies an upright quad by whole source texels and draws nothing (or a plain colour) for a range that
// rounds to none; nearest sampling shows that one texel anyway.
void snapToWholeTexel(SDL_Vertex v[4], float SDL_FPoint::*axis, int texels) {
    float low = v[0].tex_coord.*axis, high = low;
    for (int i = 1; i < 4; ++i) {
        low = std::min(low, v[i].tex_coord.*axis);
        high = std::max(high, v[i].tex_coord.*axis);
    }
    const float n = static_cast<float>(texels);
    if ((high - low) * n >= 1)
        return;
    const float texel = std::clamp(std::floor((low + high) / 2 * n), 0.0f, n - 1);
    for (int i = 0; i < 4; ++i) {
        const bool atLow = v[i].tex_coord.*axis - low <= high - v[i].tex_coord.*axis;
        v[i].tex_coord.*axis = (atLow ? texel : texel + 1) / n;
    }
}

bool wholeTexel(float v) {
    return std::fabs(v - std::round(v)) < 1e-3f;
}

}  // namespace

ClipFit fitToClip(SDL_Vertex v[4], const SDL_Rect& clip, int textureWidth, int textureHeight) {
    float minX = v[0].position.x, maxX = minX, minY = v[0].position.y, maxY = minY;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, v[i].position.x);
        maxX = std::max(maxX, v[i].position.x);
        minY = std::min(minY, v[i].position.y);
        maxY = std::max(maxY, v[i].position.y);
    }
    const float cx0 = static_cast<float>(clip.x), cy0 = static_cast<float>(clip.y);
    const float cx1 = cx0 + static_cast<float>(clip.w), cy1 = cy0 + static_cast<float>(clip.h);
    if (maxX <= cx0 || minX >= cx1 || maxY <= cy0 || minY >= cy1)
        return ClipFit::Outside;
    if (textureWidth <= 0 || textureHeight <= 0 || (minX >= cx0 && maxX <= cx1 && minY >= cy0 && maxY <= cy1))
        return ClipFit::Whole;
    const SDL_FPoint p0 = v[0].position, p1 = v[1].position, p2 = v[2].position, p3 = v[3].position;
    const bool sideways = nearlyEqual(p0.y, p1.y) && nearlyEqual(p2.y, p3.y) && nearlyEqual(p1.x, p2.x) &&
                          nearlyEqual(p3.x, p0.x);
    const bool upwards = nearlyEqual(p0.x, p1.x) && nearlyEqual(p2.x, p3.x) && nearlyEqual(p1.y, p2.y) &&
                         nearlyEqual(p3.y, p0.y);
    if (!sideways && !upwards)
        return ClipFit::Whole;  // turned: SDL clips after turning, pixel by pixel
    const float e1x = p1.x - p0.x, e1y = p1.y - p0.y, e2x = p3.x - p0.x, e2y = p3.y - p0.y;
    const float det = e1x * e2y - e1y * e2x;
    if (std::fabs(det) < 1e-6f)
        return ClipFit::Outside;
    SDL_Vertex cut[4];
    const SDL_FPoint t0 = v[0].tex_coord, t1 = v[1].tex_coord, t3 = v[3].tex_coord;
    for (int i = 0; i < 4; ++i) {
        // Clamping each corner onto the clip box keeps the rectangle's orientation.
        const float x = std::clamp(v[i].position.x, cx0, cx1);
        const float y = std::clamp(v[i].position.y, cy0, cy1);
        const float rx = x - p0.x, ry = y - p0.y;
        const float s = (rx * e2y - ry * e2x) / det;
        const float t = (e1x * ry - e1y * rx) / det;
        cut[i] = v[i];
        cut[i].position = SDL_FPoint{x, y};
        cut[i].tex_coord = SDL_FPoint{t0.x + (t1.x - t0.x) * s + (t3.x - t0.x) * t,
                                      t0.y + (t1.y - t0.y) * s + (t3.y - t0.y) * t};
    }
    auto texelsShowing = [&cut](float SDL_FPoint::*axis, int texels) {
        float low = cut[0].tex_coord.*axis, high = low;
        for (int i = 1; i < 4; ++i) {
            low = std::min(low, cut[i].tex_coord.*axis);
            high = std::max(high, cut[i].tex_coord.*axis);
        }
        return (high - low) * static_cast<float>(texels);
    };
    if (texelsShowing(&SDL_FPoint::x, textureWidth) >= 2 && texelsShowing(&SDL_FPoint::y, textureHeight) >= 2)
        return ClipFit::Whole;  // enough texels for SDL's own clipping
    snapToWholeTexel(cut, &SDL_FPoint::x, textureWidth);
    snapToWholeTexel(cut, &SDL_FPoint::y, textureHeight);
    std::copy(cut, cut + 4, v);
    return ClipFit::Cut;
}

bool asRectangleCopy(const SDL_Vertex v[4], const DrawVertex (&design)[4], RectangleCopy& out) {
    const Vec2 t0 = design[0].texel, t1 = design[1].texel, t3 = design[3].texel;
    const Vec2 along = t1 - t0, up = t3 - t0;  // the texels along the quad's bottom side and up its left side
    // The texture rectangle runs along the quad's sides, straight (a sprite) or a quarter turned (a sheet
    // frame stored turned).
    const bool straight = nearlyEqual(along.y, 0) && nearlyEqual(up.x, 0);
    const bool turned = nearlyEqual(along.x, 0) && nearlyEqual(up.y, 0);
    if (!straight && !turned)
        return false;
    if (!wholeTexel(t0.x) || !wholeTexel(t0.y) || !wholeTexel(t1.x) || !wholeTexel(t1.y) ||
        !wholeTexel(t3.x) || !wholeTexel(t3.y))
        return false;
    const SDL_FPoint p0 = v[0].position, p1 = v[1].position, p2 = v[2].position, p3 = v[3].position;
    const Vec2 e1{p1.x - p0.x, p1.y - p0.y}, e2{p3.x - p0.x, p3.y - p0.y};
    const float l1 = e1.length(), l2 = e2.length();
    if (l1 < 1e-3f || l2 < 1e-3f)
        return false;
    // Square corners only (a skewed parallelogram stays geometry), and the far corner closes the rectangle.
    if (std::fabs(e1.x * e2.x + e1.y * e2.y) > 1e-3f * l1 * l2)
        return false;
    if (!nearlyEqual(p2.x, p1.x + e2.x) || !nearlyEqual(p2.y, p1.y + e2.y))
        return false;
    // The screen directions (y down) in which the texture's x and y grow.
    const float texelsX = straight ? along.x : up.x;
    const float texelsY = straight ? up.y : along.y;
    const Vec2 xSide = straight ? e1 : e2, ySide = straight ? e2 : e1;
    const Vec2 xDir = texelsX > 0 ? xSide : xSide * -1.0f;
    const Vec2 yDir = texelsY > 0 ? ySide : ySide * -1.0f;
    // SDL turns the copy clockwise by the angle that takes x to xDir; its y then runs along x turned a
    // quarter clockwise, and a mirror image needs a vertical flip on top.
    double angle = std::atan2(xDir.y, xDir.x) * 180.0 / 3.14159265358979323846;
    int flip = (-xDir.y * yDir.x + xDir.x * yDir.y) < 0 ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE;
    if (std::fabs(std::fabs(angle) - 180.0) < 1e-3) {
        // Half a turn is both flips, which SDL does without turning anything.
        angle = 0;
        flip ^= SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL;
    }
    out.angle = angle;
    out.flip = static_cast<SDL_RendererFlip>(flip);
    const float x0 = std::min({t0.x, t1.x, t3.x}), y0 = std::min({t0.y, t1.y, t3.y});
    out.source = SDL_Rect{static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(y0)),
                          static_cast<int>(std::lround(std::fabs(texelsX))),
                          static_cast<int>(std::lround(std::fabs(texelsY)))};
    const float w = xSide.length(), h = ySide.length();
    const float cx = (p0.x + p2.x) / 2, cy = (p0.y + p2.y) / 2;
    out.target = SDL_FRect{cx - w / 2, cy - h / 2, w, h};
    if (out.angle == 0) {
        // SDL's software copy drops the fractions of the position and of the size separately; snap the
        // edges the way a GPU rasterises (a pixel is covered when its centre is inside), so both
        // renderers cover the same pixels.
        const float left = std::ceil(out.target.x - 0.5f), top = std::ceil(out.target.y - 0.5f);
        const float right = std::ceil(out.target.x + w - 0.5f), bottom = std::ceil(out.target.y + h - 0.5f);
        out.target = SDL_FRect{left, top, right - left, bottom - top};
    }
    return true;
}

bool asWholePixelRect(const SDL_Vertex v[4], SDL_Rect& rect) {
    for (int i = 0; i < 4; ++i) {
        if (v[i].position.x != std::floor(v[i].position.x) || v[i].position.y != std::floor(v[i].position.y))
            return false;
    }
    const SDL_FPoint p0 = v[0].position, p1 = v[1].position, p2 = v[2].position, p3 = v[3].position;
    // The bottom side runs along x, the left side up the screen (towards smaller y).
    if (p0.y != p1.y || p2.y != p3.y || p1.x != p2.x || p0.x != p3.x || p1.x <= p0.x || p3.y >= p0.y)
        return false;
    rect = SDL_Rect{static_cast<int>(p0.x), static_cast<int>(p3.y), static_cast<int>(p1.x - p0.x),
                    static_cast<int>(p0.y - p3.y)};
    return true;
}

}  // namespace engine
