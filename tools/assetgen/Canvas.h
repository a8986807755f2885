#pragma once
// A floating-point RGBA picture with anti-aliased shape filling by signed distance: every look of
// the generated pack is drawn with these few operations.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace assetgen {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
};

// "#RRGGBB" or "#RRGGBBAA"; anything else gives the fallback.
Rgba parseColour(const std::string& text, Rgba fallback);
Rgba mix(Rgba a, Rgba b, float t);
Rgba lighten(Rgba c, float amount);  // towards white
Rgba darken(Rgba c, float amount);   // towards black
Rgba withAlpha(Rgba c, float alpha);

// Signed distance helpers, in pixels, negative inside.
float sdRoundRect(float px, float py, float cx, float cy, float halfW, float halfH, float radius);
float sdCircle(float px, float py, float cx, float cy, float radius);
float sdCapsule(float px, float py, float ax, float ay, float bx, float by, float radius);
float sdPolygon(float px, float py, const std::vector<std::pair<float, float>>& points);

class Canvas {
public:
    Canvas(int width, int height);
    int width() const { return m_width; }
    int height() const { return m_height; }

    using Distance = std::function<float(float x, float y)>;
    using Paint = std::function<Rgba(float x, float y)>;
    // Composites paint over the picture where distance < 0, with a one-pixel soft edge.
    void fill(const Distance& distance, const Paint& paint);
    void fill(const Distance& distance, Rgba colour);
    // A soft shadow: colour at full strength well inside the shape, fading to nothing over `blur`
    // pixels on either side of its edge. Its gentle ramp looks the same however the picture is
    // scaled or sampled, unlike a hard offset copy of the shape.
    void shadow(const Distance& distance, float blur, Rgba colour);
    // Outline band of the given width just inside the shape's edge.
    void stroke(const Distance& distance, float width, Rgba colour);
    void blendPixel(int x, int y, Rgba c, float coverage);
    // Composites another canvas with its top-left corner at (x, y).
    void draw(const Canvas& other, int x, int y, float opacity = 1.f);
    Rgba at(int x, int y) const { return m_pixels[static_cast<size_t>(y * m_width + x)]; }

    std::vector<uint8_t> toRgba8() const;

private:
    int m_width;
    int m_height;
    std::vector<Rgba> m_pixels;
};

}  // namespace assetgen
