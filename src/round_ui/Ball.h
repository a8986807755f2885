#pragma once

#include "engine/core/Ref.h"
#include "engine/ui/Sprite.h"

// A called ball: the column's coloured ball picture with the ball's number on it. Used for the
// current ball and the history of the last balls.
class Ball : public engine::Sprite {
public:
    static constexpr int kBallImageTag = 1;
    static constexpr int kNumberLabelTag = 2;
    static constexpr int kRowLabelTag = 3;

    // The ball of `number`; above 75 it has a number but no ball picture.
    static engine::RefPtr<Ball> create(int number);

    bool initWithNormalSprite(engine::Sprite* ballImage, engine::Sprite* numberLabel, engine::Node* rowLabel);

    virtual engine::Sprite* getNumberLabel() const { return m_number_label.get(); }
    virtual void setNumberLabel(engine::Sprite* label);
    virtual engine::Node* getRowLabel() const { return m_row_label.get(); }
    virtual void setRowLabel(engine::Node* label);
    virtual engine::Sprite* getBallImage() const { return m_ball_image.get(); }
    virtual void setBallImage(engine::Sprite* image);

    // The opacity goes to the number and the ball picture, so a ball fades as a whole.
    void setOpacity(uint8_t opacity) override;

    int number() const { return m_number; }
    // The ball picture of a number's column ("" above 75).
    static const char* ballImageFor(int number);

private:
    void reSetNormalImage(int number);

    engine::RefPtr<engine::Sprite> m_ball_image;
    engine::RefPtr<engine::Sprite> m_number_label;
    engine::RefPtr<engine::Node> m_row_label;
    int m_number = -1;
};
