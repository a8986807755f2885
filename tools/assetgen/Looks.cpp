/*
 * Paints one picture per manifest entry onto a new canvas. drawLook reads the colours, label and
 * shape name from the entry, gathers them in a Look, hands it to one look function and then lets
 * drawFinish lay discs, icons, captions and a groove on top. The looks describe shapes as distance
 * functions, negative inside, and paint them back to front, so the order of the fills and strokes
 * is part of the picture. Badges, seated pieces and embedded pictures are drawn by running a look
 * again on a smaller canvas and stamping the result.
 */
#include "Looks.h"

#include "MathConstants.h"

#include "Icons.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace assetgen {
namespace {

using Points = std::vector<std::pair<float, float>>;

// What a look needs to paint one picture. The entry, canvas and text renderer are held by
// reference, so they must outlive the Look. It is built by position in several places, so a new or
// moved member has to be matched in each of those brace lists. The colours and label are copies
// that a look may change, and drawFinish then sees the changed values.
struct Look {
    const assets::ManifestEntry& e;
    Canvas& c;
    TextRenderer& text;
    float w, h;
    Rgba fill, fill2, edge, ink;
    std::string label;
};

// Walks round the centre in 2 * spikes equal steps, taking the outer radius on even steps and the
// inner one on odd steps. Five spikes give ten points 36 degrees apart. As y grows downwards, the
// default rotation of -pi/2 puts the first spike straight up.
Points starPoints(float cx, float cy, float outer, float inner, int spikes, float rotation = -kPi / 2) {
    Points p;
    for (int i = 0; i < spikes * 2; ++i) {
        float r = i % 2 == 0 ? outer : inner;
        float a = rotation + kPi * static_cast<float>(i) / static_cast<float>(spikes);
        p.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return p;
}

// Vertical gloss: lighter at the top, the fill in the middle, darker at the bottom.
Canvas::Paint gloss(Rgba top, Rgba bottom, float y0, float y1) {
    // Captures by value because the returned paint is used after this call has ended. The divisor
    // is kept at 1 or more, so a band of no height cannot divide by zero. Rows outside y0..y1 give
    // a factor outside 0..1, which is passed to mix as it is.
    return [=](float, float y) { return mix(top, bottom, (y - y0) / std::max(1.f, y1 - y0)); };
}

// Weighs the channels by how bright they look to the eye, on a 0..1 scale, and ignores alpha. The
// gold (1, 0.85, 0.3) comes to about 0.83 and counts as light, while a pure red comes to 0.3 and
// counts as dark.
bool isLight(Rgba c) {
    return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b > 0.6f;
}

// Draws the look's label centred on (cx, cy). maxSizeFactor is a share of the picture's height and
// widthFactor a share of its width. An entry without text draws nothing.
void label(Look& l, float cx, float cy, float maxSizeFactor = 0.45f, float widthFactor = 0.86f) {
    if (l.label.empty())
        return;
    // A '|' in the label separates lines, so the line count is the number of bars plus one.
    int lines = 1 + static_cast<int>(std::count(l.label.begin(), l.label.end(), '|'));
    // One line gets the full height share; more lines split 1.4 times that share. With h = 100 and
    // a factor of 0.45, one line is 45 px and each of two lines is 31 px.
    int size = static_cast<int>(
        std::min(l.h * maxSizeFactor / static_cast<float>(lines) * 1.4f, l.h * maxSizeFactor));
    // Light text on a coloured ground gets a thin dark rim and a soft shadow; dark text stands alone.
    int outline = isLight(l.ink) ? (size >= 18 ? 2 : (size >= 11 ? 1 : 0)) : 0;
    // The size is raised to 8 px here, after the outline was chosen, so tiny light text that is
    // raised this way still has no rim to clog it.
    drawTextBlock(l.c, l.text, l.label, cx, cy, std::max(size, 8), static_cast<int>(l.w * widthFactor), l.ink,
                  darken(l.edge, 0.3f), outline);
}

// Shared body of panels, buttons, cards and offers: shadow, fill, optional highlight, then the
// border. It draws no text, so callers add their label afterwards. The inset leaves room at the
// picture's edge for the border and the shadow, which lies 2 px lower.
void drawRoundRectBody(Look& l, float inset, float radius, bool glossy) {
    // Half extents, as sdRoundRect is given a centre and half sizes.
    float hw = l.w / 2 - inset, hh = l.h / 2 - inset;
    auto shape = [&](float x, float y) { return sdRoundRect(x, y, l.w / 2, l.h / 2, hw, hh, radius); };
    // Soft drop shadow below the body.
    l.c.fill([&](float x, float y) { return sdRoundRect(x, y, l.w / 2, l.h / 2 + 2, hw, hh, radius) + 1.f; },
             Rgba{0, 0, 0, 0.25f});
    // A glossy body takes both ends of its gradient from fill and ignores fill2; a flat one runs
    // from fill to fill2.
    Rgba top = glossy ? lighten(l.fill, 0.35f) : l.fill;
    Rgba bottom = glossy ? darken(l.fill, 0.15f) : l.fill2;
    l.c.fill(shape, gloss(top, bottom, inset, l.h - inset));
    if (glossy) {
        // Highlight band over the upper half.
        l.c.fill([&](float x, float y) { return std::max(shape(x, y) + 3.f, y - (inset + hh * 0.9f)); },
                 Rgba{1, 1, 1, 0.22f});
    }
    // The border goes on last so that it covers the rims of the fills. It is 3 percent of the
    // shorter side, held within 2 to 6 px: a side of 100 gives 3 px, and from 200 upwards it stays
    // at 6.
    l.c.stroke(shape, std::clamp(std::min(l.w, l.h) * 0.03f, 2.f, 6.f), l.edge);
}

// Full-picture backdrop with an optional title, placed at 42 percent of the height.
void lookGradient(Look& l) {
    // A constant distance of -1 counts as inside everywhere, so this paints the whole canvas.
    l.c.fill([](float, float) { return -1.f; }, gloss(l.fill, l.fill2, 0, l.h));
    // Soft bokeh circles for depth, placed deterministically.
    for (int i = 0; i < 14; ++i) {
        // fmod wraps the positions into the picture, so the same entry gives the same circles on
        // each run. The first centres are at x = 53 and 190 before wrapping.
        float cx = std::fmod(137.f * static_cast<float>(i) + 53.f, l.w);
        // Squaring i makes the y steps uneven, which keeps the circles from lining up in a
        // diagonal row.
        float cy = std::fmod(89.f * static_cast<float>(i * i) + 31.f, l.h);
        // Radii start at 20 and stay below 90: 20, 51, 82, then 43 once the 93 wraps at 70.
        float r = 20.f + std::fmod(31.f * static_cast<float>(i), 70.f);
        l.c.fill([=](float x, float y) { return sdCircle(x, y, cx, cy, r); }, Rgba{1, 1, 1, 0.07f});
    }
    if (!l.label.empty()) {
        drawTextBlock(l.c, l.text, l.label, l.w / 2, l.h * 0.42f, static_cast<int>(l.h * 0.2f),
                      static_cast<int>(l.w * 0.8f), l.ink, darken(l.ink, 0.6f), 4);
    }
}

// Backdrop of a stage. The layers build up in order: gradient, stripes, dots, then the darkening
// at the foot, which therefore also dims the dots that fall there.
void lookStageBg(Look& l) {
    l.c.fill([](float, float) { return -1.f; }, gloss(l.fill, l.fill2, 0, l.h));
    // Diagonal light stripes and confetti dots in the stage's colours.
    l.c.fill(
        [&](float x, float y) {
            // x + y is constant along a diagonal, so the pattern repeats for each 120 px travelled
            // in x or in y.
            float v = std::fmod(x + y, 120.f);
            // Negative for v between 42 and 78. That makes a stripe 36 px wide measured along a
            // row, or about 25 px measured across the stripe.
            return std::fabs(v - 60.f) - 18.f;
        },
        Rgba{1, 1, 1, 0.06f});
    // The stage number feeds both dot coordinates below, so stages differ in their confetti and
    // not just in their colours.
    int stage = l.e.intValue("stage", 1);
    for (int i = 0; i < 40; ++i) {
        // The stage stretches the step between dots. Before wrapping, the second dot lies at 97 *
        // 8 = 776 for stage 1 and at 97 * 9 = 873 for stage 2.
        float cx = std::fmod(97.f * static_cast<float>(i * stage + 7), l.w);
        float cy = std::fmod(61.f * static_cast<float>(i * i + stage), l.h);
        // The remainder is 0 for even i and 7 for odd i, so the dots alternate between radii 4 and
        // 11.
        float r = 4.f + std::fmod(7.f * static_cast<float>(i), 14.f);
        Rgba dot = i % 3 == 0 ? withAlpha(l.edge, 0.25f) : Rgba{1, 1, 1, 0.18f};
        l.c.fill([=](float x, float y) { return sdCircle(x, y, cx, cy, r); }, dot);
    }
    // Darker floor where the control bar's buttons sit.
    l.c.fill([&](float, float y) { return l.h * 0.9f - y; },
             gloss(Rgba{0, 0, 0, 0}, Rgba{0, 0, 0, 0.25f}, l.h * 0.9f, l.h));
}

// Panel with three layouts. A valid band paints a plate on part of the height and returns without
// drawing the label. Otherwise the panel fills the picture, and its label is either centred as a
// whole or split into a title and a body.
void lookPanel(Look& l) {
    float radius = std::min(l.w, l.h) * 0.12f;
    float top = 0, bottom = 0;
    const std::string band = l.e.value("band");
    // Both numbers must parse and the band must be more than 8 px high; a missing or malformed
    // band falls through to the full-size panel.
    if (!band.empty() && std::sscanf(band.c_str(), "%f,%f", &top, &bottom) == 2 && bottom > top + 8) {
        // The frame hugs its content: only rows top..bottom carry the panel, the rest stays clear.
        Canvas body(static_cast<int>(l.w), static_cast<int>(bottom - top));
        // The band is drawn as a complete little picture with its own size, so its corners, border
        // and shadow fit the band. It is then stamped at row top.
        Look inner{l.e, body, l.text, l.w, bottom - top, l.fill, l.fill2, l.edge, l.ink, l.label};
        drawRoundRectBody(inner, 2, std::min(l.w, bottom - top) * 0.16f, false);
        l.c.draw(body, 0, static_cast<int>(top));
        // tag=X0,Y0,X1,Y1: a second, smaller plate of the same look (a caption's ground off the band).
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        const std::string tag = l.e.value("tag");
        // The tag is read inside the band branch, so it has no effect on a full-size panel. It
        // needs four numbers and more than 8 px in each direction.
        if (!tag.empty() && std::sscanf(tag.c_str(), "%f,%f,%f,%f", &x0, &y0, &x1, &y1) == 4 && x1 > x0 + 8 &&
            y1 > y0 + 8) {
            Canvas plate(static_cast<int>(x1 - x0), static_cast<int>(y1 - y0));
            Look small{l.e, plate, l.text, x1 - x0, y1 - y0, l.fill, l.fill2, l.edge, l.ink, l.label};
            // A radius of 45 percent of the height gives the tag nearly round ends.
            drawRoundRectBody(small, 2, (y1 - y0) * 0.45f, false);
            l.c.draw(plate, static_cast<int>(x0), static_cast<int>(y0));
        }
        return;
    }
    drawRoundRectBody(l, 2, radius, false);
    if (l.label.empty())
        return;
    auto bar = l.label.find('|');
    // Low panels have no room for a heading, and a label without a bar has no body, so both are
    // centred as one block.
    if (l.h <= 110 || bar == std::string::npos) {
        // The 40 / h term caps the text at 40 px. A panel 200 high gets the factor 0.2, thus 40
        // px; one 80 high keeps 0.45, thus 36 px.
        label(l, l.w / 2, l.h / 2, std::min(0.45f, 40.f / l.h));
        return;
    }
    // Splits at the first bar only, so further bars stay in the body as line breaks.
    std::string title = l.label.substr(0, bar), body = l.label.substr(bar + 1);
    // The title takes 12 percent of the height up to 44 px, and the body 70 percent of the title.
    // A panel 300 high gets 36 px and 25 px.
    int titleSize = static_cast<int>(std::min(44.f, l.h * 0.12f));
    drawTextBlock(l.c, l.text, title, l.w / 2, titleSize * 1.2f, titleSize, static_cast<int>(l.w * 0.85f),
                  l.ink, Rgba{1, 1, 1, 1}, 2);
    drawTextBlock(l.c, l.text, body, l.w / 2, l.h * 0.55f, static_cast<int>(titleSize * 0.7f),
                  static_cast<int>(l.w * 0.85f), l.ink, Rgba{1, 1, 1, 1}, 1);
}

// Also the fallback of drawLook for the shape "panel" and for names it does not know.
void lookTitleOnly(Look& l) {
    // A panel whose text is a heading at the top (round total).
    lookPanel(l);
}

// Glossy body with a corner radius of 30 percent of the shorter side. Being glossy, it takes no
// colour from fill2.
void lookButton(Look& l) {
    drawRoundRectBody(l, 2, std::min(l.w, l.h) * 0.3f, true);
    label(l, l.w / 2, l.h / 2, 0.42f);
}

// Glossy disc that shows a pictogram if the entry names a known one, and its label otherwise.
void lookRoundButton(Look& l) {
    float r = std::min(l.w, l.h) / 2 - 2;
    auto shape = [&](float x, float y) { return sdCircle(x, y, l.w / 2, l.h / 2, r); };
    l.c.fill([&](float x, float y) { return sdCircle(x, y, l.w / 2, l.h / 2 + 2, r) + 1; },
             Rgba{0, 0, 0, 0.25f});
    l.c.fill(shape, gloss(lighten(l.fill, 0.35f), darken(l.fill, 0.2f), 0, l.h));
    // Highlight disc in the upper part. In a 100 px square the button's radius is 48 and the
    // highlight spans rows 2.4 to 69.6, so it just stays inside the button, whose top is at row 2.
    l.c.fill([&](float x, float y) { return sdCircle(x, y, l.w / 2, l.h * 0.36f, r * 0.7f); },
             Rgba{1, 1, 1, 0.18f});
    l.c.stroke(shape, std::max(2.f, r * 0.1f), l.edge);
    // drawIcon returns false for an unknown name without drawing, which is what makes the label
    // the fallback.
    if (drawIcon(l.c, l.e.value("icon"), l.w / 2, l.h / 2, r * 1.25f, l.ink))
        return;
    // Labels of one or two bytes get half the height, longer ones 28 percent. size() counts bytes,
    // so a single accented letter in UTF-8 already counts as two.
    label(l, l.w / 2, l.h / 2, l.label.size() <= 2 ? 0.5f : 0.28f, 0.8f);
}

// Numbered ball without its number: shaded sphere, white disc, glint, rim, and the label as a
// small letter at the top.
void lookBall(Look& l) {
    float r = std::min(l.w, l.h) / 2 - 1;
    float cx = l.w / 2, cy = l.h / 2;
    auto shape = [&](float x, float y) { return sdCircle(x, y, cx, cy, r); };
    // Sphere shading: a light spot at the upper left fading to the rim colour.
    l.c.fill(shape, [&](float x, float y) {
        // Distance from the light spot, scaled so that the far rim stays below 1: the spot lies
        // about 0.53 r off the centre, so the farthest rim point gives 1.53 / 1.6, or about 0.96.
        float d = std::hypot(x - (cx - r * 0.35f), y - (cy - r * 0.4f)) / (r * 1.6f);
        // Two ramps that meet in the plain fill at d = 0.5: from light to fill on the near half,
        // and from fill to the dark rim colour on the far half.
        Rgba base = d < 0.5f ? mix(lighten(l.fill, 0.55f), l.fill, d * 2)
                             : mix(l.fill, darken(l.edge, 0.1f), (d - 0.5f) * 2);
        // Forces the ball opaque, even where the entry's colours carry some alpha.
        return withAlpha(base, 1);
    });
    // White disc behind the number (the number sits a little below the centre).
    float discY = cy + 5.6f;
    // This disc is slightly larger than the white one and 1 px lower, so it shows as a soft shadow
    // round the white disc's lower edge.
    l.c.fill([&](float x, float y) { return sdCircle(x, y, cx, discY, r * 0.52f); }, Rgba{0, 0, 0, 0.18f});
    l.c.fill([&](float x, float y) { return sdCircle(x, y, cx, discY - 1, r * 0.5f); }, Rgba{1, 1, 1, 1});
    // Glint.
    l.c.fill([&](float x, float y) { return sdCircle(x, y, cx - r * 0.45f, cy - r * 0.55f, r * 0.14f); },
             Rgba{1, 1, 1, 0.8f});
    l.c.stroke(shape, 1.5f, darken(l.edge, 0.2f));
    // Column letter, small, on the upper rim.
    if (!l.label.empty()) {
        // The letter scales with the ball, and its top sits just inside the upper rim at 0.98 r
        // above the centre.
        Canvas letter = l.text.render(l.label, static_cast<int>(r * 0.32f), true, Rgba{1, 1, 1, 1}, 1,
                                      darken(l.edge, 0.3f));
        l.c.draw(letter, static_cast<int>(cx - letter.width() / 2.f), static_cast<int>(cy - r * 0.98f));
    }
}

void lookDisc(Look& l) {
    float r = std::min(l.w, l.h) / 2 - 2;
    auto shape = [&](float x, float y) { return sdCircle(x, y, l.w / 2, l.h / 2, r); };
    l.c.fill(shape, gloss(lighten(l.fill, 0.3f), darken(l.fill, 0.15f), 0, l.h));
    l.c.stroke(shape, std::max(2.f, r * 0.12f), l.edge);
    label(l, l.w / 2, l.h / 2, 0.5f, 0.7f);
}

// Coin with a thick lower edge, an inner ring and its label in the middle.
void lookCoin(Look& l) {
    float r = std::min(l.w, l.h) / 2 - 2;
    float cx = l.w / 2, cy = l.h / 2;
    // The same disc 2 px lower, in a dark edge colour, reads as the coin's thickness. The radius
    // leaves 2 px free at the rim, so in a square picture the lowered disc ends exactly at the
    // bottom.
    l.c.fill([&](float x, float y) { return sdCircle(x, y, cx, cy + 2, r); }, darken(l.edge, 0.2f));
    l.c.fill([&](float x, float y) { return sdCircle(x, y, cx, cy, r); },
             gloss(lighten(l.fill, 0.4f), l.fill, 0, l.h));
    l.c.stroke([&](float x, float y) { return sdCircle(x, y, cx, cy, r * 0.78f); }, std::max(1.5f, r * 0.08f),
               withAlpha(l.edge, 0.8f));
    l.c.stroke([&](float x, float y) { return sdCircle(x, y, cx, cy, r); }, std::max(1.5f, r * 0.08f),
               l.edge);
    // The width share of 0.62 keeps the label within the inner ring, whose diameter is 0.78 of the
    // coin's.
    label(l, cx, cy, 0.42f, 0.62f);
}

// A stack of three notes with a light disc and the label on the front one.
void lookCash(Look& l) {
    float hw = l.w * 0.46f, hh = l.h * 0.3f;
    // Counts down so that the rear notes are painted first and the front note, i = 0, covers them.
    // With h = 100 the notes sit 12, 6 and 0 px up, each shifted right by half as much, and the
    // rear ones are darker.
    for (int i = 2; i >= 0; --i) {
        float off = static_cast<float>(i) * l.h * 0.06f;
        auto shape = [&](float x, float y) {
            return sdRoundRect(x, y, l.w / 2 + off * 0.5f, l.h / 2 - off, hw, hh, 4);
        };
        l.c.fill(shape, i == 0 ? l.fill : darken(l.fill, 0.15f * static_cast<float>(i)));
        l.c.stroke(shape, 1.5f, l.edge);
    }
    l.c.fill([&](float x, float y) { return sdCircle(x, y, l.w / 2, l.h / 2, hh * 0.7f); },
             lighten(l.fill, 0.4f));
    label(l, l.w / 2, l.h / 2, 0.36f, 0.8f);
}

void lookStar(Look& l) {
    float r = std::min(l.w, l.h) / 2 - 1;
    // A five-pointed star reaches r above its centre but only about 0.81 r below it, so it is
    // moved down by 0.06 r to look centred.
    auto pts = starPoints(l.w / 2, l.h / 2 + r * 0.06f, r, r * 0.48f, 5);
    auto shape = [&](float x, float y) { return sdPolygon(x, y, pts); };
    l.c.fill(shape, gloss(lighten(l.fill, 0.35f), l.fill, 0, l.h));
    l.c.stroke(shape, std::max(1.f, r * 0.08f), l.edge);
    label(l, l.w / 2, l.h / 2 + r * 0.08f, 0.3f, 0.5f);
}

// Sixteen light rays in a disc that fade out towards its rim, for use behind something else.
void lookRays(Look& l) {
    float cx = l.w / 2, cy = l.h / 2, r = std::min(l.w, l.h) / 2;
    const int rays = 16;
    l.c.fill([&](float x, float y) { return sdCircle(x, y, cx, cy, r); },
             [&](float x, float y) {
                 float a = std::atan2(y - cy, x - cx);
                 // atan2 gives -pi..pi, so the ray count runs from -8 to 8. Adding 100 makes it
                 // positive, because fmod keeps the sign of its input and half the circle would
                 // otherwise have no bright rays. The result is 0 in the middle of a ray and 0.5
                 // at its border.
                 float band = std::fabs(std::fmod(a / (2 * kPi) * rays + 100.f, 1.f) - 0.5f);
                 float d = std::hypot(x - cx, y - cy) / r;
                 // Half of each ray's sector is bright and the other half has a quarter of its
                 // strength. Squaring 1 - d brings the light to nothing at the rim without a
                 // visible edge.
                 float alpha = (band < 0.25f ? 1.f : 0.25f) * (1 - d) * (1 - d);
                 return withAlpha(l.fill, l.fill.a * alpha);
             });
}

void lookBurst(Look& l) {
    // A warm burst of light behind a reward: a bright core (drawn additively, it lifts whatever lies
    // under it to near white, so the reward and its count read on any ground) and soft rays.
    const float cx = l.w / 2 + static_cast<float>(l.e.doubleValue("dx", 0)),
                cy = l.h / 2 + static_cast<float>(l.e.doubleValue("dy", 0));
    // Half axes of the ellipse in which distances are measured, so that the light follows the
    // picture's proportions.
    const float rx = l.w * 0.42f, ry = l.h * 0.36f;
    l.c.fill([](float, float) { return -1.f; },
             [&](float x, float y) {
                 const float d = std::hypot((x - cx) / rx, (y - cy) / ry);
                 const float a = std::atan2(y - cy, x - cx);
                 // Twelve rays. The factor has to be a whole number, or the pattern would jump
                 // where atan2 wraps from pi to -pi.
                 const float ray = 0.5f + 0.5f * std::cos(a * 12.f);
                 // Full strength up to d of about 0.36, then falling to zero at about 1.27.
                 const float core = std::clamp(1.4f - d * 1.1f, 0.f, 1.f);
                 // The rays reach further than the core, to d of about 1.8. They are squared when
                 // added below, so at most 0.45 * 0.45, or about 0.2, comes from them.
                 const float rays = std::clamp(1.f - d * 0.55f, 0.f, 1.f) * ray * 0.45f;
                 // Fades out before the picture's edges, so no straight border shows.
                 const float edge = std::clamp(std::min({x, l.w - x, y, l.h - y}) / 24.f, 0.f, 1.f);
                 // The sum can exceed 1 in the core, so it is clamped before the edge fade is
                 // applied; the fade then still reaches zero at the picture's border.
                 return withAlpha(l.fill, std::clamp(core * 1.2f + rays * rays, 0.f, 1.f) * edge);
             });
}

// Soft elliptical light that can be drawn as a series of animation steps.
void lookGlow(Look& l) {
    float cx = l.w / 2, cy = l.h / 2;
    // At least one step, as the count is a divisor below.
    int step = l.e.intValue("step", 0), steps = std::max(1, l.e.intValue("steps", 1));
    // Step 0 is the still picture at full size. The others swell and shrink along half a sine
    // wave: of four steps, step 1 is at 0.88, step 2 at 1.0, step 3 at 0.88 and step 4 at 0.6.
    float pulse =
        step > 0 ? 0.6f + 0.4f * std::sin(kPi * static_cast<float>(step) / static_cast<float>(steps)) : 1.f;
    float rx = l.w / 2 * pulse, ry = l.h / 2 * pulse;
    l.c.fill([](float, float) { return -1.f; },
             [&](float x, float y) {
                 float d = std::hypot((x - cx) / rx, (y - cy) / ry);
                 // Clamped so that the corners, which lie beyond d = 1, stay clear; the square
                 // would otherwise make them light up again.
                 float a = std::clamp(1 - d, 0.f, 1.f);
                 return withAlpha(l.fill, l.fill.a * a * a);
             });
}

void lookNumber(Look& l) {
    // Digits sit 8 px above the frame's centre: balls place them 12 below theirs, cells 3 below.
    int size = l.text.fitSize(l.label, static_cast<int>(l.h * 0.62f), true, static_cast<int>(l.w * 0.92f));
    Canvas digits = l.text.render(l.label, size, true, l.ink);
    // The 8 px are a fixed distance, not a share of the height, so they have to agree with the
    // offsets used where the number is placed.
    l.c.draw(digits, static_cast<int>(l.w / 2 - digits.width() / 2.f),
             static_cast<int>(l.h / 2 - 8 - digits.height() / 2.f));
}

void lookCross(Look& l) {
    // m is the distance of the arm ends from the picture's sides and t the arm's half thickness.
    // As t is less than half of m, the round ends stay inside the picture.
    float m = std::min(l.w, l.h) * 0.2f, t = std::min(l.w, l.h) * 0.09f;
    auto shape = [&](float x, float y) {
        // The smaller of two distances is the union of the shapes, so both arms are painted as one
        // and their crossing shows no seam.
        return std::min(sdCapsule(x, y, m, m, l.w - m, l.h - m, t),
                        sdCapsule(x, y, l.w - m, m, m, l.h - m, t));
    };
    // Subtracting 2 grows the shape by 2 px, which leaves a white rim once the cross itself is
    // painted over it.
    l.c.fill([&](float x, float y) { return shape(x, y) - 2; }, withAlpha(Rgba{1, 1, 1, 1}, 0.9f));
    l.c.fill(shape, l.fill);
}

void lookDaub(Look& l) {
    float r = std::min(l.w, l.h) / 2 - 3;
    auto shape = [&](float x, float y) {
        // A slightly wobbly ink blot.
        float a = std::atan2(y - l.h / 2, x - l.w / 2);
        // The radius swings between 0.9 r and r with seven bumps. Seven being whole, the outline
        // closes smoothly where the angle wraps.
        return sdCircle(x, y, l.w / 2, l.h / 2, r * (0.95f + 0.05f * std::sin(a * 7)));
    };
    l.c.fill(shape, l.fill);
    l.c.stroke(shape, 3, l.edge);
}

// Declared ahead because the looks below pass themselves to it, and it calls them back.
bool drawSeated(Look& l, void (*look)(Look&));

void lookGem(Look& l) {
    // With a seat, drawSeated runs this function again on a smaller canvas with the seat removed.
    // That inner run does the painting, so the outer one has to stop here.
    if (drawSeated(l, lookGem))
        return;
    float w = l.w, h = l.h;
    Points pts{{w * 0.25f, h * 0.1f},
               {w * 0.75f, h * 0.1f},
               {w * 0.95f, h * 0.38f},
               {w * 0.5f, h * 0.95f},
               {w * 0.05f, h * 0.38f}};
    auto shape = [&](float x, float y) { return sdPolygon(x, y, pts); };
    l.c.fill(shape, gloss(lighten(l.fill, 0.5f), darken(l.fill, 0.2f), 0, h));
    // The facet shares the gem's upper edge and narrows downwards, so it reads as the flat top
    // catching light.
    Points facet{
        {w * 0.25f, h * 0.1f}, {w * 0.75f, h * 0.1f}, {w * 0.62f, h * 0.38f}, {w * 0.38f, h * 0.38f}};
    l.c.fill([&](float x, float y) { return sdPolygon(x, y, facet); }, Rgba{1, 1, 1, 0.3f});
    l.c.stroke(shape, std::max(1.f, w * 0.05f), l.edge);
}

// Body, lid, gold band and clasp, all placed as shares of the picture so that the chest can be
// drawn at different sizes.
void lookChest(Look& l) {
    if (drawSeated(l, lookChest))
        return;
    float w = l.w, h = l.h;
    // The body covers 0.38 h to 0.94 h and the lid 0.14 h to 0.46 h. The overlap leaves no gap
    // behind the lid's round corners, and the lid is painted second so that it lies in front.
    auto body = [&](float x, float y) {
        return sdRoundRect(x, y, w / 2, h * 0.66f, w * 0.44f, h * 0.28f, 4);
    };
    auto lid = [&](float x, float y) {
        return sdRoundRect(x, y, w / 2, h * 0.3f, w * 0.44f, h * 0.16f, h * 0.12f);
    };
    l.c.fill(body, gloss(l.fill, darken(l.fill, 0.3f), h * 0.38f, h * 0.94f));
    l.c.fill(lid, gloss(lighten(l.fill, 0.25f), l.fill, h * 0.14f, h * 0.46f));
    Rgba gold = parseColour("#ffd54a", Rgba{1, 0.85f, 0.3f, 1});
    l.c.fill([&](float x, float y) { return sdRoundRect(x, y, w / 2, h * 0.55f, w * 0.44f, h * 0.035f, 1); },
             gold);
    l.c.fill([&](float x, float y) { return sdRoundRect(x, y, w / 2, h * 0.6f, w * 0.07f, h * 0.1f, 3); },
             gold);
    // The outlines come last, so neither the fills nor the gold can cover them.
    l.c.stroke(body, 2, l.edge);
    l.c.stroke(lid, 2, l.edge);
}

// seat=low draws a look into the lower part of its picture (share= of the height), leaving the top
// clear for what the game shows above it (a stage number over a lock, the counters over a chest);
// seat=high into the upper part, for a piece the game places lower than where it should show.
bool drawSeated(Look& l, void (*look)(Look&)) {
    // Returns false for a missing or unknown seat, which tells the caller to draw itself in the
    // full picture.
    const std::string seat = l.e.value("seat");
    if (seat != "low" && seat != "high")
        return false;
    const float share = static_cast<float>(l.e.doubleValue("share", 0.62));
    // At least one row, so that a tiny share still gives a usable canvas. A height of 200 with a
    // share of 0.5 gives 100 rows.
    const int h = std::max(1, static_cast<int>(l.h * share));
    Canvas part(static_cast<int>(l.w), h);
    // The copy without the seat is what ends the recursion: with the seat still set, the look
    // would come back here again and again. It is a named local because the inner Look keeps a
    // reference to it.
    assets::ManifestEntry plain = l.e;
    plain.values.erase("seat");
    Look inner{plain, part, l.text, l.w, static_cast<float>(h), l.fill, l.fill2, l.edge, l.ink, l.label};
    look(inner);
    // A low seat is stamped so that its last row meets the picture's last row. For 200 rows and a
    // part of 100, that starts at row 100.
    l.c.draw(part, 0, seat == "low" ? static_cast<int>(l.h) - h : 0);
    return true;
}

void lookLock(Look& l) {
    // A padlock seated low under the stage number: a short steel shackle and a dark body that is the
    // plate for the unlock level the game writes on it (white, at the body's middle), so no keyhole.
    if (drawSeated(l, lookLock))
        return;
    const float w = l.w, h = l.h;
    // The body covers 0.61 h to 0.97 h. Its middle at 0.79 h is where the level is expected, so
    // moving by means moving that text too.
    const float bx = w / 2, by = h * 0.79f, bhw = w * 0.38f, bhh = h * 0.18f;
    // The centre of the shackle's arc lies 3 px below the body's top edge, so its legs vanish
    // behind the body.
    const float sr = w * 0.19f, st = w * 0.055f, sy = by - bhh + 3;
    // The absolute value turns a disc into a ring of half thickness st. The larger of two
    // distances is their intersection, so the second term keeps just the part above sy + 2, a cut
    // that the body hides.
    auto shackle = [=](float x, float y) {
        return std::max(std::fabs(sdCircle(x, y, bx, sy, sr)) - st, y - sy - 2);
    };
    const Rgba steel = parseColour("#c8d0da", l.fill), gold = parseColour("#e6b422", l.fill);
    l.c.shadow([&](float x, float y) { return shackle(x, y - 1.5f); }, 1.5f, Rgba{0, 0, 0, 0.3f});
    // A dark copy grown by 1.5 px outlines the steel. It has to be painted before the steel and
    // the body.
    l.c.fill([&](float x, float y) { return shackle(x, y) - 1.5f; }, darken(steel, 0.55f));
    l.c.fill(shackle, gloss(lighten(steel, 0.4f), darken(steel, 0.2f), sy - sr, sy));
    auto body = [=](float x, float y) { return sdRoundRect(x, y, bx, by, bhw, bhh, w * 0.1f); };
    l.c.shadow([&](float x, float y) { return body(x, y - 2); }, 2.5f, Rgba{0, 0, 0, 0.35f});
    l.c.fill(body, gloss(lighten(l.fill, 0.1f), l.edge, by - bhh, by + bhh));
    // Highlight kept 3 px inside the body and above its middle, so that it does not run under the
    // level's digits.
    l.c.fill([&](float x, float y) { return std::max(body(x, y) + 3, y - (by - bhh * 0.35f)); },
             Rgba{1, 1, 1, 0.12f});
    l.c.stroke(body, 3, gold);
}

void lookArrow(Look& l) {
    float w = l.w, h = l.h;
    // Seven corners of an arrow pointing down: the shaft from the top, the two shoulders at half
    // the height, and the tip at 0.95 h.
    Points pts{{w * 0.35f, h * 0.05f}, {w * 0.65f, h * 0.05f}, {w * 0.65f, h * 0.5f}, {w * 0.92f, h * 0.5f},
               {w * 0.5f, h * 0.95f},  {w * 0.08f, h * 0.5f},  {w * 0.35f, h * 0.5f}};
    auto shape = [&](float x, float y) { return sdPolygon(x, y, pts); };
    l.c.fill(shape, gloss(lighten(l.fill, 0.3f), l.fill, 0, h));
    l.c.stroke(shape, 2.5f, l.edge);
}

// One colour per column, left to right. Both the card's headers and the dots in lookCard index it,
// so a change shows in both.
const char* const kColumnColours[5] = {"#2e86de", "#eb3b5a", "#9b59e6", "#20bf6b", "#fa8231"};

// Measures are fixed pixels counted from the bottom edge, so the wells line up with the cells only
// if the picture keeps the matching size. The header circles reach 502.5 px above the bottom.
void lookTable(Look& l) {
    // The card: a cream board with the B-I-N-G-O header and 5 x 5 cell wells where the cells are
    // placed (67 x 64 cells, centres 67 apart from x = 67, rows 64 apart from 400.5 above the bottom).
    float radius = 22;
    auto board = [&](float x, float y) {
        return sdRoundRect(x, y, l.w / 2, l.h / 2, l.w / 2 - 2, l.h / 2 - 2, radius);
    };
    l.c.fill([&](float x, float y) { return board(x, y - 3) + 1; }, Rgba{0, 0, 0, 0.3f});
    l.c.fill(board, gloss(l.fill, l.fill2, 0, l.h));
    l.c.stroke(board, 6, l.edge);
    const char* letters = "BINGO";
    for (int col = 0; col < 5; ++col) {
        // Column centres at 67, 134, 201, 268 and 335.
        float cx = 67.f + 67.f * static_cast<float>(col);
        float headerY = l.h - 432.5f - 40.f;  // centre of the header band, top-down
        Rgba colour = parseColour(kColumnColours[col], l.edge);
        l.c.fill([&](float x, float y) { return sdCircle(x, y, cx, headerY, 30); },
                 gloss(lighten(colour, 0.3f), colour, headerY - 30, headerY + 30));
        l.c.stroke([&](float x, float y) { return sdCircle(x, y, cx, headerY, 30); }, 2,
                   darken(colour, 0.35f));
        Canvas letter =
            l.text.render(std::string(1, letters[col]), 40, true, Rgba{1, 1, 1, 1}, 2, darken(colour, 0.4f));
        l.c.draw(letter, static_cast<int>(cx - letter.width() / 2.f),
                 static_cast<int>(headerY - letter.height() / 2.f));
        for (int row = 0; row < 5; ++row) {
            // Turns a height above the bottom into a row from the top: row 0 is centred at h -
            // 400.5 and row 4 at h - 144.5.
            float cy = l.h - (400.5f - 64.f * static_cast<float>(row));
            // Chequered pattern: even cells are white, odd ones a very light tint of their
            // column's colour.
            Rgba well = (col + row) % 2 == 0 ? Rgba{1, 1, 1, 1} : lighten(colour, 0.85f);
            // A well is 61 x 58 px on a grid of 67 x 64, which leaves 6 px between neighbours.
            auto cell = [&](float x, float y) { return sdRoundRect(x, y, cx, cy, 30.5f, 29, 8); };
            l.c.fill(cell, well);
            l.c.stroke(cell, 2, withAlpha(darken(colour, 0.1f), 0.6f));
        }
    }
    // The free centre gets a star.
    float cx = 67.f + 134.f, cy = l.h - (400.5f - 128.f);
    // Column 2, row 2 of the grid above, so this centre has to follow if the spacing changes. Half
    // transparent, the star leaves the well visible beneath it.
    auto pts = starPoints(cx, cy + 2, 22, 10, 5);
    l.c.fill([&](float x, float y) { return sdPolygon(x, y, pts); },
             withAlpha(parseColour("#ffd54a", l.edge), 0.5f));
}

void lookCover(Look& l) {
    // A stage cover: palette card with the stage number between the collection button (top left), the
    // rating badge (top right) and the bonus-pool badge (below); the cost panel and the stage's name
    // share the calm lower strip.
    float radius = 26;
    auto card = [&](float x, float y) {
        return sdRoundRect(x, y, l.w / 2, l.h / 2, l.w / 2 - 3, l.h / 2 - 3, radius);
    };
    l.c.fill([&](float x, float y) { return card(x, y - 4) + 1; }, Rgba{0, 0, 0, 0.3f});
    l.c.fill(card, gloss(l.fill, l.fill2, 0, l.h));
    float ex = l.w / 2, ey = l.h * 0.40f, er = l.w * 0.2f;
    // Two translucent discs, the smaller one over the larger, make a soft bright ground for the
    // stage number.
    l.c.fill([&](float x, float y) { return sdCircle(x, y, ex, ey, er); }, Rgba{1, 1, 1, 0.25f});
    l.c.fill([&](float x, float y) { return sdCircle(x, y, ex, ey, er * 0.8f); }, Rgba{1, 1, 1, 0.3f});
    int stage = l.e.intValue("stage", 1);
    Canvas number =
        l.text.render(std::to_string(stage), static_cast<int>(er * 1.1f), true, Rgba{1, 1, 1, 1}, 3, l.edge);
    l.c.draw(number, static_cast<int>(ex - number.width() / 2.f),
             static_cast<int>(ey - number.height() / 2.f));
    // Calm strip for the cost and payout labels.
    l.c.fill([&](float x, float y) { return std::max(card(x, y), (l.h - 110) - y); }, Rgba{0, 0, 0, 0.18f});
    // The stage's name is a picture of its own (shape=nameplate) that the game lays over this strip.
    l.c.stroke(card, 6, Rgba{1, 1, 1, 0.9f});
    // The thin edge line is drawn over the broad white one; in the reverse order the white would
    // hide it.
    l.c.stroke(card, 2, l.edge);
}

void lookNamePlate(Look& l) {
    // A stage's name on a dark plate: white on near-black, laid over the foot of its cover.
    const float hw = l.w / 2 - 2, hh = l.h / 2 - 2;
    // A corner radius equal to the half height gives the plate fully round ends.
    auto plate = [&](float x, float y) { return sdRoundRect(x, y, l.w / 2, l.h / 2, hw, hh, hh); };
    l.c.fill(plate, withAlpha(darken(l.edge, 0.55f), 0.85f));
    l.c.stroke(plate, 1.5f, Rgba{1, 1, 1, 0.5f});
    // Takes the entry's name value, not its text, at 24 px within 90 percent of the plate's width.
    drawTextBlock(l.c, l.text, l.e.value("name"), l.w / 2, l.h / 2, 24, static_cast<int>(l.w * 0.9f),
                  Rgba{1, 1, 1, 1}, darken(l.edge, 0.6f), 1);
}

// Returns the distance function of an item's emblem. The closures capture by value, as they
// outlive this call. Ten emblems repeat: items 1 and 11 both give the star, item 10 the ring. Item
// 0 has a remainder of -1 in C++ and thus also falls to the ring.
Canvas::Distance emblem(int item, float cx, float cy, float r) {
    switch ((item - 1) % 10) {
        case 0: {
            auto p = starPoints(cx, cy + r * 0.08f, r, r * 0.45f, 5);
            return [p](float x, float y) { return sdPolygon(x, y, p); };
        }
        case 1:  // heart
            return [=](float x, float y) {
                Points tri{
                    {cx - r * 0.95f, cy - r * 0.1f}, {cx + r * 0.95f, cy - r * 0.1f}, {cx, cy + r * 0.95f}};
                // Two discs form the lobes and a triangle the point; the smallest distance joins
                // them into one shape.
                return std::min({sdCircle(x, y, cx - r * 0.45f, cy - r * 0.3f, r * 0.52f),
                                 sdCircle(x, y, cx + r * 0.45f, cy - r * 0.3f, r * 0.52f),
                                 sdPolygon(x, y, tri)});
            };
        case 2: {  // gem
            Points p{{cx - r * 0.5f, cy - r * 0.8f},
                     {cx + r * 0.5f, cy - r * 0.8f},
                     {cx + r, cy - r * 0.2f},
                     {cx, cy + r},
                     {cx - r, cy - r * 0.2f}};
            return [p](float x, float y) { return sdPolygon(x, y, p); };
        }
        case 3:  // flower
            return [=](float x, float y) {
                float d = sdCircle(x, y, cx, cy, r * 0.35f);
                for (int i = 0; i < 6; ++i) {
                    float a = kPi * static_cast<float>(i) / 3.f;
                    // Six petals 60 degrees apart, wide enough to overlap each other and the
                    // centre disc, so no gaps show.
                    d = std::min(d, sdCircle(x, y, cx + r * 0.6f * std::cos(a), cy + r * 0.6f * std::sin(a),
                                             r * 0.38f));
                }
                return d;
            };
        case 4:  // moon
            return [=](float x, float y) {
                // A disc with a second one cut out: negating a distance swaps inside and outside,
                // and max keeps what lies in both.
                return std::max(sdCircle(x, y, cx, cy, r),
                                -sdCircle(x, y, cx + r * 0.45f, cy - r * 0.25f, r * 0.8f));
            };
        case 5: {  // crown
            Points p{{cx - r, cy + r * 0.6f}, {cx - r, cy - r * 0.6f}, {cx - r * 0.5f, cy},
                     {cx, cy - r * 0.9f},     {cx + r * 0.5f, cy},     {cx + r, cy - r * 0.6f},
                     {cx + r, cy + r * 0.6f}};
            return [p](float x, float y) { return sdPolygon(x, y, p); };
        }
        case 6:  // drop
            return [=](float x, float y) {
                Points tri{{cx, cy - r}, {cx + r * 0.62f, cy + r * 0.1f}, {cx - r * 0.62f, cy + r * 0.1f}};
                return std::min(sdCircle(x, y, cx, cy + r * 0.3f, r * 0.65f), sdPolygon(x, y, tri));
            };
        case 7: {
            // Eight spikes with shallow notches, since the inner radius is 0.7 of the outer one.
            // Rotation 0 starts with a spike to the right.
            auto p = starPoints(cx, cy, r, r * 0.7f, 8, 0);
            return [p](float x, float y) { return sdPolygon(x, y, p); };
        }
        case 8:  // clover
            return [=](float x, float y) {
                return std::min({sdCircle(x, y, cx, cy - r * 0.45f, r * 0.45f),
                                 sdCircle(x, y, cx, cy + r * 0.45f, r * 0.45f),
                                 sdCircle(x, y, cx - r * 0.45f, cy, r * 0.45f),
                                 sdCircle(x, y, cx + r * 0.45f, cy, r * 0.45f)});
            };
        default:  // ring
            // Ring around 0.7 r with a half thickness of 0.25 r, thus from 0.45 r to 0.95 r.
            return [=](float x, float y) { return std::fabs(sdCircle(x, y, cx, cy, r * 0.7f)) - r * 0.25f; };
    }
}

// Draws an item in four forms. A label makes it a framed card with a caption, no label a lone
// emblem; shadow turns either form into a flat silhouette.
void lookItem(Look& l) {
    bool shadow = l.e.intValue("shadow", 0) != 0;
    int item = l.e.intValue("item", 1);
    bool card = !l.label.empty();
    // On a card the emblem moves up to 42 percent of the height, which makes room for the caption
    // at 86 percent.
    float cx = l.w / 2, cy = card ? l.h * 0.42f : l.h / 2, r = std::min(l.w, l.h) * 0.36f;
    if (card) {
        auto frame = [&](float x, float y) {
            return sdRoundRect(x, y, l.w / 2, l.h / 2, l.w / 2 - 3, l.h / 2 - 3, 16);
        };
        l.c.fill(frame, shadow ? gloss(Rgba{0.55f, 0.57f, 0.6f, 1}, Rgba{0.35f, 0.37f, 0.4f, 1}, 0, l.h)
                               : gloss(lighten(l.fill, 0.3f), l.fill2, 0, l.h));
        l.c.stroke(frame, 5, shadow ? Rgba{0.25f, 0.27f, 0.3f, 1} : l.edge);
    } else if (!shadow) {
        // The glow behind a lone emblem fades linearly to nothing at 1.3 r, so it has no visible
        // rim. It comes before the emblem to stay behind it.
        l.c.fill([&](float x, float y) { return sdCircle(x, y, cx, cy, r * 1.3f); },
                 [&](float x, float y) {
                     float d = std::hypot(x - cx, y - cy) / (r * 1.3f);
                     return withAlpha(lighten(l.fill, 0.6f), 0.6f * (1 - d));
                 });
    }
    auto shape = emblem(item, cx, cy, r);
    if (shadow && !card) {
        // The round keeps a found item over the card's middle cells at a quarter opacity: a flat
        // golden watermark tints those cells a little and leaves their numbers black on light (a dark
        // silhouette there reads as a grey disc over the card). One flat shape keeps the 120 of them
        // small in the pack.
        l.c.fill(shape, Rgba{0.98f, 0.78f, 0.3f, 0.7f});
    } else if (shadow) {
        l.c.fill(shape, Rgba{0.12f, 0.13f, 0.16f, 0.85f});
    } else {
        l.c.fill(shape, gloss(lighten(l.fill, 0.5f), l.fill2, cy - r, cy + r));
        l.c.stroke(shape, std::max(2.f, r * 0.07f), darken(l.edge, 0.2f));
    }
    if (card) {
        // These assignments change the Look itself, so icons and marks that drawFinish adds to
        // this picture later use the white ink and, for a shadow, the grey edge too.
        l.ink = Rgba{1, 1, 1, 1};
        l.edge = shadow ? Rgba{0.2f, 0.2f, 0.2f, 1} : l.edge;
        drawTextBlock(l.c, l.text, l.label, l.w / 2, l.h * 0.86f, 26, static_cast<int>(l.w * 0.8f), l.ink,
                      darken(l.edge, 0.3f), 2);
    }
}

void lookCard(Look& l) {
    float radius = std::min(l.w, l.h) * 0.12f;
    drawRoundRectBody(l, 2, radius, false);
    // A small grid of dots reads as a bingo card: 5 x 3 behind a small tab's number; on a wide button
    // one row of B-I-N-G-O dots along the foot, clear of the title and the cost line.
    const bool wide = l.w > 100;
    const int rows = wide ? 1 : 3;
    // The area the dots share. The narrow form uses half of the height for three rows, the wide
    // one a strip at the foot for a single row.
    float gx = l.w * 0.14f, gy = wide ? l.h * 0.78f : l.h * 0.2f, gw = l.w * 0.72f,
          gh = wide ? l.h * 0.14f : l.h * 0.5f;
    for (int c = 0; c < 5; ++c) {
        for (int r = 0; r < rows; ++r) {
            // The half places each dot in the middle of its fifth of the width. At l.w = 200 the
            // area starts at 28 and is 144 wide, so the centres begin at 42.4 and then 71.2.
            float cx = gx + gw * (static_cast<float>(c) + 0.5f) / 5,
                  cy = gy + gh * (static_cast<float>(r) + 0.5f) / static_cast<float>(rows);
            Rgba colour = parseColour(kColumnColours[c], l.edge);
            // On a tab, a dot is at most a sixth of the area's width and a quarter of its height
            // across. With five columns and three rows, neighbours therefore do not touch.
            const float radius = wide ? gh * 0.45f : std::min(gw / 12, gh / 8);
            l.c.fill([&](float x, float y) { return sdCircle(x, y, cx, cy, radius); },
                     withAlpha(colour, wide ? 0.8f : 0.35f));
        }
    }
    if (!l.label.empty()) {
        // A wide button spells the count out: "1" becomes "1 card" and "3" becomes "3 cards". A
        // narrow tab shows the bare number.
        std::string text = l.label + (wide ? (l.label == "1" ? " card" : " cards") : "");
        Canvas t = l.text.render(
            text, l.text.fitSize(text, static_cast<int>(l.h * 0.3f), true, static_cast<int>(l.w * 0.8f)),
            true, l.ink, 2, Rgba{1, 1, 1, 1});
        l.c.draw(t, static_cast<int>(l.w / 2 - t.width() / 2.f),
                 static_cast<int>(l.h * (wide ? 0.29f : 0.33f) - t.height() / 2.f));
    }
}

void lookBar(Look& l) {
    auto shape = [&](float x, float y) {
        return sdRoundRect(x, y, l.w / 2, l.h / 2, l.w / 2 - 1, l.h / 2 - 1, l.h / 2);
    };
    l.c.fill(shape, gloss(lighten(l.fill, 0.3f), l.fill2, 0, l.h));
    // Highlight kept 2 px inside the bar and cut off at 45 percent of its height.
    l.c.fill([&](float x, float y) { return std::max(shape(x, y) + 2, y - l.h * 0.45f); },
             Rgba{1, 1, 1, 0.25f});
    l.c.stroke(shape, std::max(1.f, l.h * 0.08f), l.edge);
}

void lookHalo(Look& l) {
    float cx = l.w / 2, cy = l.h / 2, r = std::min(l.w, l.h) * 0.38f;
    // Ten dots in a ring, starting at the right and running clockwise. Their alpha climbs from
    // 0.25 to 1, so the ring looks as if it were turning.
    for (int i = 0; i < 10; ++i) {
        float a = 2 * kPi * static_cast<float>(i) / 10;
        float dx = cx + r * std::cos(a), dy = cy + r * std::sin(a);
        l.c.fill([&](float x, float y) { return sdCircle(x, y, dx, dy, r * 0.2f); },
                 withAlpha(l.fill, 0.25f + 0.75f * static_cast<float>(i) / 9));
    }
}

void lookClock(Look& l) {
    float cx = l.w / 2, cy = l.h / 2, r = std::min(l.w, l.h) / 2 - 2;
    l.c.fill([&](float x, float y) { return sdCircle(x, y, cx, cy, r); }, l.fill);
    l.c.stroke([&](float x, float y) { return sdCircle(x, y, cx, cy, r); }, r * 0.15f, l.edge);
    l.c.fill(
        [&](float x, float y) {
            // Two hands from the centre, the longer one up and the shorter one to the right, which
            // reads as three o'clock.
            return std::min(sdCapsule(x, y, cx, cy, cx, cy - r * 0.6f, r * 0.08f),
                            sdCapsule(x, y, cx, cy, cx + r * 0.45f, cy, r * 0.08f));
        },
        darken(l.edge, 0.4f));
    Canvas plus = l.text.render("+", static_cast<int>(r * 0.7f), true, parseColour("#20bf6b", l.edge), 1,
                                Rgba{1, 1, 1, 1});
    // The plus sign is set flush into the lower right corner by its own rendered size.
    l.c.draw(plus, static_cast<int>(l.w - plus.width()), static_cast<int>(l.h - plus.height()));
}

void lookGift(Look& l) {
    float w = l.w, h = l.h;
    auto box = [&](float x, float y) { return sdRoundRect(x, y, w / 2, h * 0.62f, w * 0.4f, h * 0.3f, 3); };
    auto lid = [&](float x, float y) { return sdRoundRect(x, y, w / 2, h * 0.34f, w * 0.46f, h * 0.1f, 3); };
    // The box is painted first, then the lid over its upper edge, the ribbon over both, and the
    // outlines last.
    l.c.fill(box, gloss(l.fill, darken(l.fill, 0.25f), h * 0.3f, h * 0.92f));
    l.c.fill(lid, lighten(l.fill, 0.15f));
    Rgba ribbon = parseColour("#ffd54a", l.edge);
    l.c.fill(
        [&](float x, float y) {
            // A vertical strip 0.14 w wide, intersected with the union of box and lid, so the
            // ribbon ends exactly where the gift does.
            return std::max(std::fabs(x - w / 2) - w * 0.07f, std::min(box(x, y), lid(x, y)));
        },
        ribbon);
    l.c.fill(
        [&](float x, float y) {
            return std::min(sdCircle(x, y, w * 0.38f, h * 0.18f, w * 0.11f),
                            sdCircle(x, y, w * 0.62f, h * 0.18f, w * 0.11f));
        },
        ribbon);
    l.c.stroke(box, 1.5f, l.edge);
    l.c.stroke(lid, 1.5f, l.edge);
    if (!l.label.empty()) {
        Canvas t = l.text.render(l.label, static_cast<int>(h * 0.28f), true, l.ink, 2, darken(l.edge, 0.3f));
        l.c.draw(t, static_cast<int>(w / 2 - t.width() / 2.f),
                 static_cast<int>(h * 0.64f - t.height() / 2.f));
    }
}

void lookSlider(Look& l) {
    auto shape = [&](float x, float y) {
        // The radius equals the half height, so the track has round ends.
        return sdRoundRect(x, y, l.w / 2, l.h / 2, l.w / 2 - 1, l.h / 2 - 1, l.h / 2 - 1);
    };
    l.c.fill(shape, l.fill);
    l.c.stroke(shape, 2, l.edge);
}

void lookFrame(Look& l) {
    auto shape = [&](float x, float y) {
        return sdRoundRect(x, y, l.w / 2, l.h / 2, l.w / 2 - 4, l.h / 2 - 4, 30);
    };
    l.c.fill(shape, l.fill);
    l.c.stroke(shape, 8, l.edge);
    // Adding 10 moves the contour 10 px inwards, which gives a fine second line parallel to the
    // border.
    l.c.stroke([&](float x, float y) { return shape(x, y) + 10; }, 2, withAlpha(l.edge, 0.5f));
}

void lookText(Look& l) {
    // Text pictures; animation steps rise and fade.
    int step = l.e.intValue("step", 0), steps = std::max(1, l.e.intValue("steps", 1));
    // Progress of the animation, from 0 to 1 at the last step.
    float t = static_cast<float>(step) / static_cast<float>(steps);
    // y grows downwards, so positive values sit low. Of four steps, step 1 lies 0.075 h below the
    // middle, step 2 in the middle and step 4 0.15 h above it. Step 0 is the still picture and
    // stays centred.
    float rise = step > 0 ? (0.5f - t) * l.h * 0.3f : 0.f;
    // The fade starts slowly and speeds up: alpha is about 0.83 at half way and 0.3 at the end.
    // The outline below takes the same alpha, so text and rim fade together.
    Rgba ink = step > 0 ? withAlpha(l.ink, 1.f - 0.7f * t * t) : l.ink;
    int lines = 1 + static_cast<int>(std::count(l.label.begin(), l.label.end(), '|'));
    drawTextBlock(l.c, l.text, l.label, l.w / 2, l.h / 2 + rise,
                  static_cast<int>(l.h * 0.55f / static_cast<float>(lines)), static_cast<int>(l.w * 0.95f),
                  ink, Rgba{1, 1, 1, ink.a}, 2);
}

void lookIcon(Look& l) {
    // A lone pictogram filling the picture (flying rewards, counters, badges).
    if (drawSeated(l, lookIcon))
        return;
    // Unlike a round button, this has no label to fall back on: an unknown icon name leaves the
    // picture empty.
    drawIcon(l.c, l.e.value("icon"), l.w / 2, l.h / 2, std::min(l.w, l.h) * 0.96f, l.ink);
}

void lookPack(Look& l) {
    // A store pack: a white card with the goods on the left (a pile that grows with the pack), the
    // amount in large dark type and the price on a green pill; the largest pack wears a ribbon.
    const int tier = std::clamp(l.e.intValue("tier", 1), 1, 6);
    const std::string goods = l.e.value("goods", "coin");
    const bool best = l.e.intValue("best", 0) != 0;
    // The card starts a little below the picture's top, which leaves a strip into which the ribbon
    // can stick out.
    const float top = 10;
    // Works out to rows 12 to h - 7, so the shadow has room to fade below the card.
    auto card = [&](float x, float y) {
        return sdRoundRect(x, y, l.w / 2, (l.h + top - 5) / 2, l.w / 2 - 5, (l.h - top - 9) / 2, 18);
    };
    // Soft shadows (fading out inside the picture), rims of 4 px and text without hairline outlines:
    // the store shows its packs at half size on a phone, where hard one-pixel details come and go with
    // the scaling.
    l.c.shadow([&](float x, float y) { return card(x, y - 2); }, 3, Rgba{0, 0, 0, 0.3f});
    l.c.fill(card, gloss(Rgba{1, 1, 1, 1}, l.fill, top, l.h));
    l.c.stroke(card, 4, l.edge);
    // The goods: a pile of 1 to 7 pieces, stacked from the bottom (the largest one closed in the middle).
    const float picW = l.h * (l.w > 300 ? 1.15f : 0.82f), py = (l.h + top - 5) / 2;
    // Pieces shrink as the pile grows: 0.65 of the goods area for tier 1, down to 0.4 for tier 6.
    const float piece = picW * (0.7f - 0.05f * static_cast<float>(tier));
    static const std::vector<std::vector<std::pair<float, float>>> kPiles = {
        {{0, 0}},
        {{-0.13f, -0.08f}, {0.13f, 0.08f}},
        {{0, -0.16f}, {-0.17f, 0.1f}, {0.17f, 0.1f}},
        {{-0.15f, -0.15f}, {0.15f, -0.15f}, {-0.15f, 0.13f}, {0.15f, 0.13f}},
        {{0, -0.24f}, {-0.2f, -0.04f}, {0.2f, -0.04f}, {-0.1f, 0.18f}, {0.14f, 0.2f}},
        {{0, -0.02f},
         {-0.12f, -0.26f},
         {0.14f, -0.24f},
         {-0.24f, -0.02f},
         {0.24f, 0},
         {-0.12f, 0.2f},
         {0.14f, 0.22f}}};
    const float cx0 = 10 + picW / 2;
    for (const auto& [dx, dy] : kPiles[static_cast<size_t>(tier - 1)])
        drawIcon(l.c, goods, cx0 + dx * picW, py + dy * picW * 0.8f, piece, l.ink);
    // The texts: "amount|price".
    std::string amount = l.label, price;
    // The first bar parts the amount from the price. Without one, the whole label is the amount
    // and no pill is drawn.
    auto bar = l.label.find('|');
    if (bar != std::string::npos) {
        amount = l.label.substr(0, bar);
        price = l.label.substr(bar + 1);
    }
    // The bar is taken as the field separator, so a line break inside the amount is written as
    // '/'. "100/coins|5" gives the amount "100|coins", set on two lines, and the price "5".
    std::replace(amount.begin(), amount.end(), '/', '|');
    const float textX0 = 10 + picW, textW = l.w - textX0 - 16;
    const bool wide = l.w > 300;
    const float amountY = wide ? py - 2 : top + (l.h - top) * 0.33f;
    const float amountCx = wide ? textX0 + textW * 0.34f : textX0 + textW / 2;
    drawTextBlock(l.c, l.text, amount, amountCx, amountY, static_cast<int>(wide ? 30 : 21),
                  static_cast<int>(wide ? textW * 0.62f : textW), l.ink, Rgba{}, 0);
    if (!price.empty()) {
        // In the wide form the amount gets 62 percent of the text area and the pill 36 percent, so
        // the two fit next to each other.
        const float pw = wide ? textW * 0.36f : textW * 0.92f, ph = wide ? 44.f : 30.f;
        const float pcx = wide ? l.w - 14 - pw / 2 : textX0 + textW / 2;
        const float pcy = wide ? py : l.h - 14 - ph / 2;
        auto pill = [=](float x, float y) { return sdRoundRect(x, y, pcx, pcy, pw / 2, ph / 2, ph / 2); };
        // A green deep enough for plain white text to read on it.
        const Rgba green = parseColour("#138a48", l.edge);
        l.c.shadow([&](float x, float y) { return pill(x, y - 2); }, 3, Rgba{0, 0, 0, 0.35f});
        l.c.fill(pill, gloss(lighten(green, 0.25f), darken(green, 0.1f), pcy - ph / 2, pcy + ph / 2));
        drawTextBlock(l.c, l.text, price, pcx, pcy, wide ? 24 : 19, static_cast<int>(pw - 10),
                      Rgba{1, 1, 1, 1}, Rgba{}, 0);
    }
    if (best) {
        // The ribbon starts at row 1 and is 22 or 26 px high, so it straddles the card's top edge
        // at row 12.
        const float rw = wide ? 124.f : 108.f, rh = wide ? 26.f : 22.f, rcx = l.w - 18 - rw / 2,
                    rcy = rh / 2 + 1;
        auto ribbon = [=](float x, float y) { return sdRoundRect(x, y, rcx, rcy, rw / 2, rh / 2, rh / 2); };
        const Rgba red = parseColour("#d0243f", l.edge);
        l.c.shadow([&](float x, float y) { return ribbon(x, y - 2); }, 3, Rgba{0, 0, 0, 0.3f});
        l.c.fill(ribbon, gloss(lighten(red, 0.2f), red, rcy - rh / 2, rcy + rh / 2));
        drawTextBlock(l.c, l.text, "BEST VALUE", rcx, rcy, wide ? 16 : 14, static_cast<int>(rw - 16),
                      Rgba{1, 1, 1, 1}, Rgba{}, 0);
    }
}

// The label holds up to four fields parted by bars: heading, amount, a second line under it, and
// the price tag. Vertical places are fixed pixels, while horizontal ones follow the width.
void lookOffer(Look& l) {
    // A sale offer: a framed card with a ribbon heading, the goods as a big pile on the left, the
    // amount and the price on the right, above where the game puts its buy button; the close button
    // sits on the right rim.
    drawRoundRectBody(l, 4, 34, false);
    std::vector<std::string> parts;
    // Empty fields are kept, so later ones do not slide forward: "SALE||5" gives "SALE", "" and
    // "5". The <= lets an empty label yield one empty field.
    for (size_t at = 0; at <= l.label.size();) {
        size_t end = l.label.find('|', at);
        if (end == std::string::npos)
            end = l.label.size();
        parts.push_back(l.label.substr(at, end - at));
        at = end + 1;
    }
    // Padding to four fields makes the fixed indices below valid for short labels.
    while (parts.size() < 4)
        parts.emplace_back();
    const Rgba red = parseColour("#eb3b5a", l.edge);
    auto ribbon = [&](float x, float y) { return sdRoundRect(x, y, l.w / 2, 58, l.w * 0.36f, 30, 30); };
    l.c.fill([&](float x, float y) { return ribbon(x, y - 3); }, Rgba{0, 0, 0, 0.3f});
    l.c.fill(ribbon, gloss(lighten(red, 0.3f), red, 28, 88));
    drawTextBlock(l.c, l.text, parts[0], l.w / 2, 58, 36, static_cast<int>(l.w * 0.62f), Rgba{1, 1, 1, 1},
                  darken(red, 0.5f), 2);
    // Light behind the pile.
    const float px = l.w * 0.3f, py = 262;
    l.c.fill([&](float x, float y) { return sdCircle(x, y, px, py, 130); },
             [&](float x, float y) {
                 // The light fades from 0.75 in the middle to nothing at 130 px, the radius of the
                 // disc that bounds it.
                 float d = std::hypot(x - px, y - py) / 130.f;
                 return withAlpha(Rgba{1, 1, 1, 1}, 0.75f * (1 - d));
             });
    // Listed from the bottom row up, so that the upper pieces are painted later and overlap the
    // lower ones.
    static const std::pair<float, float> kPile[] = {{-0.5f, 0.4f},    {0.5f, 0.4f},    {0, 0.45f},
                                                    {-0.32f, -0.05f}, {0.32f, -0.05f}, {0, -0.45f}};
    const std::string goods = l.e.value("goods", "coin");
    for (const auto& [dx, dy] : kPile)
        drawIcon(l.c, goods, px + dx * 110, py + dy * 100, 96, l.ink);
    const float tx = l.w * 0.68f;
    drawTextBlock(l.c, l.text, parts[1], tx, 200, 72, static_cast<int>(l.w * 0.4f), l.ink, Rgba{}, 0);
    drawTextBlock(l.c, l.text, parts[2], tx, 258, 32, static_cast<int>(l.w * 0.4f), l.ink, Rgba{}, 0);
    // An offer without a price also gets no tag, so no empty plate is left behind.
    if (!parts[3].empty()) {
        auto tag = [&](float x, float y) { return sdRoundRect(x, y, tx, 326, 92, 26, 26); };
        l.c.fill(tag, withAlpha(darken(l.edge, 0.2f), 0.15f));
        drawTextBlock(l.c, l.text, parts[3], tx, 326, 30, 170, darken(l.ink, 0.1f), Rgba{}, 0);
    }
}

// Touches laid over any shape where the game puts its own text on a picture:
//   spot=X,Y,R spotfill=#..   a disc (a light badge under a dark label, a dark one under a light label)
//   spots="X,Y,R,#..|..."     more such discs, each with its own colour
//   marks="X:Y:words|..."     small captions at picture pixels (ink colour), marksize=N
//   slot=X,Y,W,H              a sunken groove centred at X,Y (where the game shows a bar over it)
void drawSpot(Look& l, float sx, float sy, float sr, Rgba fill) {
    auto disc = [=](float x, float y) { return sdCircle(x, y, sx, sy, sr); };
    // Painted first and 1.5 px lower, so it peeks out below the disc as a shadow.
    l.c.fill([=](float x, float y) { return sdCircle(x, y, sx, sy + 1.5f, sr); }, Rgba{0, 0, 0, 0.25f});
    l.c.fill(disc, gloss(lighten(fill, 0.35f), fill, sy - sr, sy + sr));
    l.c.stroke(disc, 1.5f, darken(fill, 0.45f));
}

// Adds the optional extras after the look. Order decides what covers what: groove, discs, icons,
// embedded pictures, and the captions on top. Coordinates are pixels of this canvas, and a
// malformed item is skipped while the rest are still drawn.
void drawFinish(Look& l, const PictureLookUp& lookUp) {
    const std::string slot = l.e.value("slot");
    float gx = 0, gy = 0, gw = 0, gh = 0;
    if (!slot.empty() && std::sscanf(slot.c_str(), "%f,%f,%f,%f", &gx, &gy, &gw, &gh) == 4 && gw > 0 &&
        gh > 0) {
        auto groove = [=](float x, float y) { return sdRoundRect(x, y, gx, gy, gw / 2, gh / 2, gh / 2); };
        l.c.fill(groove, Rgba{0, 0, 0, 0.35f});
        l.c.stroke(groove, 1.0f, Rgba{1, 1, 1, 0.7f});
    }
    const std::string spot = l.e.value("spot");
    float sx = 0, sy = 0, sr = 0;
    if (!spot.empty() && std::sscanf(spot.c_str(), "%f,%f,%f", &sx, &sy, &sr) == 3 && sr > 0)
        drawSpot(l, sx, sy, sr, parseColour(l.e.value("spotfill"), Rgba{1, 1, 1, 1}));
    const std::string spots = l.e.value("spots");
    // Setting at to one past the bar ends the loop after the last item as well, since end is then
    // the string's size.
    for (size_t at = 0; at < spots.size();) {
        size_t end = spots.find('|', at);
        if (end == std::string::npos)
            end = spots.size();
        const std::string one = spots.substr(at, end - at);
        at = end + 1;
        // One byte more than the 15 characters sscanf may store, which leaves room for the
        // terminating zero. The two widths have to change together, as they do for the icon names
        // and paths below.
        char colour[16] = {};
        if (std::sscanf(one.c_str(), "%f,%f,%f,%15s", &sx, &sy, &sr, colour) == 4 && sr > 0)
            drawSpot(l, sx, sy, sr, parseColour(colour, Rgba{1, 1, 1, 1}));
    }
    // icons="X,Y,SIZE,name|..." draws pictograms (coin, note, bolt, star, chest...) at picture pixels.
    const std::string icons = l.e.value("icons");
    for (size_t at = 0; at < icons.size();) {
        size_t end = icons.find('|', at);
        if (end == std::string::npos)
            end = icons.size();
        const std::string one = icons.substr(at, end - at);
        at = end + 1;
        float ix = 0, iy = 0, is = 0;
        char name[24] = {};
        if (std::sscanf(one.c_str(), "%f,%f,%f,%23s", &ix, &iy, &is, name) == 4 && is > 0)
            drawIcon(l.c, name, ix, iy, is, l.ink);
    }
    // pictures="X,Y,SIZE,PATH|..." shows other pictures of the pack, drawn anew at SIZE x SIZE and
    // centred on picture pixels (X, Y): a legend shows exactly the pictures the game uses elsewhere.
    const std::string pictures = l.e.value("pictures");
    // Without a look-up the whole list is skipped.
    for (size_t at = 0; lookUp && at < pictures.size();) {
        size_t end = pictures.find('|', at);
        if (end == std::string::npos)
            end = pictures.size();
        const std::string one = pictures.substr(at, end - at);
        at = end + 1;
        float px = 0, py = 0;
        int size = 0;
        char path[96] = {};
        if (std::sscanf(one.c_str(), "%f,%f,%d,%95s", &px, &py, &size, path) != 4 || size <= 0)
            continue;
        const assets::ManifestEntry* other = lookUp(path);
        // Unknown paths are skipped, and so is an entry that names itself.
        if (!other || other == &l.e)
            continue;
        // Works on a copy, so the pack's own entry keeps its size. Its pixel measures are not
        // rescaled; the look is simply drawn for the new square.
        assets::ManifestEntry sized = *other;
        sized.width = sized.height = size;
        Canvas picture = drawLook(sized, l.text);  // one level deep: no cycles
        // Rounds to the nearest pixel after moving from the centre to the top left corner, so odd
        // sizes are at most half a pixel off.
        l.c.draw(picture, static_cast<int>(std::lround(px - size / 2.f)),
                 static_cast<int>(std::lround(py - size / 2.f)));
    }
    const std::string marks = l.e.value("marks");
    const int size = l.e.intValue("marksize", 14);
    size_t start = 0;
    while (start < marks.size()) {
        size_t end = marks.find('|', start);
        if (end == std::string::npos)
            end = marks.size();
        const std::string mark = marks.substr(start, end - start);
        start = end + 1;
        float mx = 0, my = 0;
        int used = 0;
        // %n stores how many characters were read and does not count in the result, so 2 is the
        // full score. It is reached only after the second colon, so used stays 0 when that is
        // missing. For "10:20:Big win" used is 6, and the caption is "Big win" with its space
        // kept.
        if (std::sscanf(mark.c_str(), "%f:%f:%n", &mx, &my, &used) < 2 || used <= 0)
            continue;
        drawTextBlock(l.c, l.text, mark.substr(static_cast<size_t>(used)), mx, my, size,
                      static_cast<int>(l.w), l.ink, darken(l.edge, 0.3f), 0);
    }
}

}  // namespace

// Entry point, which also calls itself for badges and embedded pictures. Sizes below 1 are raised
// to 1, so there is at least one pixel to draw on.
Canvas drawLook(const assets::ManifestEntry& entry, TextRenderer& text, const PictureLookUp& lookUp) {
    int w = std::max(1, entry.width), h = std::max(1, entry.height);
    Canvas canvas(w, h);
    if (entry.intValue("badge", 0) != 0) {
        // A corner badge: the look drawn small in the top-right corner on a white disc, so that what
        // the picture is laid over (a card's number) stays clear.
        assets::ManifestEntry inner = entry;
        // Removing the badge value lets the inner call draw the plain look instead of recursing
        // again. The inner call also applies the extras, so their coordinates refer to the small
        // picture.
        inner.values.erase("badge");
        // The badge is square, by default 3/8 of the width, and is never larger than the picture's
        // shorter side. A width of 128 gives 48.
        inner.width = inner.height = std::clamp(entry.intValue("badgesize", w * 3 / 8), 4, std::min(w, h));
        Canvas small = drawLook(inner, text, lookUp);
        // The disc is a little wider than the small picture, which leaves a white margin round a
        // circular look. It stays 1 px clear of the corner: for 48 in a width of 128, r is 29.76
        // and the centre lies at (97.24, 30.76).
        const float r = static_cast<float>(inner.width) * 0.62f, bx = static_cast<float>(w) - r - 1,
                    by = r + 1;
        canvas.fill([=](float x, float y) { return sdCircle(x, y, bx, by + 1.5f, r); }, Rgba{0, 0, 0, 0.25f});
        canvas.fill([=](float x, float y) { return sdCircle(x, y, bx, by, r); }, Rgba{1, 1, 1, 0.95f});
        canvas.draw(small, static_cast<int>(bx - small.width() / 2.f),
                    static_cast<int>(by - small.height() / 2.f));
        return canvas;
    }
    // Parsed first because the second fill and the edge are derived from it when the entry does
    // not give them. An entry with a single colour therefore still gets a matching gradient and
    // border.
    Rgba fill = parseColour(entry.value("fill"), Rgba{0.9f, 0.9f, 0.9f, 1});
    Look l{entry,
           canvas,
           text,
           static_cast<float>(w),
           static_cast<float>(h),
           fill,
           parseColour(entry.value("fill2"), darken(fill, 0.15f)),
           parseColour(entry.value("edge"), darken(fill, 0.5f)),
           parseColour(entry.value("ink"), Rgba{1, 1, 1, 1}),
           entry.value("text")};
    // Names are compared exactly, and one that matches nothing below is drawn as a panel rather
    // than reported.
    const std::string shape = entry.value("shape", "panel");
    if (shape == "gradient")
        lookGradient(l);
    else if (shape == "stagebg")
        lookStageBg(l);
    else if (shape == "button")
        lookButton(l);
    else if (shape == "roundbutton")
        lookRoundButton(l);
    else if (shape == "ball")
        lookBall(l);
    else if (shape == "disc")
        lookDisc(l);
    else if (shape == "coin")
        lookCoin(l);
    else if (shape == "cash")
        lookCash(l);
    else if (shape == "star")
        lookStar(l);
    else if (shape == "rays")
        lookRays(l);
    else if (shape == "glow")
        lookGlow(l);
    else if (shape == "number")
        lookNumber(l);
    else if (shape == "cross")
        lookCross(l);
    else if (shape == "daub")
        lookDaub(l);
    else if (shape == "gem")
        lookGem(l);
    else if (shape == "chest")
        lookChest(l);
    else if (shape == "lock")
        lookLock(l);
    else if (shape == "arrow")
        lookArrow(l);
    else if (shape == "table")
        lookTable(l);
    else if (shape == "cover")
        lookCover(l);
    else if (shape == "nameplate")
        lookNamePlate(l);
    else if (shape == "item")
        lookItem(l);
    else if (shape == "card")
        lookCard(l);
    else if (shape == "bar")
        lookBar(l);
    else if (shape == "halo")
        lookHalo(l);
    else if (shape == "clock")
        lookClock(l);
    else if (shape == "gift")
        lookGift(l);
    else if (shape == "slider")
        lookSlider(l);
    else if (shape == "frame")
        lookFrame(l);
    else if (shape == "text")
        lookText(l);
    else if (shape == "burst")
        lookBurst(l);
    else if (shape == "icon")
        lookIcon(l);
    else if (shape == "pack")
        lookPack(l);
    else if (shape == "offer")
        lookOffer(l);
    else
        lookTitleOnly(l);
    // Runs after the look, whichever it was, so the extras lie on top of it and use the ink and
    // edge it left in l.
    drawFinish(l, lookUp);
    return canvas;
}

}  // namespace assetgen
