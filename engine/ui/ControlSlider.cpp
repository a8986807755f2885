/*
 * Maps a value range onto the width of a track and back. Touches are converted to the slider's own
 * space, turned into a value by valueForLocation and passed to setValue, which clamps, lays out
 * the thumb and progress picture, and then calls the callback. Range setters also end in setValue,
 * so they report as well, even if the value stays the same. The three sprites are plain pointers
 * to children and must stay attached while the slider is in use.
 */
#include "engine/ui/ControlSlider.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Sprite.h"

namespace engine {

RefPtr<ControlSlider> ControlSlider::create(const std::string& trackFile, const std::string& progressFile,
                                            const std::string& thumbFile) {
    return create(Sprite::create(trackFile).get(), Sprite::create(progressFile).get(),
                  Sprite::create(thumbFile).get());
}

RefPtr<ControlSlider> ControlSlider::create(Sprite* track, Sprite* progress, Sprite* thumb) {
    RefPtr<ControlSlider> slider(new ControlSlider());
    // The temporary sprites made here live until the end of this statement, by which time init has
    // added them as children.
    slider->init(track ? track : Sprite::create().get(), progress ? progress : Sprite::create().get(),
                 thumb ? thumb : Sprite::create().get());
    return slider;
}

ControlSlider::~ControlSlider() = default;

void ControlSlider::init(Sprite* track, Sprite* progress, Sprite* thumb) {
    // Placed by its centre like a sprite, unlike a full-screen layer.
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint({0.5f, 0.5f});
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    setTouchMode(TouchMode::OneByOne);
    setTouchPriority(0);
    setSwallowsTouches(true);
    setTouchEnabled(true);

    m_track = track;
    m_progress = progress;
    m_thumb = thumb;
    Size size = track->contentSize();
    setContentSize(size);
    track->setAnchorPoint({0.5f, 0.5f});
    track->setPosition(size.width / 2, size.height / 2);
    addChild(track);
    // The uncut rectangle must be saved before layoutForValue first narrows it, since each later
    // layout takes its share from this one.
    m_progressFullRect = progress->textureRect();
    // Anchored at the left edge, so the picture keeps its start in place as its width changes.
    progress->setAnchorPoint({0, 0.5f});
    progress->setPosition(0, size.height / 2);
    addChild(progress);
    thumb->setAnchorPoint({0.5f, 0.5f});
    addChild(thumb);
    layoutForValue();
}

void ControlSlider::setMinimumValue(float value) {
    m_minimum = value;
    // The upper end is pushed up if needed, because std::clamp requires low <= high. Raising the
    // minimum to 5 on a 0 to 1 slider makes the range 5 to 5 and moves the value to 5.
    m_maximum = std::max(m_maximum, m_minimum);
    // A new range opens the allowed range to its full width.
    m_minimumAllowed = m_minimum;
    m_maximumAllowed = std::clamp(m_maximumAllowed, m_minimum, m_maximum);
    setValue(m_value);
}

void ControlSlider::setMaximumValue(float value) {
    m_maximum = value;
    m_minimum = std::min(m_minimum, m_maximum);
    m_maximumAllowed = m_maximum;
    m_minimumAllowed = std::clamp(m_minimumAllowed, m_minimum, m_maximum);
    setValue(m_value);
}

void ControlSlider::setMinimumAllowedValue(float value) {
    m_minimumAllowed = std::clamp(value, m_minimum, m_maximum);
    // The other limit is pushed along so the two never cross: with 0 to 4 allowed in a range of 0
    // to 10, a new lower limit of 6 gives 6 to 6.
    m_maximumAllowed = std::max(m_maximumAllowed, m_minimumAllowed);
}

void ControlSlider::setMaximumAllowedValue(float value) {
    m_maximumAllowed = std::clamp(value, m_minimum, m_maximum);
    m_minimumAllowed = std::min(m_minimumAllowed, m_maximumAllowed);
}

void ControlSlider::setValue(float value) {
    // NaN would pass through std::clamp unchanged and reach the layout. Infinities of either sign
    // also end at the lower allowed limit.
    if (!std::isfinite(value))
        value = m_minimumAllowed;
    m_value = std::clamp(value, m_minimumAllowed, m_maximumAllowed);
    layoutForValue();
    if (m_onValueChanged) {
        // The callback may drop the last reference to the slider or install another callback, so
        // both are held locally during the call. Calling setValue from the callback enters this
        // method again.
        RefPtr<ControlSlider> keep(this);
        ValueChanged callback = m_onValueChanged;
        callback(this);
    }
}

void ControlSlider::layoutForValue() {
    float span = m_maximum - m_minimum;
    // An empty range would divide by zero. On a range of 2 to 10 the value 4 gives 0.25, which
    // puts the thumb at x = 50 on a track 200 wide.
    float fraction = span > 0 ? (m_value - m_minimum) / span : 0;
    Size size = contentSize();
    m_thumb->setPosition(size.width * fraction, size.height / 2);
    // The filled part shows the left share of the progress picture.
    Rect rect = m_progressFullRect;
    rect.size.width = m_progressFullRect.size.width * fraction;
    m_progress->setTextureRect(rect);
}

float ControlSlider::valueForLocation(Vec2 nodePoint) const {
    float width = contentSize().width;
    float fraction = width > 0 ? std::clamp(nodePoint.x / width, 0.0f, 1.0f) : 0;
    return m_minimum + fraction * (m_maximum - m_minimum);
}

// A node hidden by an ancestor still reports itself visible, so the whole parent chain is checked.
bool ControlSlider::isShownOnStage() const {
    for (const Node* node = this; node; node = node->parent()) {
        if (!node->isVisible())
            return false;
    }
    return true;
}

bool ControlSlider::onTouchBegan(Touch* touch) {
    if (!m_enabled || !isShownOnStage())
        return false;
    Vec2 point = convertTouchToNodeSpace(touch);
    // The thumb can stick out of the track; a touch on it counts too.
    Size size = contentSize();
    Rect area(0, 0, size.width, size.height);
    if (!area.containsPoint(point) && !m_thumb->boundingBox().containsPoint(point))
        return false;
    // The value jumps to the finger at once, so a tap without a drag is enough to set it.
    setValue(valueForLocation(point));
    return true;
}

void ControlSlider::onTouchMoved(Touch* touch) {
    // The finger may leave the track during a drag; valueForLocation then holds the value at the
    // nearer end.
    if (m_enabled)
        setValue(valueForLocation(convertTouchToNodeSpace(touch)));
}

void ControlSlider::onTouchEnded(Touch* touch) {
    if (m_enabled)
        setValue(valueForLocation(convertTouchToNodeSpace(touch)));
}

}  // namespace engine
