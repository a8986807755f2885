#include "LayoutCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/LetterboxFill.h"
#include "engine/services/Texture2D.h"
#include "engine/ui/FontRasterizer.h"
#include "engine/ui/Label.h"
#include "engine/ui/LabelBMFont.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteFrameCache.h"

namespace {

// Half a point either way is rounding, not a defect.
constexpr float kSlack = 0.5f;
// Overlaps smaller than this (points, each way) are glyphs' side bearings touching.
constexpr float kOverlapSlack = 1.0f;
// Something drawn over text with at least this opacity hides it (a dialog's dimming, a panel).
constexpr uint8_t kHidingAlpha = 100;
// The panel under a label is larger than its text by this factor at least (an icon beside it is not).
constexpr float kPanelAreaFactor = 1.5f;
constexpr float kDesignWidth = 960, kDesignHeight = 640;
// Text drawn less opaque than this is on its way in or out.
constexpr uint8_t kSettledAlpha = 250;
// Text laid over a ball's or a card cell's number by more than this share of the number's box hides it.
constexpr float kPictureTextShare = 0.15f;
constexpr int kBallNumbers = 75;
// A picture at least this opaque on average over a number hides it.
constexpr float kCoveringShare = 0.6f;

struct Box {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    void add(engine::Vec2 p) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    void add(const Box& b) {
        x0 = std::min(x0, b.x0);
        y0 = std::min(y0, b.y0);
        x1 = std::max(x1, b.x1);
        y1 = std::max(y1, b.y1);
    }
    float area() const { return empty() ? 0 : (x1 - x0) * (y1 - y0); }
    bool contains(const Box& b, float slack) const {
        return b.x0 >= x0 - slack && b.y0 >= y0 - slack && b.x1 <= x1 + slack && b.y1 <= y1 + slack;
    }
    bool contains(engine::Vec2 p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
    Box intersect(const Box& b) const {
        return {std::max(x0, b.x0), std::max(y0, b.y0), std::min(x1, b.x1), std::min(y1, b.y1)};
    }
    engine::Vec2 centre() const { return {(x0 + x1) / 2, (y0 + y1) / 2}; }
};

Box boxOf(const engine::DrawQuad& q) {
    Box b;
    for (const engine::DrawVertex& v : q.vertices)
        b.add(v.position);
    return b;
}

std::string describe(const Box& b) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.0f, %.0f)-(%.0f, %.0f)", double(b.x0), double(b.y0), double(b.x1),
                  double(b.y1));
    return text;
}

// The numbers' pictures ("1.png" to "75.png"), which are text a player reads: balls and card cells.
std::vector<std::pair<const engine::SpriteFrame*, int>> numberFrames() {
    std::vector<std::pair<const engine::SpriteFrame*, int>> frames;
    for (int n = 1; n <= kBallNumbers; ++n) {
        if (const engine::SpriteFrame* f =
                engine::SpriteFrameCache::shared().loadedSpriteFrame(std::to_string(n) + ".png"))
            frames.emplace_back(f, n);
    }
    return frames;
}

// The number a quad shows, or 0.
int numberShown(const engine::DrawQuad& q,
                const std::vector<std::pair<const engine::SpriteFrame*, int>>& numbers) {
    const auto* sprite = dynamic_cast<const engine::Sprite*>(q.node);
    if (!sprite || !sprite->displayFrame())
        return 0;
    for (const auto& [frame, n] : numbers) {
        if (frame == sprite->displayFrame())
            return n;
    }
    return 0;
}

bool isText(const engine::DrawQuad& q) {
    return dynamic_cast<const engine::Label*>(q.node) || dynamic_cast<const engine::LabelBMFont*>(q.node);
}

// One piece of text on screen: where its quads are in the frame and where its letters are.
struct Text {
    const engine::Node* node = nullptr;
    const engine::Label* label = nullptr;  // system font (else bitmap font)
    std::string string;
    size_t first = 0, last = 0;  // its quads in the frame
    Box ink;
    bool cutOff = false;
    std::string cutDetail;
    int16_t scissor = -1;
};

