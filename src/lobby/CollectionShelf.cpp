/*
 * Shows a row of cards that glides one step per side tap. Taps and moveTo() change just the goal,
 * m_centre; update() eases the drawn position m_shown towards it each frame, lets layOut() place
 * the cards from it, and tells the delegate once the row rests on a card other than the one last
 * reported.
 */
#include "lobby/CollectionShelf.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/ScissorNode.h"
#include "engine/ui/Sprite.h"
#include "widgets/CoverFlowDelegate.h"

namespace {

constexpr engine::Rect kWindow{225, 150, 495, 400};
constexpr float kCentreX = 480;

}  // namespace

engine::RefPtr<CollectionShelf> CollectionShelf::create(std::vector<engine::Sprite*> cards,
                                                        CoverFlowDelegate* delegate) {
    return engine::makeRef<CollectionShelf>(std::move(cards), delegate);
}

CollectionShelf::CollectionShelf(std::vector<engine::Sprite*> cards, CoverFlowDelegate* delegate)
    : m_cards(std::move(cards)),
      m_delegate(delegate),
      m_centre(static_cast<int>(m_cards.size()) / 2),
      m_shown(static_cast<float>(m_centre)) {
    auto clip = engine::ScissorNode::create(kWindow);
    addChild(clip.get());
    m_clip = clip.get();
    for (engine::Sprite* card : m_cards) {
        m_clip->addChild(card);
    }
    layOut();
    setTouchMode(engine::TouchMode::OneByOne);
    // Not swallowed, so buttons that the cards carry can still get the same touch.
    setSwallowsTouches(false);
    setTouchEnabled(true);
    scheduleUpdate();
}

void CollectionShelf::moveTo(int index) {
    index = std::clamp(index, 0, static_cast<int>(m_cards.size()) - 1);
    if (index == m_centre) {
        return;
    }
    m_centre = index;
}

bool CollectionShelf::onTouchBegan(engine::Touch* touch) {
    return kWindow.containsPoint(touch->location);
}

void CollectionShelf::onTouchEnded(engine::Touch* touch) {
    if (!kWindow.containsPoint(touch->location)) {
        return;
    }
    // Less than 140 points from the centre, so with x between 340 and 620, the tap counts for the
    // centre card. Beyond that it moves the row by one card, however far out it lies.
    const float offset = touch->location.x - kCentreX;
    if (std::fabs(offset) < kSpacing / 2) {
        if (m_delegate) {
            m_delegate->onCoverTapped(m_centre);
        }
        return;
    }
    moveTo(m_centre + (offset < 0 ? -1 : 1));
}

void CollectionShelf::update(float /*dt*/) {
    const float target = static_cast<float>(m_centre);
    // A fifth of the gap per frame would only creep towards the goal, so the last 0.001 is
    // snapped; a move of one card takes about 31 frames (0.8^31 is 0.00099).
    m_shown += (target - m_shown) / 5;
    if (std::fabs(target - m_shown) < 0.001f) {
        m_shown = target;
    }
    layOut();
    if (m_shown == target && m_reported != m_centre) {
        m_reported = m_centre;
        if (m_delegate) {
            m_delegate->onCoverSeleted(m_centre);
        }
    }
}

void CollectionShelf::layOut() {
    for (size_t i = 0; i < m_cards.size(); ++i) {
        engine::Sprite* card = m_cards[i];
        const float x = kCentreX + kSpacing * (static_cast<float>(i) - m_shown);
        const float d = std::fabs(x - kCentreX);
        // A neighbour at rest is 280 points out: grey 0.58, channel 147, scale 0.72. The floor at
        // 0 keeps far cards from a negative value, which uint8_t cannot hold.
        const float grey = std::max(0.0f, 1.0f - 0.0015f * d);
        const auto channel = static_cast<uint8_t>(grey * 255);
        card->setColor({channel, channel, channel});
        card->setScale(1.0f - 0.001f * d);
        card->setPosition(x, kRowY);
        card->setZOrder(d < kSpacing / 2 ? 100 : 1);
    }
}
