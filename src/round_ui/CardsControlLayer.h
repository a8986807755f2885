#pragma once

#include <vector>

#include "engine/core/Layer.h"
#include "engine/core/Ref.h"

namespace engine {
class ControlSlider;
class Menu;
class MenuItem;
}  // namespace engine

// Told which card (0-based) the player picked with the card switcher.
class CardsControlLayerDelegate {
public:
    virtual ~CardsControlLayerDelegate() = default;
    virtual void slide2Card(int index) = 0;
};

// The card switcher at the left edge of the round: a vertical slider and a column of numbered card
// buttons, one per card, the current card's button shown selected. Hidden with a single card.
class CardsControlLayer : public engine::Layer {
public:
    static constexpr float kMinValue = 0.8f;
    static constexpr float kMaxValue = 4.2f;
    static constexpr float kSliderX = 59.5f;
    static constexpr float kSliderY = 266.0f;
    static constexpr float kButtonX = 175.5f;
    static constexpr float kColumnTop = 526.0f;
    static constexpr float kColumnBottom = 6.0f;
    static constexpr float kButtonHeight = 80.0f;

    static engine::RefPtr<CardsControlLayer> create(int cardCount);
    explicit CardsControlLayer(int cardCount);

    void setDelegate(CardsControlLayerDelegate* delegate) { m_delegate = delegate; }
    // Off: the thumb cannot move (the allowed range shrinks to the last value).
    void setSliderEnable(bool enabled);
    void onCard(int index);

    float sliderValueForCard(int card) const;
    int cardForSliderValue(float value) const;
    // The design centre of card button i.
    engine::Vec2 buttonPosition(int index) const;

    engine::ControlSlider* slider() const { return m_slider; }
    engine::MenuItem* cardButton(int index) const;
    int cardCount() const { return m_card_count; }
    // The card whose button shows it current.
    int currentCard() const;

private:
    void onTapCard(engine::MenuItem* item);
    void valueChanged(engine::ControlSlider* slider);
    // The slider moved because a button was tapped: no second card change from its callback.
    bool m_setting_value = false;

    int m_card_count = 1;
    CardsControlLayerDelegate* m_delegate = nullptr;
    engine::ControlSlider* m_slider = nullptr;
    engine::Menu* m_menu = nullptr;
    float m_last_value = kMinValue;
    std::vector<engine::MenuItem*> m_buttons;
};
