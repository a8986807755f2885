/*
 * Runs a wrapping row of covers from one number, the scroll offset. A factory sets the layout,
 * which must come before initWithCovers because the start positions use the spacing. Each frame
 * then places the covers from the offset and afterwards advances the offset by fling or snap;
 * touches change the offset directly and choose the next motion state. The delegate hears of a new
 * front cover from the placing step and of a tap from the end of a touch.
 */
#include "widgets/CoverFlow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/Director.h"
#include "engine/render/DrawList.h"
#include "engine/ui/Sprite.h"

namespace {

constexpr float kCentreX = 480;
constexpr int kDragThreshold = 50;
constexpr float kFrictionPerFrame = 5;
// Applied after a step, so the first one can be larger: a release at speed 150 moves the row 150,
// then continues at 100.
constexpr float kMaxFlingSpeed = 100;
// Above the friction of 5, so slowing down cannot carry the speed through zero and out of the
// resting range on the other side.
constexpr int kRestingSpeed = 6;
constexpr float kSnapEnd = 0.1f;

float screenWidth() {
    return engine::Director::getInstance()->getWinSize().width;
}

int32_t trunc32(float v) {
    // Cuts toward zero, so -2.7 becomes -2; the value must fit in 32 bits.
    return static_cast<int32_t>(v);
}

// The one touch of a set the carousel follows.
const engine::Touch* firstTouch(const engine::TouchSet& touches) {
    return touches.empty() ? nullptr : touches.front();
}

}  // namespace

engine::RefPtr<CoverFlow> CoverFlow::layerWithCovers(std::vector<engine::Sprite*> covers) {
    auto layer = engine::makeRef<CoverFlow>();
    layer->setLayout({450, 300, 1.2f, engine::Rect(0, 80, 960, 480)});
    if (!layer->initWithCovers(std::move(covers)))
        return nullptr;
    return layer;
}

void CoverFlow::setLayout(const Layout& layout) {
    m_spacing = layout.spacing;
    m_row_y = layout.rowY;
    m_base_scale = layout.baseScale;
    m_touch_rect = layout.touchRect;
}

bool CoverFlow::initWithCovers(std::vector<engine::Sprite*> covers) {
    m_covers = std::move(covers);
    m_count = static_cast<int32_t>(m_covers.size());
    setTouchMode(engine::TouchMode::AllAtOnce);
    setTouchPriority(0);
    setTouchEnabled(true);

    m_centre_index = m_count / 2;
    // An even count is laid out as the next odd one, so cover count / 2 starts in the centre. With
    // spacing 450 and width 960, both 4 and 5 covers give a first x of -645 + 225 = -420, and
    // cover 2 lands at 480.
    const int32_t odd = m_count % 2 == 1 ? m_count : m_count + 1;
    m_first_x = trunc32((static_cast<float>(m_spacing * odd) - screenWidth()) / -2 +
                        static_cast<float>(m_spacing / 2));
    for (int32_t i = 0; i < m_count; ++i) {
        engine::Sprite* cover = m_covers[static_cast<size_t>(i)];
        cover->setPosition(static_cast<float>(m_first_x + m_spacing * i), m_row_y);
        // Holds until the first update, which sets the scale from the distance in points instead.
        cover->setScale(m_base_scale - 0.2f * static_cast<float>(std::abs(odd / 2 - i)));
        addChild(cover, 0);
    }
    scheduleUpdate();
    return true;
}

// Takes effect at the next update. With a kept offset of one spacing, the cover in front is index
// - 1.
void CoverFlow::setCoverSelected(int index) {
    m_centre_index = index;
}

// Motion counts frames, not time. Placing comes first, so a moved offset shows one frame later.
void CoverFlow::update(float /*dt*/) {
    placeCovers();
    moveRow();
}

