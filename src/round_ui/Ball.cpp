/*
 * Builds a ball from child sprites: a coloured picture, a number and an optional row label. The
 * number sprite's user value drives the rest, as setting that sprite stores the number and picks
 * the matching picture. Each setter swaps its child in the same way, ignoring the one already
 * held, adding the new one and then removing the old.
 */
#include "round_ui/Ball.h"

#include <cstdio>

engine::RefPtr<Ball> Ball::create(int number) {
    char frame[16];
    std::snprintf(frame, sizeof frame, "%d.png", number);
    auto label = engine::Sprite::createWithSpriteFrameName(frame);
    // The number sprite carries its ball number.
    label->setUserValue(number);
    auto ball = engine::makeRef<Ball>();
    ball->initWithNormalSprite(nullptr, label.get(), nullptr);
    return ball;
}

bool Ball::initWithNormalSprite(engine::Sprite* ballImage, engine::Sprite* numberLabel, engine::Node*) {
    // With cascading off, setOpacity() has to pass the value on to the children itself.
    setCascadeOpacityEnabled(false);
    setBallImage(ballImage);
    setNumberLabel(numberLabel);
    if (ballImage)
        setContentSize(ballImage->contentSize());
    return true;
}

// The first upper bound that fits wins: 31 fails 15 and 30 but passes 45, so it gets the n
// picture. Above 75 the empty name makes reSetNormalImage() clear the picture.
const char* Ball::ballImageFor(int number) {
    if (number <= 15)
        return "comm/current_ball_b.png";
    if (number <= 30)
        return "comm/current_ball_i.png";
    if (number <= 45)
        return "comm/current_ball_n.png";
    if (number <= 60)
        return "comm/current_ball_g.png";
    if (number <= 75)
        return "comm/current_ball_o.png";
    return "";
}

void Ball::reSetNormalImage(int number) {
    const char* picture = ballImageFor(number);
    if (*picture == '\0') {
        setBallImage(nullptr);
        return;
    }
    setBallImage(engine::Sprite::create(picture).get());
}

void Ball::setNumberLabel(engine::Sprite* label) {
    // Runs before the identity check, so setting the same sprite again after its user value
    // changed still refreshes number and picture. A null label leaves both as they were.
    if (label) {
        m_number = label->userValue();
        reSetNormalImage(m_number);
    }
    if (label == m_number_label.get())
        return;
    if (label) {
        // Measured after the picture was chosen, because the label is centred on the new picture,
        // 12 units below its middle.
        engine::Size size = m_ball_image ? m_ball_image->contentSize() : engine::Size();
        label->setPosition(size.width / 2, size.height / 2 - 12);
        label->setScale(0.8f);
        addChild(label, 0, kNumberLabelTag);
    }
    if (m_number_label)
        m_number_label->removeFromParent();
    m_number_label = label;
}

void Ball::setRowLabel(engine::Node* label) {
    if (label == m_row_label.get())
        return;
    if (label) {
        engine::Size size = m_ball_image ? m_ball_image->contentSize() : engine::Size();
        // The top-centre anchor hangs the label from the picture's upper edge.
        label->setAnchorPoint({0.5f, 1.0f});
        label->setPosition(size.width / 2, size.height);
        addChild(label, 0, kRowLabelTag);
    }
    if (m_row_label)
        m_row_label->removeFromParent();
    m_row_label = label;
}

void Ball::setBallImage(engine::Sprite* image) {
    if (image == m_ball_image.get())
        return;
    if (image) {
        image->setAnchorPoint({0, 0});
        image->setPosition(0, 0);
        addChild(image, 0, kBallImageTag);
    }
    if (m_ball_image)
        m_ball_image->removeFromParent();
    m_ball_image = image;
    // The ball's size follows its picture and drops to the default size without one.
    setContentSize(image ? image->contentSize() : engine::Size());
}

void Ball::setOpacity(uint8_t opacity) {
    engine::Sprite::setOpacity(opacity);
    if (m_number_label)
        m_number_label->setOpacity(opacity);
    if (m_ball_image)
        m_ball_image->setOpacity(opacity);
}
