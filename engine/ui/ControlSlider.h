#pragma once

#include <functional>
#include <string>

#include "engine/core/Layer.h"

namespace engine {

class Sprite;

// A horizontal slider: a track picture, the filled part of a progress picture up to the value, and a
// thumb at the value. Dragging (anywhere on the track) sets the value from the finger's position; the
// value is kept within [minimum, maximum] and within the allowed range inside it. Rotate the node to
// stand it up: touches are read in its own space. Every setValue, by touch or by code, reports through
// the value-changed callback. It takes single touches at priority 0 and swallows the ones it claims.
class ControlSlider : public Layer {
public:
    using ValueChanged = std::function<void(ControlSlider*)>;

    static RefPtr<ControlSlider> create(const std::string& trackFile, const std::string& progressFile,
                                        const std::string& thumbFile);
    static RefPtr<ControlSlider> create(Sprite* track, Sprite* progress, Sprite* thumb);
    ~ControlSlider() override;

    void setMinimumValue(float value);
    void setMaximumValue(float value);
    float minimumValue() const { return m_minimum; }
    float maximumValue() const { return m_maximum; }
    void setMinimumAllowedValue(float value);
    void setMaximumAllowedValue(float value);
    float minimumAllowedValue() const { return m_minimumAllowed; }
    float maximumAllowedValue() const { return m_maximumAllowed; }
    void setValue(float value);
    float value() const { return m_value; }

    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    void setValueChangedCallback(ValueChanged callback) { m_onValueChanged = std::move(callback); }

    Sprite* trackSprite() const { return m_track; }
    Sprite* progressSprite() const { return m_progress; }
    Sprite* thumbSprite() const { return m_thumb; }

    // The value a point of the slider's own space stands for (before the allowed-range clamp).
    float valueForLocation(Vec2 nodePoint) const;

    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;

protected:
    ControlSlider() = default;

private:
    void init(Sprite* track, Sprite* progress, Sprite* thumb);
    void layoutForValue();
    bool isShownOnStage() const;

    Sprite* m_track = nullptr;  // children
    Sprite* m_progress = nullptr;
    Sprite* m_thumb = nullptr;
    Rect m_progressFullRect;
    float m_minimum = 0;
    float m_maximum = 1;
    float m_minimumAllowed = 0;
    float m_maximumAllowed = 1;
    float m_value = 0;
    bool m_enabled = true;
    ValueChanged m_onValueChanged;
};

}  // namespace engine
