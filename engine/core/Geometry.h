/*
 * Supplies the 2D value types for layout and drawing: points, sizes, rectangles, colours, affine
 * transforms and blend settings. All are copied freely and hold no shared state, and most
 * operations are constexpr. Transforms carry points between coordinate spaces: concat chains a
 * child's mapping under its parent's, apply runs a point through the result, and inverted leads
 * back. Equality compares floats exactly, with no tolerance for rounding.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

struct Vec2 {
    float x = 0;
    float y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
};

struct Size {
    float width = 0;
    float height = 0;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(const Size&) const = default;
};

struct Rect {
    Vec2 origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr float minX() const { return origin.x; }
    constexpr float minY() const { return origin.y; }
    constexpr float maxX() const { return origin.x + size.width; }
    constexpr float maxY() const { return origin.y + size.height; }
    constexpr float midX() const { return origin.x + size.width / 2; }
    constexpr float midY() const { return origin.y + size.height / 2; }
    constexpr bool containsPoint(Vec2 p) const {
        // All four edges count as inside, so a point on the border shared by two adjacent
        // rectangles is in both. A negative width or height contains nothing.
        return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
    }
    constexpr bool intersects(const Rect& o) const {
        // Strict comparisons make touching rectangles intersect: one ending at x = 10 meets one
        // starting at x = 10.
        return !(maxX() < o.minX() || o.maxX() < minX() || maxY() < o.minY() || o.maxY() < minY());
    }
    constexpr bool operator==(const Rect&) const = default;
};

// Defaults to white, which leaves other colours unchanged when multiplied.
struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr bool operator==(const Color3B&) const = default;
};

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr bool operator==(const Color4B&) const = default;
};

// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    // The defaults form the identity transform.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // (*this) applied after `inner`.
    constexpr AffineTransform concat(const AffineTransform& inner) const {
        // Order matters: scale 2 concatenated with an inner shift of 5 gives tx = 2 * 5 = 10, so x
        // = 1 maps to 12.
        return {a * inner.a + c * inner.b,        b * inner.a + d * inner.b,
                a * inner.c + c * inner.d,        b * inner.c + d * inner.d,
                a * inner.tx + c * inner.ty + tx, b * inner.tx + d * inner.ty + ty};
    }
    AffineTransform inverted() const {
        float det = a * d - b * c;
        // A flattened transform, such as zero scale, has no inverse; the identity comes back
        // instead, so callers get no error signal.
        if (det == 0)
            return {};
        float inv = 1.0f / det;
        // Undoing scale 2 with tx = 10 gives a = 0.5 and tx = -5, taking 12 back to 1.
        return {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
    }
};

enum class BlendFactor : uint8_t {
    Zero,
    One,
    SrcAlpha,
    OneMinusSrcAlpha,
    DstColor,
    OneMinusDstColor,
    SrcColor
};

struct BlendFunc {
    BlendFactor src = BlendFactor::SrcAlpha;
    BlendFactor dst = BlendFactor::OneMinusSrcAlpha;
    constexpr bool operator==(const BlendFunc&) const = default;
    static constexpr BlendFunc normal() { return {BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha}; }
    // Source alpha does not weight the sum, so fading must darken the colour itself.
    static constexpr BlendFunc additive() { return {BlendFactor::One, BlendFactor::One}; }
    // destination-colour / one: brightens what is underneath.
    static constexpr BlendFunc brighten() { return {BlendFactor::DstColor, BlendFactor::One}; }
};

}  // namespace engine
