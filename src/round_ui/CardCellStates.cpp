/*
 * Applies a look by showing, hiding or replacing the pictures of the cell passed in. The state
 * objects hold no data, so one instance can serve all cells. The normal and invalid looks can
 * alternate freely, but the daubed one swaps out the number and gives up the powerup picture,
 * which the normal state does not bring back.
 */
#include "round_ui/CardCellStates.h"

#include "app/Util.h"
#include "engine/core/Actions.h"
#include "round_ui/CardCellSprite.h"

namespace {

// Lifts a leaving powerup above its resting layer of 9 in the table.
constexpr int kRaisedPowerupZ = 100;
constexpr float kFloatHeight = 30.0f;

}  // namespace

CardCellStatusNormal* CardCellStatusNormal::instance() {
    static CardCellStatusNormal state;
    return &state;
}

CardCellStausInvalid* CardCellStausInvalid::instance() {
    static CardCellStausInvalid state;
    return &state;
}

CardCellStatusBingo* CardCellStatusBingo::instance() {
    static CardCellStatusBingo state;
    return &state;
}

void CardCellStatusNormal::Execute(CardCellSprite* cell) {
    if (engine::Sprite* invalid = cell->getInvalidImage())
        invalid->setVisible(false);
    if (engine::Sprite* powerup = cell->getPowrupImage())
        powerup->setVisible(true);
}

void CardCellStausInvalid::Execute(CardCellSprite* cell) {
    if (engine::Sprite* powerup = cell->getPowrupImage())
        powerup->setVisible(false);
    // The mark is made on first need. setInvalidImage() adds it hidden, so it is fetched again and
    // shown below.
    if (!cell->getInvalidImage())
        cell->setInvalidImage(engine::Sprite::createWithSpriteFrameName("cell_invalid.png").get());
    if (engine::Sprite* invalid = cell->getInvalidImage())
        invalid->setVisible(true);
}

void CardCellStatusBingo::Execute(CardCellSprite* cell) {
    if (engine::Sprite* invalid = cell->getInvalidImage())
        invalid->setVisible(false);
    if (engine::Sprite* powerup = cell->getPowrupImage()) {
        Util::playEffect("music/match_powerup");
        powerup->setVisible(true);
        if (engine::Node* parent = powerup->parent())
            parent->reorderChild(powerup, kRaisedPowerupZ);
        // A drop or flight still under way would go on changing position, opacity and scale
        // against the farewell animation.
        powerup->stopAllActions();
        // Rises 30 units in 0.5 s while turning opaque, then fades for another 0.5 s and removes
        // itself. The parent keeps it alive meanwhile, since the cell drops its reference at once.
        powerup->runAction(
            engine::Spawn::create({engine::MoveBy::create(0.5f, {0, kFloatHeight}).get(),
                                   engine::Sequence::create({engine::FadeTo::create(0.5f, 255).get(),
                                                             engine::FadeOut::create(0.5f).get(),
                                                             engine::RemoveSelf::create().get()})
                                       .get()})
                .get());
        // It leaves on its own; the cell has no powerup picture any more.
        cell->forgetPowerupImage();
    }
    if (cell->getNormalImage()) {
        auto daub = engine::Sprite::createWithSpriteFrameName("ball_powerup.png");
        daub->setFlipX(true);
        // This call sets the position with the number's 3-unit drop, so the centring has to come
        // after it.
        cell->setNormalImage(daub.get());
        // The daub sits on the cell's centre, not where numbers sit.
        daub->setPosition(cell->position());
    }
}
