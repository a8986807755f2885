/*
 * Shows one bingo card: its table picture, 25 number cells, bingo button and win effects. After
 * construction, addCard0() builds the card, and from then on taps go out through the delegate
 * while results come back through methods such as onTapCellMatched(), onTapCellInvalid() and
 * onBingo(). The layer does not judge a tap or a bingo itself. Cells, button and bursts are held
 * as plain pointers to child nodes, so they are valid only while those children stay attached.
 * Drawing is clipped to a fixed window and skipped when the page is scrolled away.
 */
#include "round_ui/TableLayer.h"

#include <cstdio>

#include "app/Util.h"
#include "engine/core/Actions.h"
#include "engine/core/NotificationCenter.h"
#include "engine/render/DrawList.h"
#include "engine/services/Log.h"
#include "engine/ui/LabelBMFont.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteBatchNode.h"
#include "engine/ui/SpriteFrameCache.h"
#include "round_ui/CardCellSprite.h"
#include "round_ui/CardCellStates.h"

namespace {

constexpr engine::Color3B kFlashTint{120, 120, 120};
constexpr engine::Color3B kNoTint{255, 255, 255};
constexpr float kItemX = 473.0f;
constexpr float kItemY = 280.0f;
constexpr uint8_t kItemShadowOpacity = 63;
// A fixed seed gives each table the same sequence of star randomness.
constexpr long kStarSeed = 20131;
// Pages sit 520 apart: a table moved this far shows nothing inside the clip.
constexpr float kHiddenOffset = 519.0f;

}  // namespace

engine::RefPtr<TableLayer> TableLayer::create(TableLayerDelegate* delegate, int xpPerCell) {
    return engine::makeRef<TableLayer>(delegate, xpPerCell);
}

TableLayer::TableLayer(TableLayerDelegate* delegate, int xpPerCell)
    : m_delegate(delegate),
      m_xp_per_cell(xpPerCell),
      m_star_random(std::make_unique<engine::Rand48>(kStarSeed)) {
    // The number frames are loaded here because the cells look them up by name when the card is
    // built, and they are also handed this batch.
    engine::SpriteFrameCache::shared().addSpriteFramesWithFile("comm/numbers.plist");
    auto batch = engine::SpriteBatchNode::create("comm/numbers.png");
    addChild(batch.get(), kNumberBatchZ);
    m_batch = batch.get();
}

TableLayer::~TableLayer() = default;

// Cells are numbered down the columns, five to a column. Cell 7 is column 1, row 2: one step right
// of the first cell and two steps down.
engine::Vec2 TableLayer::cellPosition(int cell) {
    int column = cell / 5;
    int row = cell % 5;
    return {kFirstCellX + kCellStepX * static_cast<float>(column),
            kFirstCellY - kCellStepY * static_cast<float>(row)};
}

void TableLayer::addCard0(const CardMetaEx& card) {
    auto cardMenu = engine::Menu::create();
    // With the menu at the origin, its items can use the same coordinates as the sprites they lie
    // over.
    cardMenu->setPosition(0, 0);
    addChild(cardMenu.get());
    m_card_menu = cardMenu.get();
    m_card_index = card.m_index;

    auto table = engine::Sprite::create("UI/table.png");
    table->setPosition(kTableX, kTableY);
    table->setUserValue(card.m_index);
    addChild(table.get());
    m_table = table.get();

    if (!card.m_card_items.empty())
        addCollectionItem(card.m_card_items.front());

    auto button = engine::Sprite::create("UI/btn_bingo.png");
    button->setPosition(kTableX, kBingoButtonY);
    button->setUserValue(card.m_index);
    addChild(button.get());
    m_bingo_button = button.get();
    // The button picture takes no touches itself. This item of the same size and place does, so
    // moving one means moving the other.
    auto target = engine::MenuItem::create([this](engine::MenuItem*) { onBingBtnTapped(); });
    target->setContentSize(button->contentSize());
    target->setPosition(kTableX, kBingoButtonY);
    m_card_menu->addItem(target.get());

    initBallPostionsEx0(card);

    // The bursts are made once, stopped and hidden, and reused in turn, so a win creates no new
    // particle systems.
    for (int i = 0; i < kStarBursts; ++i) {
        auto burst = engine::ParticleSystem::create("comm/ps/ps_bingo_star.plist");
        burst->setRandomSource(m_star_random.get());
        burst->setVisible(false);
        burst->stopSystem();
        addChild(burst.get(), kStarZ);
        m_stars[static_cast<std::size_t>(i)] = burst.get();
    }
    m_star_cursor = 0;
}

