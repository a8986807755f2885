/*
 * Draws small pictograms onto a Canvas, chosen by name in drawIcon. Each drawing function
 * describes its parts as distance shapes in fractions of the size s around the centre (cx, cy),
 * with y growing downwards, so an icon scales as a whole. Most parts go through solid, which lays
 * down shadow, outline and face; details follow as plain fills or strokes. Nothing is sorted:
 * later calls cover earlier ones, so the order of calls inside a function is the stacking order.
 */
#include "Icons.h"

#include "MathConstants.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace assetgen {
namespace {

using Points = std::vector<std::pair<float, float>>;
using Shape = Canvas::Distance;

// Gradient from top at y0 to bottom at y1, holding the end colours outside that range because mix
// clamps. The divisor is at least one pixel, which keeps a tiny icon from dividing by zero. The
// colours are captured by value since the paint outlives this call.
Canvas::Paint vertical(Rgba top, Rgba bottom, float y0, float y1) {
    return [=](float, float y) { return mix(top, bottom, (y - y0) / std::max(1.f, y1 - y0)); };
}

// A soft shadow a little below the shape, then the shape with an outline of its own darker shade.
// The outline stays at least a pixel and a half wide and the shadow has no hard edge, so the icon
// keeps its look when a scene shows it at half size.
void solid(Canvas& c, const Shape& shape, const Canvas::Paint& paint, Rgba edge, float s) {
    // At s = 100 the shadow drops 4 pixels and blurs over 5, and the outline is 4.5 wide. The
    // lower limits take over on small icons, for the outline below about s = 33.
    const float drop = std::max(1.f, s * 0.04f);
    // Sampling the shape at y - drop moves it down by drop.
    c.shadow([&](float x, float y) { return shape(x, y - drop); }, std::max(1.5f, s * 0.05f),
             Rgba{0, 0, 0, 0.24f});
    // Subtracting a width from the distance grows the shape outwards. The whole grown shape is
    // filled with the edge colour and the face then covers all but the rim, so the outline adds to
    // the icon's extent.
    c.fill([&](float x, float y) { return shape(x, y) - std::max(1.5f, s * 0.045f); }, edge);
    c.fill(shape, paint);
}

// Corner points alternate between the outer and inner radius, starting straight up. Five spikes
// give ten points 36 degrees apart.
Points star(float cx, float cy, float outer, float inner, int spikes) {
    Points p;
    for (int i = 0; i < spikes * 2; ++i) {
        float r = i % 2 == 0 ? outer : inner;
        float a = -kPi / 2 + kPi * static_cast<float>(i) / static_cast<float>(spikes);
        p.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return p;
}

void book(Canvas& c, float cx, float cy, float s, Rgba ink) {
    const Rgba line = darken(ink, 0.45f);
    for (int side = -1; side <= 1; side += 2) {
        // Mirrors the page about the fold. This also reverses the order of its corners, which
        // sdPolygon accepts.
        const float f = static_cast<float>(side);
        Points page{{cx + f * s * 0.03f, cy - s * 0.26f},
                    {cx + f * s * 0.44f, cy - s * 0.32f},
                    {cx + f * s * 0.44f, cy + s * 0.26f},
                    {cx + f * s * 0.03f, cy + s * 0.32f}};
        solid(
            c, [page](float x, float y) { return sdPolygon(x, y, page); },
            vertical(ink, darken(ink, 0.08f), cy - s * 0.3f, cy + s * 0.3f), line, s);
        for (int row = 0; row < 3; ++row) {
            // The three text lines sit at cy - 0.13s, cy and cy + 0.13s.
            const float y0 = cy - s * 0.13f + s * 0.13f * static_cast<float>(row);
            c.fill(
                [=](float x, float y) {
                    // f * f is 1 on both sides, so the lines rise towards the outer edge on either
                    // page, while a single f would tilt the left page the other way.
                    return sdCapsule(x, y, cx + f * s * 0.12f, y0, cx + f * s * 0.34f, y0 - f * f * s * 0.03f,
                                     s * 0.02f);
                },
                withAlpha(line, 0.7f));
        }
    }
    // The spine comes last so that it lies over the outlines of both pages at the fold.
    c.fill(
        [=](float x, float y) { return sdCapsule(x, y, cx, cy - s * 0.25f, cx, cy + s * 0.32f, s * 0.025f); },
        line);
}

void gear(Canvas& c, float cx, float cy, float s, Rgba ink) {
    const float r = s * 0.3f;
    // A disc joined with eight capsules that start at its centre, 45 degrees apart. The tooth tips
    // reach 0.345s + 0.075s = 0.42s from the centre.
    auto shape = [=](float x, float y) {
        float d = sdCircle(x, y, cx, cy, r);
        for (int i = 0; i < 8; ++i) {
            float a = kPi * static_cast<float>(i) / 4.f;
            float tx = cx + std::cos(a) * r * 1.15f, ty = cy + std::sin(a) * r * 1.15f;
            d = std::min(d, sdCapsule(x, y, cx, cy, tx, ty, s * 0.075f));
        }
        // The hole is cut after the teeth are joined, as the capsules would otherwise fill it.
        // Being part of the shape, it gets an outline too, which grows inwards: at s = 100 the
        // radius of 12.6 narrows to 8.1.
        return std::max(d, -sdCircle(x, y, cx, cy, r * 0.42f));
    };
    solid(c, shape, vertical(ink, darken(ink, 0.1f), cy - r, cy + r), darken(ink, 0.45f), s);
}

void envelope(Canvas& c, float cx, float cy, float s, Rgba ink) {
    const float hw = s * 0.4f, hh = s * 0.28f;
    auto body = [=](float x, float y) { return sdRoundRect(x, y, cx, cy, hw, hh, s * 0.05f); };
    solid(c, body, vertical(ink, darken(ink, 0.08f), cy - hh, cy + hh), darken(ink, 0.45f), s);
    const Rgba line = darken(ink, 0.45f);
    // Two strokes meeting just below the centre form the flap's V. Their upper ends stop at 0.9 of
    // the half width and 0.8 of the half height, which keeps them within the body.
    auto flap = [=](float x, float y) {
        return std::min(sdCapsule(x, y, cx - hw * 0.9f, cy - hh * 0.8f, cx, cy + hh * 0.15f, s * 0.028f),
                        sdCapsule(x, y, cx + hw * 0.9f, cy - hh * 0.8f, cx, cy + hh * 0.15f, s * 0.028f));
    };
    c.fill(flap, line);
}

void house(Canvas& c, float cx, float cy, float s, Rgba ink) {
    Points roof{{cx, cy - s * 0.4f}, {cx + s * 0.44f, cy - s * 0.02f}, {cx - s * 0.44f, cy - s * 0.02f}};
    auto shape = [=](float x, float y) {
        // The body's top at cy - 0.07s lies above the roof's lower edge at cy - 0.02s, and this
        // overlap joins the two without a gap.
        float body = sdRoundRect(x, y, cx, cy + s * 0.15f, s * 0.3f, s * 0.22f, s * 0.04f);
        float door = sdRoundRect(x, y, cx, cy + s * 0.25f, s * 0.08f, s * 0.13f, s * 0.04f);
        // Taking 0.02s off the roof's distance enlarges it and rounds its corners. The door is cut
        // out of the joined shape and ends at cy + 0.38s, just past the wall's cy + 0.37s, so the
        // opening reaches the bottom.
        return std::max(std::min(sdPolygon(x, y, roof) - s * 0.02f, body), -door);
    };
    solid(c, shape, vertical(ink, darken(ink, 0.1f), cy - s * 0.4f, cy + s * 0.37f), darken(ink, 0.45f), s);
}

void coin(Canvas& c, float cx, float cy, float s) {
    // A rim of the deep gold, a face lit from above and an embossed star; no hairlines.
    const Rgba gold = parseColour("#ffd54a", Rgba{}), deep = parseColour("#c98a00", Rgba{});
    // At s = 100 the radius is 44 and the rim 5.7 pixels; small coins keep a rim of 2.
    const float r = s * 0.44f, rim = std::max(2.f, r * 0.13f);
    c.shadow([=](float x, float y) { return sdCircle(x, y, cx, cy + s * 0.05f, r); },
             std::max(1.5f, s * 0.05f), Rgba{0, 0, 0, 0.28f});
    c.fill([=](float x, float y) { return sdCircle(x, y, cx, cy, r); },
           vertical(darken(deep, 0.05f), darken(deep, 0.35f), cy - r, cy + r));
    // Raising the face by a quarter of the rim leaves the rim thinner above than below, about 4.3
    // against 7.2 pixels at s = 100.
    c.fill([=](float x, float y) { return sdCircle(x, y, cx, cy - rim * 0.25f, r - rim); },
           vertical(lighten(gold, 0.45f), deep, cy - r, cy + r));
    auto emboss = star(cx, cy + r * 0.02f, r * 0.5f, r * 0.23f, 5);
    c.fill([=](float x, float y) { return sdPolygon(x, y, emboss); },
           vertical(lighten(gold, 0.6f), gold, cy - r * 0.5f, cy + r * 0.5f));
}

void note(Canvas& c, float cx, float cy, float s) {
    const Rgba green = parseColour("#35d07f", Rgba{}), deep = parseColour("#0f6b3a", Rgba{});
    const float hw = s * 0.46f, hh = s * 0.27f;
    // Counts down so that the rear note, shifted up and to the right and darker, is drawn before
    // the front one covers it.
    for (int i = 1; i >= 0; --i) {
        const float off = static_cast<float>(i) * s * 0.09f;
        auto bill = [=](float x, float y) {
            return sdRoundRect(x, y, cx + off * 0.6f, cy - off, hw, hh, s * 0.05f);
        };
        solid(c, bill,
              vertical(lighten(green, i == 0 ? 0.25f : 0.f), darken(green, i == 0 ? 0.05f : 0.2f), cy - hh,
                       cy + hh),
              deep, s);
    }
    c.fill([=](float x, float y) { return sdCircle(x, y, cx, cy, hh * 0.55f); }, lighten(green, 0.55f));
    // Uses the circle of the fill above, so the ring lies inside the disc's edge and does not
    // enlarge it.
    c.stroke([=](float x, float y) { return sdCircle(x, y, cx, cy, hh * 0.55f); }, std::max(1.5f, s * 0.04f),
             deep);
}

void bill(Canvas& c, float cx, float cy, float s) {
    // One banknote, for piles: the two-note icon's front note alone.
    const Rgba green = parseColour("#35d07f", Rgba{}), deep = parseColour("#0f6b3a", Rgba{});
    // These proportions and the gradient repeat those of the front note in note(), so a change to
    // one needs the same change in the other. The disc here has no ring and is a little less
    // light.
    const float hw = s * 0.46f, hh = s * 0.27f;
    solid(
        c, [=](float x, float y) { return sdRoundRect(x, y, cx, cy, hw, hh, s * 0.05f); },
        vertical(lighten(green, 0.25f), darken(green, 0.05f), cy - hh, cy + hh), deep, s);
    c.fill([=](float x, float y) { return sdCircle(x, y, cx, cy, hh * 0.55f); }, lighten(green, 0.45f));
}

void bolt(Canvas& c, float cx, float cy, float s) {
    const Rgba yellow = parseColour("#ffe04a", Rgba{}), deep = parseColour("#5b2a8c", Rgba{});
    Points p{{cx + s * 0.10f, cy - s * 0.44f}, {cx - s * 0.28f, cy + s * 0.06f},
             {cx - s * 0.02f, cy + s * 0.06f}, {cx - s * 0.12f, cy + s * 0.44f},
             {cx + s * 0.28f, cy - s * 0.08f}, {cx + s * 0.02f, cy - s * 0.08f}};
    // The corners are already fixed by s, so passing s * 1.4 only strengthens the shadow and the
    // outline: at s = 100 the outline is 6.3 pixels instead of 4.5.
    solid(
        c, [p](float x, float y) { return sdPolygon(x, y, p); },
        vertical(lighten(yellow, 0.5f), parseColour("#f7a520", yellow), cy - s * 0.44f, cy + s * 0.44f), deep,
        s * 1.4f);
}

void chest(Canvas& c, float cx, float cy, float s) {
    const Rgba wood = parseColour("#c77d1a", Rgba{}), deep = parseColour("#6b3f08", Rgba{}),
               gold = parseColour("#ffd54a", Rgba{});
    auto body = [=](float x, float y) {
        return sdRoundRect(x, y, cx, cy + s * 0.14f, s * 0.42f, s * 0.22f, s * 0.05f);
    };
    auto lid = [=](float x, float y) {
        return sdRoundRect(x, y, cx, cy - s * 0.16f, s * 0.42f, s * 0.14f, s * 0.12f);
    };
    // The body comes first because the lid overlaps it, reaching down to cy - 0.02s while the body
    // starts at cy - 0.08s.
    solid(c, body, vertical(wood, darken(wood, 0.3f), cy - s * 0.08f, cy + s * 0.36f), deep, s);
    solid(c, lid, vertical(lighten(wood, 0.3f), wood, cy - s * 0.3f, cy), deep, s);
    // The gold band is centred on the lid's lower edge to cover the joint, and the lock plate is
    // then laid over the band.
    c.fill([=](float x, float y) { return sdRoundRect(x, y, cx, cy - s * 0.02f, s * 0.42f, s * 0.035f, 1); },
           gold);
    c.fill([=](float x,
               float y) { return sdRoundRect(x, y, cx, cy + s * 0.04f, s * 0.08f, s * 0.1f, s * 0.03f); },
           gold);
    c.stroke([=](float x,
                 float y) { return sdRoundRect(x, y, cx, cy + s * 0.04f, s * 0.08f, s * 0.1f, s * 0.03f); },
             std::max(1.f, s * 0.02f), deep);
}

void starIcon(Canvas& c, float cx, float cy, float s, Rgba fill) {
    // A star with one point up reaches 0.46s above its centre but only 0.37s below it. The shift
    // of 0.04s evens this out to about 0.42s and 0.41s.
    auto p = star(cx, cy + s * 0.04f, s * 0.46f, s * 0.21f, 5);
    solid(
        c, [p](float x, float y) { return sdPolygon(x, y, p); },
        vertical(lighten(fill, 0.5f), fill, cy - s * 0.45f, cy + s * 0.45f), darken(fill, 0.5f), s);
}

void cross(Canvas& c, float cx, float cy, float s, Rgba ink) {
    const float a = s * 0.25f, t = s * 0.085f;
    // Both bars form one shape so that the translucent outline is laid down once; drawn one after
    // the other, the second bar's outline would darken the first where they cross.
    auto shape = [=](float x, float y) {
        return std::min(sdCapsule(x, y, cx - a, cy - a, cx + a, cy + a, t),
                        sdCapsule(x, y, cx + a, cy - a, cx - a, cy + a, t));
    };
    solid(c, shape, vertical(ink, darken(ink, 0.08f), cy - a, cy + a), Rgba{0, 0, 0, 0.25f}, s);
}

void gem(Canvas& c, float cx, float cy, float s) {
    const Rgba blue = parseColour("#48dbfb", Rgba{}), deep = parseColour("#0a79a3", Rgba{});
    Points p{{cx - s * 0.24f, cy - s * 0.34f},
             {cx + s * 0.24f, cy - s * 0.34f},
             {cx + s * 0.44f, cy - s * 0.08f},
             {cx, cy + s * 0.42f},
             {cx - s * 0.44f, cy - s * 0.08f}};
    solid(
        c, [p](float x, float y) { return sdPolygon(x, y, p); },
        vertical(lighten(blue, 0.6f), darken(blue, 0.15f), cy - s * 0.34f, cy + s * 0.42f), deep, s);
    // Shares the gem's top edge and ends level with its widest points. White at 0.4 alpha lets the
    // gradient show through.
    Points facet{{cx - s * 0.24f, cy - s * 0.34f},
                 {cx + s * 0.24f, cy - s * 0.34f},
                 {cx + s * 0.14f, cy - s * 0.08f},
                 {cx - s * 0.14f, cy - s * 0.08f}};
    c.fill([facet](float x, float y) { return sdPolygon(x, y, facet); }, Rgba{1, 1, 1, 0.4f});
}

void gift(Canvas& c, float cx, float cy, float s) {
    const Rgba purple = parseColour("#a55eea", Rgba{}), deep = parseColour("#5b2a8c", Rgba{}),
               ribbon = parseColour("#ffd54a", Rgba{});
    auto box = [=](float x, float y) {
        return sdRoundRect(x, y, cx, cy + s * 0.14f, s * 0.36f, s * 0.26f, s * 0.04f);
    };
    auto lid = [=](float x, float y) {
        return sdRoundRect(x, y, cx, cy - s * 0.14f, s * 0.42f, s * 0.09f, s * 0.04f);
    };
    // The bow's loops come first so that the lid hides their lower ends: they reach down to cy -
    // 0.2s and the lid begins at cy - 0.23s.
    c.fill(
        [=](float x, float y) {
            return std::min(sdCircle(x, y, cx - s * 0.13f, cy - s * 0.3f, s * 0.1f),
                            sdCircle(x, y, cx + s * 0.13f, cy - s * 0.3f, s * 0.1f));
        },
        ribbon);
    solid(c, box, vertical(purple, darken(purple, 0.25f), cy - s * 0.1f, cy + s * 0.4f), deep, s);
    solid(c, lid, vertical(lighten(purple, 0.25f), purple, cy - s * 0.23f, cy - s * 0.05f), deep, s);
    // The min joins box and lid, and the max keeps only a strip 0.07s to each side of the centre,
    // so the ribbon follows the gift's silhouette and does not stick out.
    c.fill([=](float x,
               float y) { return std::max(std::fabs(x - cx) - s * 0.07f, std::min(box(x, y), lid(x, y))); },
           ribbon);
}

}  // namespace

// Names must match exactly; an unknown one returns false and leaves the canvas untouched. Only
// book, gear, envelope, house and cross are drawn in ink. The two stars pass it merely as the
// fallback for a fixed colour, and the other icons bring their own colours.
bool drawIcon(Canvas& canvas, const std::string& name, float cx, float cy, float size, Rgba ink) {
    if (name == "book")
        book(canvas, cx, cy, size, ink);
    else if (name == "gear")
        gear(canvas, cx, cy, size, ink);
    else if (name == "envelope")
        envelope(canvas, cx, cy, size, ink);
    else if (name == "house")
        house(canvas, cx, cy, size, ink);
    else if (name == "coin")
        coin(canvas, cx, cy, size);
    else if (name == "note")
        note(canvas, cx, cy, size);
    else if (name == "bill")
        bill(canvas, cx, cy, size);
    else if (name == "bolt")
        bolt(canvas, cx, cy, size);
    else if (name == "chest")
        chest(canvas, cx, cy, size);
    else if (name == "star")
        starIcon(canvas, cx, cy, size, parseColour("#ffd54a", ink));
    else if (name == "xpstar")
        starIcon(canvas, cx, cy, size, parseColour("#b57cff", ink));
    else if (name == "cross")
        cross(canvas, cx, cy, size, ink);
    else if (name == "gem")
        gem(canvas, cx, cy, size);
    else if (name == "gift")
        gift(canvas, cx, cy, size);
    else
        return false;
    return true;
}

}  // namespace assetgen
