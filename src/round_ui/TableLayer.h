#pragma once

#include <array>
#include <memory>

#include "engine/core/Layer.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "round/CardMetaEx.h"
#include "round/RoundDelegates.h"
#include "round/RoundViews.h"

namespace engine {
class Menu;
class MenuItem;
class ParticleSystem;
class Sprite;
class SpriteBatchNode;
}  // namespace engine
class CardCellSprite;

// One bingo card of the round: the table picture, the 25 cells, the card's bingo button, its
// powerups and hidden collection item, and the animations of daubs, wrong taps, bingos and false
// bingos. Taps on cells and on the bingo button go to the round controller; the controller answers
// through CardTableView.
class TableLayer : public engine::Layer, public CardTableView {
public:
    static constexpr int kCells = 25;
    static constexpr int kStarBursts = 5;
    static constexpr float kTableX = 473.0f;
    static constexpr float kTableY = 262.0f;
    static constexpr float kTableWidth = 406.0f;
    static constexpr float kTableHeight = 514.0f;
    static constexpr float kBingoButtonY = 59.0f;
    static constexpr float kFirstCellX = 337.0f;
    static constexpr float kFirstCellY = 405.5f;
    static constexpr float kCellStepX = 67.0f;
    static constexpr float kCellStepY = 64.0f;
    // Sliding tables never draw over the control bar's right column and top strip.
    static constexpr float kClipWidth = 840.0f;
    static constexpr float kClipHeight = 525.0f;
    static constexpr int kNumberBatchZ = 10;
    static constexpr int kStarZ = 1000;
    static constexpr int kXpLabelZ = 150;

    // `xpPerCell` is the stage's XP per daub, shown by the "+N XP" labels.
    static engine::RefPtr<TableLayer> create(TableLayerDelegate* delegate, int xpPerCell);
    TableLayer(TableLayerDelegate* delegate, int xpPerCell);
    ~TableLayer() override;

    void setDelegate(TableLayerDelegate* delegate) { m_delegate = delegate; }
    // Builds the card: table, collection item, bingo button, cells (the centre is daubed through the
    // delegate at once) and the star bursts.
    void addCard0(const CardMetaEx& card);

    // The design position of cell (column c, row r) = index 5c + r.
    static engine::Vec2 cellPosition(int cell);

    // --- CardTableView ---
    void onTapCellMatched(int card, int cell, bool showXp) override;
    void onTapCellInvalid(int card, int cell) override;
    void onBingo(int card, std::span<const BingoPattern> patterns, int bingos) override;
    void onBingError(int card) override;
    engine::Vec2 getCellPos(int card, int cell) override;
    void placeCellPowerup(int card, int cell, const PowerupEx& powerup);

    void diableBingoMenus();
    void enableBingoMenus();
    bool bingoMenuEnabled() const;

    int cardIndex() const { return m_card_index; }
    CardCellSprite* cellAt(int cell) const;
    engine::Sprite* tablePicture() const { return m_table; }
    engine::Sprite* bingoButton() const { return m_bingo_button; }
    engine::SpriteBatchNode* numberBatch() const { return m_batch; }
    engine::ParticleSystem* starBurst(int i) const { return m_stars[static_cast<std::size_t>(i)]; }

    void visit(engine::DrawList& list, const engine::AffineTransform& parentWorld) override;

private:
    CardCellSprite* findCell(int card, int cell) const;
    void initBallPostionsEx0(const CardMetaEx& card);
    void addCollectionItem(const CollectionItemEx& item);
    void onBingBtnTapped();
    void onBallTapped(CardCellSprite* cell);
    void flashBingoButton();
    void _addPSWhileBingo(CardCellSprite* cell);
    // Shows `picture` in `sprite` at the size the sprite had.
    static void swapPicture(engine::Sprite* sprite, const char* picture);

    TableLayerDelegate* m_delegate = nullptr;
    int m_xp_per_cell = 0;
    int m_card_index = -1;
    // Lookups compare this too; it is never set.
    int m_second_card_index = -1;
    engine::Menu* m_card_menu = nullptr;
    engine::Menu* m_cells_menu = nullptr;
    engine::Sprite* m_table = nullptr;
    engine::Sprite* m_bingo_button = nullptr;
    engine::SpriteBatchNode* m_batch = nullptr;
    std::array<CardCellSprite*, kCells> m_cells{};
    std::array<engine::ParticleSystem*, kStarBursts> m_stars{};
    int m_star_cursor = 0;
    unsigned m_bad_bingo_sound = 0;
    // The bursts draw from their own generator, so the round's draws stay the ones the rules make.
    std::unique_ptr<engine::Rand48> m_star_random;
};
