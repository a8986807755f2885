#pragma once

#include "round_ui/StateMachine.h"

class CardCellSprite;

// The three looks of a card cell. Each is one process-wide instance.

// The number shows (and the powerup picture, if the cell has one).
class CardCellStatusNormal final : public State<CardCellSprite> {
public:
    static CardCellStatusNormal* instance();
    void Enter(CardCellSprite*) override {}
    void Execute(CardCellSprite* cell) override;
    void Exit(CardCellSprite*) override {}
};

// A wrong tap: the invalid mark shows over the number.
class CardCellStausInvalid final : public State<CardCellSprite> {
public:
    static CardCellStausInvalid* instance();
    void Enter(CardCellSprite*) override {}
    void Execute(CardCellSprite* cell) override;
    void Exit(CardCellSprite*) override {}
};

// Daubed: the daub replaces the number and a powerup picture floats away.
class CardCellStatusBingo final : public State<CardCellSprite> {
public:
    static CardCellStatusBingo* instance();
    void Enter(CardCellSprite*) override {}
    void Execute(CardCellSprite* cell) override;
    void Exit(CardCellSprite*) override {}
};