void CoverFlow::placeCovers() {
    if (m_count == 0)
        return;
    const float w = screenWidth();
    // The limits lie one ring length apart, centred on the screen: 5 covers at spacing 450 and
    // width 960 give -645 to 1605, which is 2250. A cover at 1680 reappears at -570.
    const float ring = static_cast<float>(m_spacing * (m_count + 1)) - w;
    const float left = static_cast<float>(trunc32(ring / -2 + static_cast<float>(m_spacing / 2)));
    const float right = static_cast<float>(trunc32(w + ring / 2 - static_cast<float>(m_spacing / 2)));
    const int32_t ringLength = m_spacing * m_count;
    const int32_t wrap = ringLength == 0 ? 0 : trunc32(m_offset) % ringLength;
    for (int32_t i = 0; i < m_count; ++i) {
        engine::Sprite* cover = m_covers[static_cast<size_t>(i)];
        float x = static_cast<float>(m_first_x + m_spacing * (m_count / 2 + i - m_centre_index) + wrap);
        if (right > left) {
            // Whole ring lengths at once: an offset many turns out costs no more than one turn.
            const float length = right - left;
            if (x < left)
                x += std::ceil((left - x) / length) * length;
            if (x > right)
                x -= std::ceil((x - right) / length) * length;
        }
        const int32_t d = std::abs(trunc32(x - w / 2));
        const float grey = 1.0f - 0.0015f * static_cast<float>(d);
        const float channel = grey * 255.0f;
        // The test for zero is needed because converting a negative float to unsigned is
        // undefined; covers 667 or more points out reach it. At 450 points the channel is 82.
        const uint8_t c = channel <= 0 ? 0 : static_cast<uint8_t>(static_cast<unsigned>(channel));
        cover->setColor({c, c, c});
        cover->setScale(m_base_scale - 0.001f * static_cast<float>(d));
        cover->setPosition(x, m_row_y);
        if (engine::Node* name = cover->getChildByTag(kFrontOnlyTag)) {
            const float half = static_cast<float>(m_spacing) / 2;
            // With spacing 450, the name has opacity 255 at the centre, 153 at 90 points and 0
            // from 225 on.
            const float shown = half > 0 ? std::clamp(1.0f - static_cast<float>(d) / half, 0.0f, 1.0f) : 1.0f;
            name->setOpacity(static_cast<uint8_t>(std::lround(shown * 255.0f)));
        }
        const bool centred = std::fabs(x - kCentreX) < static_cast<float>(m_spacing) / 2;
        // Exact equality means the row is at rest, so covers passing the centre during a fling are
        // not reported.
        if (centred && m_snap_target == m_offset) {
            if (cover->zOrder() != 100)
                reorderChild(cover, 100);
            if (m_current_index != i) {
                m_current_index = i;
                // Runs inside the loop, with moveRow still to come, so the delegate must keep the
                // carousel and its covers alive. The current index starts at 0, so a first front
                // cover other than 0 is reported too.
                if (m_pDelegate)
                    m_pDelegate->onCoverSeleted(i);
            }
        } else if (cover->zOrder() != 1) {
            reorderChild(cover, 1);
        }
    }
}

void CoverFlow::moveRow() {
    switch (m_state) {
        case kFling:
            // A release at speed 12 moves 12, then 7, and rests at 2, where the snap target is
            // chosen.
            m_offset += m_velocity;
            m_velocity += m_velocity < 0 ? kFrictionPerFrame : -kFrictionPerFrame;
            if (m_velocity >= kMaxFlingSpeed)
                m_velocity = kMaxFlingSpeed;
            else if (m_velocity <= -kMaxFlingSpeed)
                m_velocity = -kMaxFlingSpeed;
            if (std::abs(trunc32(m_velocity)) < kRestingSpeed) {
                m_velocity = 0;
                m_state = kSnapping;
                chooseSnapTarget();
            }
            break;
        case kSnapping: {
            m_offset += (m_snap_target - m_offset) / 5;
            const float left = std::fabs(m_snap_target - m_offset);
            // The fifths alone would only creep closer; landing exactly on the target is what lets
            // placeCovers see the row at rest. The state stays kSnapping afterwards.
            if (left != 0 && left <= kSnapEnd)
                m_offset = m_snap_target;
            break;
        }
        default:
            break;
    }
}