void TableLayer::addCollectionItem(const CollectionItemEx& item) {
    char name[48];
    std::snprintf(name, sizeof name, "Theme/%d/ci/ci%d.png", item.m_stage_id, item.m_item_id);
    auto reveal = engine::Sprite::create(name);
    reveal->setPosition(kItemX, kItemY);
    reveal->setScale(3.0f);
    addChild(reveal.get(), 1);
    // The item shrinks from three times its size in 1 s and holds for 0.2 s. Its fade-out then
    // starts at 1.2 s, the moment the faint copy is scheduled to fade in, so the two cross over.
    reveal->runAction(engine::Sequence::create(
                          {engine::ScaleTo::create(1.0f, 1.0f).get(), engine::DelayTime::create(0.2f).get(),
                           engine::FadeTo::create(0.5f, 0).get(), engine::RemoveSelf::create().get()})
                          .get());
    char shadow[48];
    std::snprintf(shadow, sizeof shadow, "Theme/%d/ci/ci%du.png", item.m_stage_id, item.m_item_id);
    // The path is copied into a string because the buffer is gone by the time the callback runs.
    std::string faint = shadow;
    scheduleOnce(
        [this, faint](float) {
            // _addCollectionItem1: the item stays faintly under the numbers for the rest of the round.
            auto kept = engine::Sprite::create(faint);
            kept->setPosition(kItemX, kItemY);
            kept->setOpacity(0);
            addChild(kept.get(), 1);
            kept->runAction(engine::FadeTo::create(0.5f, kItemShadowOpacity).get());
        },
        1.2f, "table_collection_item");
}

void TableLayer::initBallPostionsEx0(const CardMetaEx& card) {
    auto cellsMenu = engine::Menu::create();
    cellsMenu->setPosition(0, 0);
    addChild(cellsMenu.get());
    m_cells_menu = cellsMenu.get();

    for (int c = 0; c < 5; ++c) {
        for (int r = 0; r < 5; ++r) {
            const int i = 5 * c + r;
            // A card with fewer than 25 cells simply builds fewer.
            if (static_cast<std::size_t>(i) >= card.m_cells.size())
                continue;
            const CellMetaEx& meta = card.m_cells[static_cast<std::size_t>(i)];
            // Sixteen bytes hold even the longest int: 11 characters, ".png" and the terminator.
            char frame[16];
            std::snprintf(frame, sizeof frame, "%d.png", meta.m_number);
            auto number = engine::Sprite::createWithSpriteFrameName(frame);
            number->setColor({0, 0, 0});

            auto cell = CardCellSprite::create(nullptr, nullptr, m_batch);
            const engine::Vec2 at = cellPosition(i);
            cell->setPosition(at);
            cell->setNormalImage(number.get());
            cell->m_number = meta.m_number;
            cell->m_card_index = card.m_index;
            cell->m_cell_index = i;
            cell->setVisible(false);
            addChild(cell.get());
            m_cells[static_cast<std::size_t>(i)] = cell.get();
            // Only the first powerup of a cell is used; others in the list are ignored.
            if (!meta.m_cell_powerups.empty()) {
                engine::log("cell contain powerups");
                cell->setPowrupTypeDefault(meta.m_cell_powerups.front().type);
            }

            // Taps arrive through a separate item laid over the cell, and the pointer tells the
            // handler which cell it stands for.
            CardCellSprite* tapped = cell.get();
            auto target = engine::MenuItem::create([this, tapped](engine::MenuItem*) {
                engine::log("on tap cell");
                onBallTapped(tapped);
            });
            target->setContentSize({CardCellSprite::kWidth, CardCellSprite::kHeight});
            target->setPosition(at);
            m_cells_menu->addItem(target.get());

            if (i == bingo_patterns::kCentreCell) {
                // The free space is daubed from the start.
                cell->changeState(CardCellStatusBingo::instance());
                // The delegate is called while the card is still being built: cells after the
                // centre and the star bursts do not exist yet, so it must not rely on them.
                if (m_delegate)
                    m_delegate->onTapCell(card.m_index, i, this);
            }
        }
    }
}

// Only reports the tap. The cell's look does not change here; that waits for a call to
// onTapCellMatched() or onTapCellInvalid().
void TableLayer::onBallTapped(CardCellSprite* cell) {
    if (m_delegate)
        m_delegate->onTapCell(m_card_index, cell->m_cell_index, this);
}

void TableLayer::onBingBtnTapped() {
    engine::log("on tap bingo btn");
    if (m_delegate)
        m_delegate->onTapBingoBtn(m_bingo_button ? m_bingo_button->userValue() : m_card_index, this);
}