// Where a system-font label's lines are, measured with the installed rasterizer, in design points.
void measureLabel(const engine::Label& label, Text& text) {
    engine::FontRasterizer& fonts = engine::FontRasterizer::current();
    const engine::Size box = label.contentSize();
    const float lineHeight = fonts.lineHeight(label.fontName(), label.fontSize());
    const engine::AffineTransform world = label.nodeToWorldTransform();
    for (const engine::TextLine& line : label.lines()) {
        if (line.text.empty())
            continue;
        const float width = fonts.measure(line.text, label.fontName(), label.fontSize());
        const float left = line.x, right = line.x + width;
        const float top = box.height - line.y, bottom = box.height - line.y - lineHeight;
        for (engine::Vec2 corner : {engine::Vec2{left, bottom}, engine::Vec2{right, bottom},
                                    engine::Vec2{right, top}, engine::Vec2{left, top}})
            text.ink.add(world.apply(corner));
        if (left < -kSlack || right > box.width + kSlack || bottom < -kSlack || top > box.height + kSlack) {
            text.cutOff = true;
            char detail[128];
            std::snprintf(detail, sizeof detail, "line \"%s\" is %.0f x %.0f in a box of %.0f x %.0f",
                          line.text.c_str(), double(width), double(lineHeight), double(box.width),
                          double(box.height));
            text.cutDetail = detail;
        }
    }
}

std::vector<Text> textsOf(const engine::DrawList& frame) {
    std::vector<Text> texts;
    const auto& quads = frame.quads();
    for (size_t i = 0; i < quads.size(); ++i) {
        const engine::DrawQuad& q = quads[i];
        if (!isText(q) || q.color.a == 0)
            continue;
        if (!texts.empty() && texts.back().node == q.node && texts.back().last + 1 == i) {
            // The next glyph of a bitmap-font label.
            texts.back().last = i;
            if (!texts.back().label)
                texts.back().ink.add(boxOf(q));
            continue;
        }
        Text t;
        t.node = q.node;
        t.first = t.last = i;
        t.scissor = q.scissorIndex;
        if (const auto* label = dynamic_cast<const engine::Label*>(q.node)) {
            t.label = label;
            t.string = label->string();
            measureLabel(*label, t);
        } else {
            t.string = static_cast<const engine::LabelBMFont*>(q.node)->string();
            t.ink = boxOf(q);
        }
        texts.push_back(std::move(t));
    }
    // Letterbox copies of labels do not exist (no label covers the design area), and empty texts draw
    // nothing worth checking.
    texts.erase(std::remove_if(texts.begin(), texts.end(),
                               [](const Text& t) { return t.ink.empty() || t.string.empty(); }),
                texts.end());
    return texts;
}

// How much of `area` the most covering thing drawn after quad `last` hides (0 to 1): a dialog's
// dimming or panel over the text.
float hiddenShare(const engine::DrawList& frame, size_t last, const Box& area) {
    const auto& quads = frame.quads();
    float most = 0;
    for (size_t k = last + 1; k < quads.size(); ++k) {
        const engine::DrawQuad& q = quads[k];
        if (q.color.a < kHidingAlpha || isText(q) || q.blend != engine::BlendFunc::normal())
            continue;
        const Box both = boxOf(q).intersect(area);
        if (!both.empty())
            most = std::max(most, both.area() / area.area());
    }
    return most;
}

bool hiddenBetween(const engine::DrawList& frame, size_t after, size_t before, const Box& area) {
    const auto& quads = frame.quads();
    for (size_t k = after + 1; k < before; ++k) {
        const engine::DrawQuad& q = quads[k];
        if (q.color.a >= kHidingAlpha && !isText(q) && q.blend == engine::BlendFunc::normal() &&
            boxOf(q).contains(area, 0))
            return true;
    }
    return false;
}

