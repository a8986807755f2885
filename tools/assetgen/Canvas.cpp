/*
 * Colour arithmetic, signed distance functions and the pixel operations that turn distances into
 * anti-aliased pictures. Shapes reach the canvas through fill, which samples a distance at each
 * pixel centre, converts it to coverage and hands the paint to blendPixel; shadow and stroke only
 * reshape the distance and call fill. Pixels are stored row by row from the top with alpha not
 * multiplied into the colour, and start fully transparent.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace assetgen {

Rgba parseColour(const std::string& text, Rgba fallback) {
    if (text.size() != 7 && text.size() != 9)
        return fallback;
    if (text[0] != '#')
        return fallback;
    unsigned long v = 0;
    char* end = nullptr;
    v = std::strtoul(text.c_str() + 1, &end, 16);
    // Rejects text with a stray character: for "#12345g" the parse stops at the g, short of the
    // end.
    if (end != text.c_str() + text.size())
        return fallback;
    // Six digits get an opaque alpha byte, so ffd54a becomes ffd54aff and both lengths unpack
    // alike.
    if (text.size() == 7)
        v = (v << 8) | 0xff;
    return Rgba{((v >> 24) & 0xff) / 255.f, ((v >> 16) & 0xff) / 255.f, ((v >> 8) & 0xff) / 255.f,
                (v & 0xff) / 255.f};
}

// Clamping t makes a gradient hold its end colours beyond its range.
Rgba mix(Rgba a, Rgba b, float t) {
    t = std::clamp(t, 0.f, 1.f);
    return Rgba{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Rgba lighten(Rgba c, float amount) {
    return mix(c, Rgba{1, 1, 1, c.a}, amount);
}
Rgba darken(Rgba c, float amount) {
    return mix(c, Rgba{0, 0, 0, c.a}, amount);
}
Rgba withAlpha(Rgba c, float alpha) {
    return Rgba{c.r, c.g, c.b, alpha};
}

// Measures to a box shrunk by the radius, then takes the radius off again. With halfW 10 and
// radius 2, a point 12 to the right of the centre gives 12 - 8 - 2 = 2 pixels outside.
float sdRoundRect(float px, float py, float cx, float cy, float halfW, float halfH, float radius) {
    radius = std::min({radius, halfW, halfH});
    float qx = std::fabs(px - cx) - (halfW - radius);
    float qy = std::fabs(py - cy) - (halfH - radius);
    float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - radius;
}

float sdCircle(float px, float py, float cx, float cy, float radius) {
    return std::hypot(px - cx, py - cy) - radius;
}

float sdCapsule(float px, float py, float ax, float ay, float bx, float by, float radius) {
    float pax = px - ax, pay = py - ay, bax = bx - ax, bay = by - ay;
    // Position of the nearest point along the segment, 0 at a and 1 at b. The two ends must
    // differ, as the divisor is the squared length.
    float h = std::clamp((pax * bax + pay * bay) / (bax * bax + bay * bay), 0.f, 1.f);
    return std::hypot(pax - bax * h, pay - bay * h) - radius;
}

// Keeps the smallest squared distance to an edge and flips the sign for every edge crossed level
// with the point, so vertices may run in either direction. The list must not be empty or repeat a
// point in succession.
float sdPolygon(float px, float py, const std::vector<std::pair<float, float>>& v) {
    float d = (px - v[0].first) * (px - v[0].first) + (py - v[0].second) * (py - v[0].second);
    float s = 1.f;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        float ex = v[j].first - v[i].first, ey = v[j].second - v[i].second;
        float wx = px - v[i].first, wy = py - v[i].second;
        float h = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.f, 1.f);
        float bx = wx - ex * h, by = wy - ey * h;
        d = std::min(d, bx * bx + by * by);
        bool c1 = py >= v[i].second, c2 = py<v[j].second, c3 = ex * wy> ey * wx;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3))
            s = -s;
    }
    return s * std::sqrt(d);
}

Canvas::Canvas(int width, int height)
    : m_width(width), m_height(height), m_pixels(static_cast<size_t>(width * height), Rgba{0, 0, 0, 0}) {}

// Positions outside the picture are ignored, so draw may place a canvas partly over the border.
void Canvas::blendPixel(int x, int y, Rgba c, float coverage) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    float a = std::clamp(c.a * coverage, 0.f, 1.f);
    if (a <= 0.f)
        return;
    Rgba& d = m_pixels[static_cast<size_t>(y * m_width + x)];
    // Source-over for unmultiplied alpha. Half-opaque red on half-opaque blue gives alpha 0.75,
    // with red 0.5 / 0.75 = 0.67 and blue 0.33.
    float outA = a + d.a * (1 - a);
    if (outA <= 0.f)
        return;
    d.r = (c.r * a + d.r * d.a * (1 - a)) / outA;
    d.g = (c.g * a + d.g * d.a * (1 - a)) / outA;
    d.b = (c.b * a + d.b * d.a * (1 - a)) / outA;
    d.a = outA;
}

void Canvas::fill(const Distance& distance, const Paint& paint) {
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            float px = x + 0.5f, py = y + 0.5f;
            float d = distance(px, py);
            // Full at half a pixel inside, 0.5 on the edge, nothing half a pixel outside.
            float coverage = std::clamp(0.5f - d, 0.f, 1.f);
            if (coverage > 0.f)
                blendPixel(x, y, paint(px, py), coverage);
        }
    }
}

void Canvas::fill(const Distance& distance, Rgba colour) {
    fill(distance, [colour](float, float) { return colour; });
}

void Canvas::shadow(const Distance& distance, float blur, Rgba colour) {
    blur = std::max(blur, 0.5f);
    fill([&](float x, float y) { return distance(x, y) - blur; },
         [&](float x, float y) {
             // t is 1 at blur inside the edge, 0.5 on it and 0 at blur outside; the smooth ramp
             // leaves half the colour's alpha on the edge.
             const float t = std::clamp(0.5f - distance(x, y) / (2 * blur), 0.f, 1.f);
             return withAlpha(colour, colour.a * t * t * (3 - 2 * t));
         });
}

void Canvas::stroke(const Distance& distance, float width, Rgba colour) {
    fill(
        [&](float x, float y) {
            float d = distance(x, y);
            // Negative only between the edge and width inside it: for width 2, d = -1 gives -1,
            // but d = -3 gives 1.
            return std::max(d, -d - width);
        },
        colour);
}

void Canvas::draw(const Canvas& other, int x0, int y0, float opacity) {
    for (int y = 0; y < other.m_height; ++y) {
        for (int x = 0; x < other.m_width; ++x) {
            blendPixel(x0 + x, y0 + y, other.at(x, y), opacity);
        }
    }
}

std::vector<uint8_t> Canvas::toRgba8() const {
    std::vector<uint8_t> out(m_pixels.size() * 4);
    // Rounds to nearest, so 0.5 becomes 128.
    auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    for (size_t i = 0; i < m_pixels.size(); ++i) {
        out[i * 4 + 0] = byte(m_pixels[i].r);
        out[i * 4 + 1] = byte(m_pixels[i].g);
        out[i * 4 + 2] = byte(m_pixels[i].b);
        out[i * 4 + 3] = byte(m_pixels[i].a);
    }
    return out;
}

}  // namespace assetgen