CardCellSprite* TableLayer::cellAt(int cell) const {
    if (cell < 0 || cell >= kCells)
        return nullptr;
    return m_cells[static_cast<std::size_t>(cell)];
}

// Both card indices lead to the same set of cells. Any other card gives null, which lets callers
// pass on events meant for another table.
CardCellSprite* TableLayer::findCell(int card, int cell) const {
    if (card != m_card_index && card != m_second_card_index)
        return nullptr;
    return cellAt(cell);
}

void TableLayer::onTapCellMatched(int card, int cell, bool showXp) {
    CardCellSprite* sprite = findCell(card, cell);
    // The tap sound plays before the null test, so it is heard even if the card is not on this
    // table.
    Util::playEffect("music/tap");
    if (!sprite)
        return;
    sprite->changeState(CardCellStatusBingo::instance());
    if (!showXp)
        return;
    char text[24];
    std::snprintf(text, sizeof text, "+%d XP", m_xp_per_cell);
    auto label = engine::LabelBMFont::create(text, "UI/xp.fnt");
    // The label joins the cell's own parent so that the cell's position means the same point for
    // both.
    engine::Node* parent = sprite->parent() ? sprite->parent() : this;
    label->setPosition(sprite->position());
    label->setScale(0.6f);
    parent->addChild(label.get(), kXpLabelZ);
    engine::Vec2 above{sprite->position().x, sprite->position().y + 20};
    label->runAction(engine::Sequence::create(
                         {engine::MoveTo::create(0.8f, above).get(), engine::DelayTime::create(0.5f).get(),
                          engine::FadeOut::create(0.8f).get(), engine::RemoveSelf::create().get()})
                         .get());
}

void TableLayer::onTapCellInvalid(int card, int cell) {
    CardCellSprite* sprite = findCell(card, cell);
    Util::playEffect("music/tap");
    if (!sprite)
        return;
    // A second tap on a marked cell takes the mark off again. The test compares pointers, so it
    // relies on instance() returning one shared object.
    if (sprite->GetFSM()->CurrentState() == CardCellStausInvalid::instance())
        sprite->changeState(CardCellStatusNormal::instance());
    else
        sprite->changeState(CardCellStausInvalid::instance());
}

// Changes the picture but keeps the drawn size: the old scale times the old size, divided by the
// new size. A sprite drawn 200 wide whose content becomes 100 wide gets scale 2. A zero size skips
// the division and leaves the scale alone.
void TableLayer::swapPicture(engine::Sprite* sprite, const char* picture) {
    if (!sprite)
        return;
    engine::Size before = sprite->contentSize();
    float scaleX = sprite->scaleX() * before.width;
    float scaleY = sprite->scaleY() * before.height;
    auto replacement = engine::Sprite::create(picture);
    sprite->setTexture(replacement->texture());
    engine::Size after = sprite->contentSize();
    if (after.width > 0 && after.height > 0) {
        sprite->setScaleX(scaleX / after.width);
        sprite->setScaleY(scaleY / after.height);
    }
}

void TableLayer::onBingo(int card, std::span<const BingoPattern> patterns, int bingos) {
    if (card != m_card_index && card != m_second_card_index)
        return;
    // The count picks the button picture, and 4 also changes the table. Other counts change no
    // picture and play no sound, but the cells still light and the button still flashes.
    switch (bingos) {
        case 1:
            Util::playEffect("music/bingo");
            swapPicture(m_bingo_button, "UI/btn_bingo1.png");
            break;
        case 2:
            Util::playEffect("music/bingo");
            swapPicture(m_bingo_button, "UI/btn_bingo2.png");
            break;
        case 3:
            Util::playEffect("music/bingo");
            swapPicture(m_bingo_button, "UI/btn_bingo3.png");
            break;
        case 4:
            Util::playEffect("music/blackoutbingo");
            swapPicture(m_bingo_button, "UI/btn_bingo_breakout.png");
            swapPicture(m_table, "UI/table_bo.png");
            break;
        default:
            break;
    }
    // Each pattern lights its cells 0.1 s apart, the next pattern a second later.
    for (std::size_t p = 0; p < patterns.size(); ++p) {
        for (std::size_t k = 0; k < patterns[p].cells.size(); ++k) {
            CardCellSprite* cell = cellAt(patterns[p].cells[k]);
            if (!cell)
                continue;
            // The fourth cell of the second pattern lights at 1 + 0.3 = 1.3 s. A pattern of more
            // than ten cells would still be running when the next one begins.
            float delay = static_cast<float>(p) + 0.1f * static_cast<float>(k);
            runAction(engine::Sequence::create(
                          {engine::DelayTime::create(delay).get(),
                           engine::CallFunc::create([this, cell] { _addPSWhileBingo(cell); }).get()})
                          .get());
        }
    }
    flashBingoButton();
}

