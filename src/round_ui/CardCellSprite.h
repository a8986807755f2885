#pragma once

#include <memory>

#include "engine/core/Ref.h"
#include "engine/ui/Sprite.h"
#include "round/PowerupEx.h"
#include "round_ui/StateMachine.h"

namespace engine {
class SpriteBatchNode;
}

// One cell of a card table. It draws nothing itself: its number (later its daub) and its invalid
// mark live in the table's number batch, its powerup picture in the table; a small state machine
// (CardCellStates.h) decides which of them show.
class CardCellSprite : public engine::Sprite {
public:
    static constexpr float kWidth = 67.0f;
    static constexpr float kHeight = 64.0f;
    // Where a powerup placed during the round flies from (the control bar's powerup indicator).
    static constexpr float kIndicatorX = 855.5f;
    static constexpr float kIndicatorY = 577.0f;

    static engine::RefPtr<CardCellSprite> create(engine::Sprite* normal, engine::Sprite* invalid,
                                                 engine::SpriteBatchNode* batch);
    CardCellSprite();
    ~CardCellSprite() override;

    bool initWithNormalSprite(engine::Sprite* normal, engine::Sprite* invalid, engine::Sprite* powerup,
                              engine::SpriteBatchNode* batch);

    virtual engine::Sprite* getNormalImage() const { return m_normal.get(); }
    virtual void setNormalImage(engine::Sprite* image);
    virtual engine::Sprite* getInvalidImage() const { return m_invalid.get(); }
    virtual void setInvalidImage(engine::Sprite* image);
    virtual engine::Sprite* getPowrupImage() const { return m_powerup.get(); }
    virtual void setPowrupImage(engine::Sprite* image);
    virtual POWERUP_ITEM_TYPE getPowrupType() const { return m_powerup_type; }
    // A powerup the player placed during the round: its picture flies in from the indicator.
    virtual void setPowrupType(POWERUP_ITEM_TYPE type);

    StateMachine<CardCellSprite>* GetFSM() { return m_fsm.get(); }
    // Puts the cell into `state` and updates its look once.
    void changeState(State<CardCellSprite>* state);
    // A powerup the card starts with: its picture drops onto the cell.
    void setPowrupTypeDefault(POWERUP_ITEM_TYPE type);
    // The picture of a powerup kind on a cell, or none; the free kinds show the cell daubed instead.
    engine::RefPtr<engine::Sprite> _getPowerupFromType(POWERUP_ITEM_TYPE type);

    engine::SpriteBatchNode* batch() const { return m_batch; }
    // The powerup picture no longer belongs to the cell (it floated away); the state forgets it.
    void forgetPowerupImage() { m_powerup = nullptr; }

    int m_number = -1;
    int m_card_index = -1;
    int m_cell_index = -1;

private:
    void addPowerupPicture(engine::Sprite* picture, engine::Vec2 from, float moveSeconds);

    engine::RefPtr<engine::Sprite> m_normal;
    engine::RefPtr<engine::Sprite> m_invalid;
    engine::RefPtr<engine::Sprite> m_powerup;
    engine::SpriteBatchNode* m_batch = nullptr;  // the table's; it outlives its cells
    std::unique_ptr<StateMachine<CardCellSprite>> m_fsm;
    POWERUP_ITEM_TYPE m_powerup_type = POWERUP_NONE;
};