// How opaque quad `q` is over `area` on average (0 to 1), read from its picture's pixels: a picture's
// clear parts (a shelf's band in a taller picture) hide nothing.
float opacityOver(const engine::DrawQuad& q, const Box& area) {
    constexpr int kSamples = 8;
    const engine::Vec2 o = q.vertices[0].position;
    const engine::Vec2 u{q.vertices[1].position.x - o.x, q.vertices[1].position.y - o.y};
    const engine::Vec2 v{q.vertices[3].position.x - o.x, q.vertices[3].position.y - o.y};
    const float det = u.x * v.y - u.y * v.x;
    if (std::fabs(det) < 1e-6f || area.empty())
        return 0;
    float sum = 0;
    for (int j = 0; j < kSamples; ++j) {
        for (int i = 0; i < kSamples; ++i) {
            const float px = area.x0 + (area.x1 - area.x0) * (float(i) + 0.5f) / kSamples - o.x;
            const float py = area.y0 + (area.y1 - area.y0) * (float(j) + 0.5f) / kSamples - o.y;
            const float s = (px * v.y - py * v.x) / det, t = (u.x * py - u.y * px) / det;
            if (s < 0 || s > 1 || t < 0 || t > 1)
                continue;
            float alpha = q.color.a / 255.0f;
            if (q.texture) {
                const engine::Vec2 t0 = q.vertices[0].texel, t1 = q.vertices[1].texel,
                                   t3 = q.vertices[3].texel;
                const float tx = t0.x + s * (t1.x - t0.x) + t * (t3.x - t0.x);
                const float ty = t0.y + s * (t1.y - t0.y) + t * (t3.y - t0.y);
                alpha *= q.texture->pixelAt(int(std::floor(tx)), int(std::floor(ty))).a / 255.0f;
            }
            sum += alpha;
        }
    }
    return sum / float(kSamples * kSamples);
}

// Something drawn between quads `after` and `before` that hides most of `area`, by its pixels, or a
// dimming of the whole screen that sets everything under it back (an announcement over the cards).
bool coveredBetween(const engine::DrawList& frame, size_t after, size_t before, const Box& area,
                    engine::Size design) {
    const auto& quads = frame.quads();
    for (size_t k = after + 1; k < before; ++k) {
        const engine::DrawQuad& q = quads[k];
        if (isText(q) || q.blend != engine::BlendFunc::normal())
            continue;
        if (opacityOver(q, area) >= kCoveringShare ||
            (q.color.a >= kHidingAlpha && engine::LetterboxFill::coversDesignArea(q, design)))
            return true;
    }
    return false;
}

// The picture or colour box the text is drawn on: the last one drawn before it under the text's middle
// that is clearly bigger than the text (the screen's own background does not count), with the pieces
// of the same picture it is drawn in (a panel stretched from bands of its picture).
struct Panel {
    Box box;
    std::string picture;  // empty for a colour box
};

std::optional<Panel> panelUnder(const engine::DrawList& frame, const Text& text, engine::Size design) {
    const auto& quads = frame.quads();
    size_t found = quads.size();
    size_t background = 0;
    for (size_t k = text.first; k-- > 0;) {
        const engine::DrawQuad& q = quads[k];
        if (isText(q) || q.color.a < kHidingAlpha || q.blend != engine::BlendFunc::normal())
            continue;
        if (engine::LetterboxFill::coversDesignArea(q, design)) {
            background = k;
            break;
        }
        const Box b = boxOf(q);
        if (found == quads.size() && b.contains(text.ink.centre()) &&
            b.area() >= text.ink.area() * kPanelAreaFactor)
            found = k;
    }
    if (found == quads.size())
        return std::nullopt;
    Box panel = boxOf(quads[found]);
    const engine::Texture2D* picture = quads[found].texture;
    for (bool grew = picture != nullptr; grew;) {
        grew = false;
        for (size_t k = background; k < text.first; ++k) {
            const engine::DrawQuad& q = quads[k];
            if (q.texture != picture || k == found)
                continue;
            const Box b = boxOf(q);
            const Box both = b.intersect(panel);
            const bool touches = both.x1 >= both.x0 - kSlack && both.y1 >= both.y0 - kSlack;
            if (touches && !panel.contains(b, 0)) {
                panel.add(b);
                grew = true;
            }
        }
    }
    return Panel{panel, picture ? picture->name() : std::string()};
}