void TableLayer::flashBingoButton() {
    if (!m_bingo_button)
        return;
    m_bingo_button->setColor(kFlashTint);
    // _updateBingBtnColor
    scheduleOnce(
        [this](float) {
            // The pointer is tested again because this runs later than the check above.
            if (m_bingo_button)
                m_bingo_button->setColor(kNoTint);
        },
        0.1f, "table_bingo_flash");
}

void TableLayer::_addPSWhileBingo(CardCellSprite* cell) {
    // The cursor moves before it is used, so the first win takes burst 1 and burst 0 comes after
    // the wrap. When more cells light than there are bursts, the oldest burst is restarted at the
    // new cell.
    m_star_cursor = m_star_cursor + 1 >= kStarBursts ? 0 : m_star_cursor + 1;
    engine::ParticleSystem* burst = m_stars[static_cast<std::size_t>(m_star_cursor)];
    engine::Sprite* daub = cell->getNormalImage();
    if (burst) {
        burst->setVisible(true);
        burst->setPosition(daub ? daub->position() : cell->position());
        burst->resetSystem();
    }
    if (!daub)
        return;
    // The reference keeps the sprite alive until the callback, even if the cell is given another
    // image meanwhile.
    engine::RefPtr<engine::Sprite> kept(daub);
    daub->stopAllActions();
    // The daub fades to half over 0.5 s, then jumps back to full opacity as its frame is swapped.
    // If the frame is not found, the old picture stays.
    daub->runAction(
        engine::Sequence::create({engine::FadeTo::create(0.5f, 127).get(),
                                  engine::CallFunc::create([kept] {
                                      // _updateBingoedCell: the daub turns into the winning-line star.
                                      kept->setOpacity(255);
                                      if (engine::SpriteFrame* frame =
                                              engine::SpriteFrameCache::shared().spriteFrameByName(
                                                  "ball_powerup_orig.png"))
                                          kept->setSpriteFrame(frame);
                                      kept->setFlipX(true);
                                  }).get()})
            .get());
}

void TableLayer::onBingError(int card) {
    if (card != m_card_index && card != m_second_card_index)
        return;
    // A bad call made while the last one still sounds cuts it off, so the effect does not overlap
    // itself. Zero means that no sound has been started.
    if (m_bad_bingo_sound != 0) {
        Util::stopEffect(m_bad_bingo_sound);
        Util::unloadEffect("music/badbingo");
    }
    m_bad_bingo_sound = Util::playEffect("music/badbingo");
    engine::NotificationCenter::getInstance().postNotification("ERROR_BINGO");
    flashBingoButton();
}

void TableLayer::placeCellPowerup(int card, int cell, const PowerupEx& powerup) {
    CardCellSprite* sprite = findCell(card, cell);
    if (!sprite) {
        engine::log("place fail");
        return;
    }
    sprite->setPowrupType(powerup.type);
}

engine::Vec2 TableLayer::getCellPos(int card, int cell) {
    CardCellSprite* sprite = findCell(card, cell);
    // An unknown card or cell gives a default Vec2, so the result alone does not tell a caller
    // that the lookup failed.
    return sprite ? sprite->position() : engine::Vec2{};
}

// Blocks the bingo button only. The number cells are in m_cells_menu, which is not touched, so
// they can still be tapped.
void TableLayer::diableBingoMenus() {
    if (m_card_menu)
        m_card_menu->setEnabled(false);
}

void TableLayer::enableBingoMenus() {
    if (m_card_menu)
        m_card_menu->setEnabled(true);
}

bool TableLayer::bingoMenuEnabled() const {
    // Also false while there is no card menu.
    return m_card_menu && m_card_menu->isEnabled();
}

void TableLayer::visit(engine::DrawList& list, const engine::AffineTransform& parentWorld) {
    if (!isVisible())
        return;
    // A page scrolled out of the clip shows nothing: skip it rather than draw it clipped away.
    const float offsetY = convertToWorldSpace({0, 0}).y;
    if (offsetY >= kHiddenOffset || offsetY <= -kHiddenOffset)
        return;
    // The window is constant and takes no account of the layer's offset, so a scrolling table
    // slides behind it. The early returns come before the push, which keeps push and pop paired.
    list.pushScissor(engine::Rect(0, 0, kClipWidth, kClipHeight));
    engine::Layer::visit(list, parentWorld);
    list.popScissor();
}
