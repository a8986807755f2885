/*
 * Keeps two inputs for the current card in step: numbered buttons and a slider divided into equal
 * bands, one per card. Either input ends in onCard(), which marks the button, and in the
 * delegate's slide2Card(). The current card is stored nowhere else: it is the one button that is
 * disabled. Calling onCard() from outside moves neither the slider nor the delegate.
 */
#include "round_ui/CardsControlLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/Util.h"
#include "engine/services/Log.h"
#include "engine/ui/ControlSlider.h"
#include "engine/ui/LabelBMFont.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Sprite.h"

namespace {

constexpr float kSliderMin = 0.0f;
// The scale is wider than the allowed 0.8 to 4.2, so the thumb stops short of both ends of the
// bar.
constexpr float kSliderMax = 5.0f;
constexpr float kNumberScale = 0.8f;
constexpr engine::Color3B kPressedTint{120, 120, 120};
// A value computed for a card must map back to that card despite float rounding.
constexpr float kBandEpsilon = 1e-4f;

engine::RefPtr<engine::Sprite> buttonPicture(const char* picture, int number, engine::Color3B ink,
                                             engine::Color3B tint) {
    auto sprite = engine::Sprite::create(picture);
    sprite->setColor(tint);
    auto label = engine::LabelBMFont::create(std::to_string(number), "UI/ready_go.fnt");
    label->setScale(kNumberScale);
    label->setColor(ink);
    engine::Size size = sprite->contentSize();
    label->setPosition(size.width / 2, size.height / 2 - 5);
    sprite->addChild(label.get());
    return sprite;
}

}  // namespace

engine::RefPtr<CardsControlLayer> CardsControlLayer::create(int cardCount) {
    return engine::makeRef<CardsControlLayer>(cardCount);
}

// The clamp keeps the count from 1 to 6, so 0 becomes 1 and the band division below never divides
// by zero.
CardsControlLayer::CardsControlLayer(int cardCount) : m_card_count(std::clamp(cardCount, 1, 6)) {
    setTouchEnabled(true);
    auto slider =
        engine::ControlSlider::create("UI/img_cb_bg.png", "UI/img_cb_pb.png", "UI/btn_cb_thumb.png");
    slider->setPosition(kSliderX, kSliderY);
    slider->setMinimumValue(kSliderMin);
    slider->setMaximumValue(kSliderMax);
    // Set before the callback is attached, so the starting value is not reported as a card change.
    slider->setValue(kMinValue);
    slider->setRotation(90);
    slider->setValueChangedCallback([this](engine::ControlSlider* s) { valueChanged(s); });
    slider->setMinimumAllowedValue(kMinValue);
    slider->setMaximumAllowedValue(kMaxValue);
    addChild(slider.get());
    m_slider = slider.get();

    // A lone card still gets its button below, so currentCard() returns 0 as usual.
    if (m_card_count == 1)
        setVisible(false);

    auto menu = engine::Menu::create();
    menu->setPosition(0, 0);
    addChild(menu.get());
    m_menu = menu.get();
    for (int i = 0; i < m_card_count; ++i) {
        auto normal = buttonPicture("UI/img_card_unsel.png", i + 1, {255, 255, 255}, {255, 255, 255});
        auto selected = buttonPicture("UI/img_card_unsel.png", i + 1, {255, 255, 255}, kPressedTint);
        // The disabled picture is the highlighted one, because disabling a button is how a card is
        // marked current.
        auto disabled = buttonPicture("UI/img_card_sel.png", i + 1, {0, 0, 0}, {255, 255, 255});
        auto item = engine::MenuItemSprite::create(normal.get(), selected.get(), disabled.get(),
                                                   [this](engine::MenuItem* tapped) { onTapCard(tapped); });
        // onTapCard() reads the card index back from this value.
        item->setUserValue(i);
        item->setPosition(buttonPosition(i));
        m_menu->addItem(item.get());
        m_buttons.push_back(item.get());
    }
    onCard(0);
}

