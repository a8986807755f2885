/*
 * Keeps one table cell's number, invalid mark and powerup picture together although none of them
 * is its child. The number and the mark are added to the shared batch, while the powerup picture
 * goes to the cell's own parent, so all three are placed from the cell's position. Setup stores
 * the batch, then the images, then builds the state machine and enters the normal state. Powerup
 * setters record the kind, look up a picture and fly it in, which needs the cell to have a parent
 * already.
 */
#include "round_ui/CardCellSprite.h"

#include "engine/core/Actions.h"
#include "engine/ui/SpriteBatchNode.h"
#include "round_ui/CardCellStates.h"
#include "round_ui/PowerupPictures.h"

namespace {

// Number sprites sit a little low in their cell, under the table's printed grid line.
constexpr float kNumberDrop = 3.0f;
constexpr int kNormalZ = 100;
constexpr int kInvalidZ = 10;
// Orders the picture among the children of the cell's parent. The two values above order sprites
// inside the batch, so they do not compete with this one.
constexpr int kPowerupZ = 9;
constexpr float kDropHeight = 150.0f;
constexpr uint8_t kSettledOpacity = 102;
constexpr float kSettledScale = 0.8f;

}  // namespace

engine::RefPtr<CardCellSprite> CardCellSprite::create(engine::Sprite* normal, engine::Sprite* invalid,
                                                      engine::SpriteBatchNode* batch) {
    auto cell = engine::makeRef<CardCellSprite>();
    cell->initWithNormalSprite(normal, invalid, nullptr, batch);
    return cell;
}

CardCellSprite::CardCellSprite() = default;
CardCellSprite::~CardCellSprite() = default;

bool CardCellSprite::initWithNormalSprite(engine::Sprite* normal, engine::Sprite* invalid,
                                          engine::Sprite* powerup, engine::SpriteBatchNode* batch) {
    // The batch comes first because the setters below add their sprites to it; with a null batch
    // the images are held but not attached.
    m_batch = batch;
    if (normal)
        setNormalImage(normal);
    if (invalid)
        setInvalidImage(invalid);
    if (powerup)
        setPowrupImage(powerup);
    // changeState dereferences this machine, so it has to exist before any state change, including
    // one caused by a free powerup.
    m_fsm = std::make_unique<StateMachine<CardCellSprite>>(this);
    changeState(CardCellStatusNormal::instance());
    return true;
}

void CardCellSprite::changeState(State<CardCellSprite>* state) {
    m_fsm->SetCurrentState(state);
    m_fsm->Update();
}

void CardCellSprite::setNormalImage(engine::Sprite* image) {
    // Setting the same sprite again must stop here, or the removal below would take the current
    // image out of the batch.
    if (image == m_normal.get())
        return;
    if (image) {
        // The position is copied once: a cell at (100, 200) puts its number at (100, 197), and
        // moving the cell later does not carry the number along.
        image->setPosition(position().x, position().y - kNumberDrop);
        if (m_batch)
            m_batch->addChild(image, kNormalZ);
    }
    if (m_normal)
        m_normal->removeFromParent();
    m_normal = image;
    setContentSize({kWidth, kHeight});
}

void CardCellSprite::setInvalidImage(engine::Sprite* image) {
    if (image == m_invalid.get())
        return;
    if (image) {
        image->setPosition(position());
        if (m_batch)
            m_batch->addChild(image, kInvalidZ);
        // The mark starts hidden and waits for a state to reveal it.
        image->setVisible(false);
    }
    if (m_invalid)
        m_invalid->removeFromParent();
    m_invalid = image;
}

void CardCellSprite::setPowrupImage(engine::Sprite* image) {
    m_powerup = image;
    if (image)
        image->setVisible(true);
}

// More than a lookup: for the four free kinds it also changes the cell's state. Null therefore
// means either a daubed cell or a kind without a picture.
engine::RefPtr<engine::Sprite> CardCellSprite::_getPowerupFromType(POWERUP_ITEM_TYPE type) {
    switch (type) {
        case POWERUP_FREE1:
        case POWERUP_FREE2:
        case POWERUP_FREE3:
        case POWERUP_FREE4:
            // A free daub shows as the cell daubed at once, not as a picture.
            changeState(CardCellStatusBingo::instance());
            return nullptr;
        default:
            break;
    }
    const char* picture = powerupCellPicture(type);
    return picture != nullptr ? engine::Sprite::create(picture) : nullptr;
}

// A null picture still removes and forgets the previous one. Without a parent, the new picture is
// stored but neither drawn nor animated.
void CardCellSprite::addPowerupPicture(engine::Sprite* picture, engine::Vec2 from, float moveSeconds) {
    if (m_powerup && m_powerup.get() != picture)
        m_powerup->removeFromParent();
    setPowrupImage(picture);
    if (!picture || !parent())
        return;
    parent()->addChild(picture, kPowerupZ);
    picture->setPosition(from);
    // The move and two delayed effects run side by side, and each delay equals the move time. With
    // 1.5 seconds the picture lands at 1.5, then fades to 102 of 255 and shrinks to 0.8 until 2.0.
    picture->runAction(
        engine::Spawn::create({engine::MoveTo::create(moveSeconds, position()).get(),
                               engine::Sequence::create({engine::DelayTime::create(moveSeconds).get(),
                                                         engine::FadeTo::create(0.5f, kSettledOpacity).get()})
                                   .get(),
                               engine::Sequence::create({engine::DelayTime::create(moveSeconds).get(),
                                                         engine::ScaleTo::create(0.5f, kSettledScale).get()})
                                   .get()})
            .get());
}

void CardCellSprite::setPowrupTypeDefault(POWERUP_ITEM_TYPE type) {
    m_powerup_type = type;
    engine::RefPtr<engine::Sprite> picture = _getPowerupFromType(type);
    addPowerupPicture(picture.get(), {position().x, position().y + kDropHeight}, 1.5f);
}

void CardCellSprite::setPowrupType(POWERUP_ITEM_TYPE type) {
    m_powerup_type = type;
    engine::RefPtr<engine::Sprite> picture = _getPowerupFromType(type);
    // The indicator's spot in design space, brought into the table's space (the table may be paged).
    engine::Vec2 from{kIndicatorX, kIndicatorY};
    // A cell without a parent keeps the unconverted point, which is harmless because
    // addPowerupPicture returns before using it.
    if (parent())
        from = parent()->convertToNodeSpace(from);
    addPowerupPicture(picture.get(), from, 0.8f);
}