// With spacing 450, an offset of 140 goes back to 0, while 160 goes on to 450 and -160 to -450.
// The spacing must not be 0.
void CoverFlow::chooseSnapTarget() {
    const int32_t whole = trunc32(m_offset);
    const int32_t r = std::abs(whole % m_spacing);
    const float spacing = static_cast<float>(m_spacing);
    if (static_cast<float>(r) >= spacing / 3) {
        // The rule looks at the distance from zero, not at the direction of the fling.
        m_snap_target =
            m_offset > 0 ? std::ceil(m_offset / spacing) * spacing : std::floor(m_offset / spacing) * spacing;
    } else {
        m_snap_target = static_cast<float>(whole / m_spacing * m_spacing);
    }
}

bool CoverFlow::inTouchRect(engine::Vec2 p) const {
    return p.x >= m_touch_rect.minX() && p.x <= m_touch_rect.maxX() && p.y >= m_touch_rect.minY() &&
           p.y <= m_touch_rect.maxY();
}

void CoverFlow::onTouchesBegan(const engine::TouchSet& touches) {
    const engine::Touch* touch = firstTouch(touches);
    if (!touch || !inTouchRect(touch->locationInView()))
        return;
    const engine::Vec2 p = touch->locationInView();
    m_touch_start = p;
    m_dragged = false;
    m_velocity = 0;
    m_state = kStill;
    const int32_t half = m_spacing / 2;
    if (std::abs(trunc32(p.x - kCentreX)) < half) {
        for (int32_t i = 0; i < m_count; ++i) {
            if (std::abs(trunc32(m_covers[static_cast<size_t>(i)]->position().x - kCentreX)) < half) {
                m_tapped_index = i;
                m_side_step = 0;
            }
        }
    } else {
        m_tapped_index = -1;
        // Whole spacings only: at spacing 280, a touch at x 800 is 320 from the centre and gives
        // 280, while one at 700 gives 0.
        m_side_step = trunc32(p.x - kCentreX) / m_spacing * m_spacing;
    }
}

void CoverFlow::onTouchesMoved(const engine::TouchSet& touches) {
    const engine::Touch* touch = firstTouch(touches);
    if (!touch || !inTouchRect(touch->locationInView()))
        return;
    const float x = touch->locationInView().x;
    const float step = x - touch->previousLocationInView().x;
    m_offset += step;
    // Shorter moves still shift the row but leave the touch a tap. Once set, the drag flag stays
    // even if the finger returns.
    if (std::abs(trunc32(x - m_touch_start.x)) > kDragThreshold) {
        m_tapped_index = -1;
        m_dragged = true;
    }
    m_velocity = step;
}

void CoverFlow::onTouchesEnded(const engine::TouchSet& touches) {
    const engine::Touch* touch = firstTouch(touches);
    if (!touch || !inTouchRect(touch->locationInView()))
        return;
    // Copied so that the fields are already reset when the delegate runs.
    const int32_t tapped = m_tapped_index;
    const bool dragged = m_dragged;
    m_tapped_index = -1;
    m_dragged = false;
    if (dragged) {
        m_state = kFling;
    } else if (tapped == -1) {
        // A tap to the right has a positive step, so the target is lower and the row moves left.
        m_snap_target = m_offset - static_cast<float>(m_side_step);
        m_state = kSnapping;
    } else if (m_pDelegate) {
        // Last: the delegate may leave the scene or stop this carousel.
        m_pDelegate->onCoverTapped(tapped);
    }
}

// Ends like a release, so a cancelled drag still flings and snaps instead of stopping between two
// covers.
void CoverFlow::onTouchesCancelled(const engine::TouchSet& touches) {
    onTouchesEnded(touches);
}

engine::RefPtr<CoverFlowEx> CoverFlowEx::layerWithCovers(std::vector<engine::Sprite*> covers) {
    auto layer = engine::makeRef<CoverFlowEx>();
    layer->setLayout({280, 340, 1.0f, engine::Rect(0, 150, 960, 400)});
    if (!layer->initWithCovers(std::move(covers)))
        return nullptr;
    return layer;
}

// Limits drawing, not input: the touch area is wider than the window, so side taps outside it
// still count. Each pushed scissor needs its pop, hence the early return before the push.
void CoverFlowEx::visit(engine::DrawList& list, const engine::AffineTransform& parentWorld) {
    if (!isVisible())
        return;
    list.pushScissor(kClipRect);
    CoverFlow::visit(list, parentWorld);
    list.popScissor();
}