engine::Vec2 CardsControlLayer::buttonPosition(int index) const {
    const float n = static_cast<float>(m_card_count);
    // The height left over by the buttons is split into n + 1 equal gaps. With 4 cards that is
    // (520 - 320) / 5 = 40, giving centres at 446, 326, 206 and 86.
    const float step = (kColumnTop - kColumnBottom - n * kButtonHeight) / (n + 1);
    const float i = static_cast<float>(index);
    return {kButtonX, kColumnTop - (i + 1) * step - (2 * i + 1) * (kButtonHeight / 2)};
}

// Returns the lower edge of the card's band, not its middle. With 4 cards a band is 0.85 wide, so
// card 2 gives 2.5 and the last card 3.35.
float CardsControlLayer::sliderValueForCard(int card) const {
    return kMinValue +
           static_cast<float>(card) * ((kMaxValue - kMinValue) / static_cast<float>(m_card_count));
}

int CardsControlLayer::cardForSliderValue(float value) const {
    const float band = (kMaxValue - kMinValue) / static_cast<float>(m_card_count);
    // With 4 cards, 2.5 gives 1.7 / 0.85 = 2. The epsilon is a fraction of a band, so a quotient
    // of 1.99999 still counts as 2. The maximum 4.2 gives 4, which the clamp turns into 3.
    int card = static_cast<int>(std::floor((value - kMinValue) / band + kBandEpsilon));
    // The top of the range is the last card's, not a card past it.
    return std::clamp(card, 0, m_card_count - 1);
}

engine::MenuItem* CardsControlLayer::cardButton(int index) const {
    if (index < 0 || index >= static_cast<int>(m_buttons.size()))
        return nullptr;
    return m_buttons[static_cast<std::size_t>(index)];
}

int CardsControlLayer::currentCard() const {
    for (std::size_t i = 0; i < m_buttons.size(); ++i)
        if (!m_buttons[i]->isEnabled())
            return static_cast<int>(i);
    // Reached when onCard() was given an index outside the buttons, which leaves them all enabled.
    return -1;
}

void CardsControlLayer::setSliderEnable(bool enabled) {
    if (enabled) {
        m_slider->setMinimumAllowedValue(kMinValue);
        m_slider->setMaximumAllowedValue(kMaxValue);
    } else {
        // Both limits meet at the last value, which pins the thumb there. The card buttons are not
        // affected.
        m_slider->setMinimumAllowedValue(m_last_value);
        m_slider->setMaximumAllowedValue(m_last_value);
    }
}

void CardsControlLayer::onCard(int index) {
    for (engine::MenuItem* button : m_buttons)
        button->setEnabled(true);
    if (engine::MenuItem* current = cardButton(index))
        current->setEnabled(false);
}

void CardsControlLayer::onTapCard(engine::MenuItem* item) {
    const int card = item->userValue();
    // setValue() may call valueChanged() straight away; the flag makes that call return, so the
    // delegate hears of the tap once.
    m_setting_value = true;
    m_slider->setValue(sliderValueForCard(card));
    m_setting_value = false;
    // Read back from the slider, so that a later setSliderEnable(false) pins the value the slider
    // really holds.
    m_last_value = m_slider->value();
    Util::playEffect("music/card_wheel");
    onCard(card);
    if (m_delegate)
        m_delegate->slide2Card(card);
}

void CardsControlLayer::valueChanged(engine::ControlSlider* slider) {
    if (m_setting_value)
        return;
    const float value = slider->value();
    engine::log("slide value = %.02f", value);
    m_last_value = value;
    const int card = cardForSliderValue(value);
    engine::log("slideValue:%f", value);
    // Called for each reported value, even within the same card, and before the button changes:
    // inside slide2Card() currentCard() still gives the old card here, but the new one after a
    // tap.
    if (m_delegate)
        m_delegate->slide2Card(card);
    // Read after the delegate call, so if the delegate has already called onCard() with this card,
    // the sound and the switch are skipped.
    const int shown = currentCard();
    if (shown != card) {
        Util::playEffect("music/card_wheel");
        onCard(card);
    }
}