double linear(uint8_t channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const uint8_t c[3]) {
    return 0.2126 * linear(c[0]) + 0.7152 * linear(c[1]) + 0.0722 * linear(c[2]);
}

}  // namespace

double contrastRatio(const uint8_t a[3], const uint8_t b[3]) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

engine::DrawList withoutText(const engine::DrawList& frame) {
    engine::DrawList copy = frame;
    std::vector<engine::DrawQuad> kept;
    for (const engine::DrawQuad& q : frame.quads()) {
        if (!isText(q))
            kept.push_back(q);
    }
    copy.swapQuads(kept);
    return copy;
}

std::vector<LayoutDefect> checkLayout(const engine::DrawList& frame, const engine::Viewport& viewport,
                                      const std::vector<uint8_t>& background, int width, int height) {
    std::vector<LayoutDefect> defects;
    const engine::Size design = viewport.designSize;
    std::vector<Text> texts = textsOf(frame);
    const Box designArea{0, 0, kDesignWidth, kDesignHeight};
    std::vector<bool> mixedBackground;
    std::vector<std::string> panels;
    std::vector<Text> shown;
    for (Text& t : texts) {
        // Off the screen, or cut away whole by its clip (a scrolled-out item): not on this screen.
        if (designArea.intersect(t.ink).empty())
            continue;
        std::optional<Box> clip;
        if (t.scissor >= 0 && size_t(t.scissor) < frame.scissors().size()) {
            const engine::Rect& r = frame.scissors()[size_t(t.scissor)];
            clip = Box{r.minX(), r.minY(), r.maxX(), r.maxY()};
            if (clip->intersect(t.ink).empty())
                continue;
        }
        // Behind a dialog, a dimming or a panel: not read on this screen.
        const float hidden = hiddenShare(frame, t.last, t.ink);
        if (hidden >= 0.5f)
            continue;
        const std::optional<Panel> found = panelUnder(frame, t, design);
        const Box* panel = found ? &found->box : nullptr;
        const std::string on = !found ? std::string(" (no panel)")
                               : found->picture.empty()
                                   ? " on a colour box " + describe(found->box)
                                   : " on \"" + found->picture + "\" " + describe(found->box);
        // Text on a panel that itself slides past the screen's edge or its clip (a carousel's side
        // pictures, a scrolled list) goes with it.
        const bool panelSlidesOff =
            panel && (!designArea.contains(*panel, kSlack) || (clip && !clip->contains(*panel, kSlack)));
        if (t.cutOff)
            defects.push_back({"cut-off", t.string, t.cutDetail});
        if (clip && !clip->contains(t.ink, kSlack) && !panelSlidesOff)
            defects.push_back(
                {"cut-off", t.string, "text " + describe(t.ink) + " clipped to " + describe(*clip)});
        if (!designArea.contains(t.ink, kSlack) && !panelSlidesOff)
            defects.push_back({"leaves-design-area", t.string, "text " + describe(t.ink)});
        if (panel && !panel->contains(t.ink, kSlack))
            defects.push_back({"overflows-panel", t.string, "text " + describe(t.ink) + on});
        mixedBackground.push_back(hidden > 0.05f);
        panels.push_back(on);
        shown.push_back(std::move(t));
    }
    texts = std::move(shown);
    // Text laid over a number (a ball's, a card cell's) with nothing drawn between them.
    const auto& quads = frame.quads();
    const auto numbers = numberFrames();
    for (const Text& t : texts) {
        for (size_t k = 0; k < t.first; ++k) {
            const engine::DrawQuad& q = quads[k];
            const int number = isText(q) || q.color.a < kHidingAlpha ? 0 : numberShown(q, numbers);
            if (number == 0)
                continue;
            const Box picture = boxOf(q);
            const Box both = picture.intersect(t.ink);
            if (both.empty() || both.area() < picture.area() * kPictureTextShare ||
                coveredBetween(frame, k, t.first, both, design))
                continue;
            defects.push_back({"covers-number", t.string,
                               "text " + describe(t.ink) + " over the number " + std::to_string(number) +
                                   " at " + describe(picture)});
            break;
        }
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        for (size_t j = i + 1; j < texts.size(); ++j) {
            const Box both = texts[i].ink.intersect(texts[j].ink);
            if (both.x1 - both.x0 <= kOverlapSlack || both.y1 - both.y0 <= kOverlapSlack)
                continue;
            if (hiddenBetween(frame, texts[i].last, texts[j].first, both))
                continue;
            defects.push_back(
                {"overlaps", texts[j].string, "runs into \"" + texts[i].string + "\" at " + describe(both)});
        }
    }
    // Contrast against the frame under the text, drawn without any text.
    if (background.size() == size_t(width) * size_t(height) * 4 && width > 0 && height > 0) {
        for (size_t i = 0; i < texts.size(); ++i) {
            const Text& t = texts[i];
            // Text still fading in or out is not judged on a frame of its way.
            if (!t.label || mixedBackground[i] || frame.quads()[t.first].color.a < kSettledAlpha)
                continue;
            const Box& b = t.ink;
            const engine::Vec2 topLeft{
                viewport.viewportPx.origin.x + b.x0 * viewport.scale,
                viewport.viewportPx.origin.y + (design.height - b.y1) * viewport.scale};
            const int x0 = std::clamp(int(std::floor(topLeft.x)), 0, width - 1);
            const int y0 = std::clamp(int(std::floor(topLeft.y)), 0, height - 1);
            const int x1 =
                std::clamp(int(std::ceil(topLeft.x + (b.x1 - b.x0) * viewport.scale)), x0 + 1, width);
            const int y1 =
                std::clamp(int(std::ceil(topLeft.y + (b.y1 - b.y0) * viewport.scale)), y0 + 1, height);
            double sum[3] = {0, 0, 0};
            for (int y = y0; y < y1; ++y) {
                for (int x = x0; x < x1; ++x) {
                    const uint8_t* p = &background[(size_t(y) * size_t(width) + size_t(x)) * 4];
                    for (int c = 0; c < 3; ++c)
                        sum[c] += p[c];
                }
            }
            const double n = double(x1 - x0) * double(y1 - y0);
            uint8_t under[3], ink[3];
            const engine::DrawQuad& q = frame.quads()[t.first];
            const double alpha = q.color.a / 255.0;
            const uint8_t colour[3] = {q.color.r, q.color.g, q.color.b};
            for (int c = 0; c < 3; ++c) {
                under[c] = uint8_t(std::lround(sum[c] / n));
                ink[c] = uint8_t(std::lround(colour[c] * alpha + under[c] * (1 - alpha)));
            }
            const engine::AffineTransform world = t.label->nodeToWorldTransform();
            const float scale = std::hypot(world.c, world.d);
            const float points = t.label->fontSize() * scale;
            const double needed = points >= 24 ? 3.0 : 4.5;
            const double ratio = contrastRatio(ink, under);
            if (ratio < needed) {
                char detail[160];
                std::snprintf(detail, sizeof detail,
                              "%.2f : 1 (needs %.1f at %.0f pt): text #%02x%02x%02x on #%02x%02x%02x", ratio,
                              needed, double(points), ink[0], ink[1], ink[2], under[0], under[1], under[2]);
                defects.push_back({"low-contrast", t.string, detail + panels[i]});
            }
        }
    }
    return defects;
}
