/*
 * Composites one quad onto RGBA8 frame pixels on the CPU. Each pixel centre in the box is mapped
 * back onto the quad, a hit picks the nearest texel, tints it with the quad's colour, and the
 * blend function then mixes red, green and blue one channel at a time. Alpha is mixed separately,
 * by one formula for all blend functions. The pixels change in place and no state survives the
 * call.
 */
#include "engine/backend/desktop/SoftwareBlend.h"

#include <algorithm>
#include <cmath>

#include "engine/services/Texture2D.h"

namespace engine {

// Source and destination terms are worked out separately, then added. For DstColor, One with s
// 0.5, a 0.5 and d 0.4: p is 0.25, the source term 0.1, the destination term 0.4, the result 0.5.
float BlendMath::channel(BlendFunc blend, float s, float a, float d) {
    const float p = s * a;  // the source weighted by its alpha, once
    float source = 0;
    switch (blend.src) {
        case BlendFactor::Zero:
            source = 0;
            break;
        case BlendFactor::One:
        case BlendFactor::SrcAlpha:
            source = p;
            break;
        case BlendFactor::OneMinusSrcAlpha:
            source = p * (1 - a);
            break;
        case BlendFactor::DstColor:
            source = p * d;
            break;
        case BlendFactor::OneMinusDstColor:
            source = p * (1 - d);
            break;
        case BlendFactor::SrcColor:
            source = p * p;
            break;
    }
    float destination = 0;
    switch (blend.dst) {
        case BlendFactor::Zero:
            destination = 0;
            break;
        case BlendFactor::One:
            destination = d;
            break;
        case BlendFactor::SrcAlpha:
            destination = d * a;
            break;
        case BlendFactor::OneMinusSrcAlpha:
            destination = d * (1 - a);
            break;
        case BlendFactor::DstColor:
            destination = d * d;
            break;
        case BlendFactor::OneMinusDstColor:
            destination = d * (1 - d);
            break;
        // The source colour as a factor is the weighted p, not the straight s, just as on the
        // source side.
        case BlendFactor::SrcColor:
            destination = d * p;
            break;
    }
    // Sums such as P + D can pass 1, and the caller's conversion to a byte would wrap instead of
    // saturating.
    return std::clamp(source + destination, 0.0f, 1.0f);
}

// Only corners 0, 1 and 3 are read, and the same three texels; the fourth point follows from the
// parallelogram.
int blendQuadInto(PixelBox& box, const Vec2 corners[4], const Vec2 texels[4], const Texture2D* texture,
                  Color4B colour, BlendFunc blend) {
    if (!box.rgba || box.width <= 0 || box.height <= 0)
        return 0;
    const Vec2 e1 = corners[1] - corners[0];
    const Vec2 e2 = corners[3] - corners[0];
    // The signed area of the quad. Its sign depends on the winding, but s and t divide by it, so
    // mirrored quads work too.
    const float det = e1.x * e2.y - e1.y * e2.x;
    if (std::fabs(det) < 1e-6f)
        return 0;  // a quad with no area covers nothing
    const Vec2 du = texels[1] - texels[0];
    const Vec2 dv = texels[3] - texels[0];
    const bool textured =
        texture && texture->data() && texture->pixelsWide() > 0 && texture->pixelsHigh() > 0;
    const int tw = textured ? texture->pixelsWide() : 1;
    const int th = textured ? texture->pixelsHigh() : 1;
    const uint8_t* pixels = textured ? texture->data() : nullptr;
    const float cr = colour.r / 255.0f, cg = colour.g / 255.0f, cb = colour.b / 255.0f,
                ca = colour.a / 255.0f;

    int changed = 0;
    for (int row = 0; row < box.height; ++row) {
        for (int column = 0; column < box.width; ++column) {
            // Where the pixel's centre falls on the quad, as fractions s (along bottom) and t (up the side).
            const Vec2 r =
                Vec2{static_cast<float>(box.x + column) + 0.5f, static_cast<float>(box.y + row) + 0.5f} -
                corners[0];
            // Solves r = s × e1 + t × e2. With e1 (4, 0), e2 (0, -4) and r (1.5, -1.5), det is -16
            // and both s and t come to 0.375.
            const float s = (r.x * e2.y - r.y * e2.x) / det;
            const float t = (e1.x * r.y - e1.y * r.x) / det;
            // The ranges are half open, so a pixel centre on an edge shared by two quads is not
            // blended twice.
            if (s < 0 || s >= 1 || t < 0 || t >= 1)
                continue;
            float sr = cr, sg = cg, sb = cb, sa = ca;
            if (pixels) {
                const Vec2 texel = texels[0] + du * s + dv * t;
                // Texel coordinates may reach or pass the picture's edge; clamping keeps the read
                // inside its pixels.
                const int tx = std::clamp(static_cast<int>(std::floor(texel.x)), 0, tw - 1);
                const int ty = std::clamp(static_cast<int>(std::floor(texel.y)), 0, th - 1);
                const uint8_t* src =
                    pixels +
                    (static_cast<size_t>(ty) * static_cast<size_t>(tw) + static_cast<size_t>(tx)) * 4;
                sr *= src[0] / 255.0f;
                sg *= src[1] / 255.0f;
                sb *= src[2] / 255.0f;
                sa *= src[3] / 255.0f;
            }
            if (sa <= 0)
                continue;
            uint8_t* d =
                box.rgba +
                (static_cast<size_t>(row) * static_cast<size_t>(box.width) + static_cast<size_t>(column)) * 4;
            const auto out = [](float v) { return static_cast<uint8_t>(std::lround(v * 255.0f)); };
            d[0] = out(BlendMath::channel(blend, sr, sa, d[0] / 255.0f));
            d[1] = out(BlendMath::channel(blend, sg, sa, d[1] / 255.0f));
            d[2] = out(BlendMath::channel(blend, sb, sa, d[2] / 255.0f));
            // Coverage builds up as source-over whatever the blend function: 0.5 over 0.5 gives
            // 0.75.
            d[3] = out(std::clamp(sa + d[3] / 255.0f * (1 - sa), 0.0f, 1.0f));
            ++changed;
        }
    }
    return changed;
}

}  // namespace engine
