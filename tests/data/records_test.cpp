/*
 * Pins down the default values and copy behaviour of the plain records that the save data and the
 * bingo round are built from. Each test builds records directly, without a save store or data
 * center. The copy tests change one object and then check the other, so a record that began to
 * share its containers would fail here.
 */
#include <gtest/gtest.h>

#include "data/Records.h"
#include "round/CardMetaEx.h"
#include "round/PowerupEx.h"

namespace {

// The numeric value is checked as well as the name, so renumbering the enum shows up here.
TEST(Records, DefaultPowerupIsNone) {
    const PowerupEx powerup;
    EXPECT_EQ(powerup.type, POWERUP_NONE);
    EXPECT_EQ(static_cast<int>(powerup.type), -1);
}

// The per-stage fields are read with a subscript, which inserts missing keys. The loop therefore
// fills pool with zeros, and a second, untouched object is needed to see a key absent.
TEST(Records, ADefaultBonusPoolHoldsAThousandCoinsPerStageAndNothingElse) {
    BonusPoolInfo pool;
    for (int stage = 1; stage <= 12; ++stage) {
        EXPECT_EQ(pool.m_bonus[stage], 1000) << stage;
        EXPECT_EQ(pool.m_bonus_count[stage], 0) << stage;
        EXPECT_EQ(pool.m_claimed_count[stage], 0) << stage;
        EXPECT_EQ(pool.m_last_time[stage], 0) << stage;
    }
    // Reading an absent stage yields 0 and adds the key.
    BonusPoolInfo fresh;
    EXPECT_EQ(fresh.m_last_time.count(3), 0u);
    EXPECT_EQ(fresh.m_last_time[3], 0);
    EXPECT_EQ(fresh.m_last_time.count(3), 1u);
}

TEST(Records, BonusPoolsCompareStageByStageWithAbsentAsZero) {
    BonusPoolInfo a;
    BonusPoolInfo b;
    b.m_last_time[7] = 0;  // present as 0 is the same as absent
    EXPECT_EQ(a, b);
    // Stage 12 is the last one, so a comparison that stopped a stage early would miss this
    // difference.
    b.m_claimed_count[12] = 1;
    EXPECT_FALSE(a == b);
    BonusPoolInfo copy = b;
    copy.m_bonus[1] = 5;
    EXPECT_EQ(b.m_bonus[1], 1000);  // copies are independent
    EXPECT_FALSE(copy == b);
}

TEST(Records, CollectionsCopyTheirFlagWords) {
    CollectionInfo owned;
    EXPECT_TRUE(owned.m_collection_flags.empty());
    // Bits 1 and 2 give 6. The reward bit is 2048, bit 11, so setting it in the copy leaves those
    // two as they were.
    owned.m_collection_flags[2] = 2 + 4;
    CollectionInfo copy = owned;
    copy.m_collection_flags[2] |= CollectionInfo::kRewardClaimedBit;
    EXPECT_EQ(owned.m_collection_flags.at(2), 6);
    EXPECT_EQ(copy.m_collection_flags.at(2), 6 + 2048);
}

// A reference count belongs to the object, not to its value. A copied count would stand for owners
// that never held the new object, and an assigned one would lose track of the target's real
// owners. So the copy starts at 0, the assigned level keeps its 1 and the source keeps its 2.
TEST(Records, InnerLevelCopiesCarryTheValueNotTheOwnership) {
    InnerLevelEx level(60, 140.0f, 6);
    level.retain();
    level.retain();
    const InnerLevelEx copy(level);
    EXPECT_EQ(copy.m_credits_need, 60);
    EXPECT_EQ(copy.m_duration, 140.0f);
    EXPECT_EQ(copy.m_inner_id, 6);
    EXPECT_EQ(copy.referenceCount(), 0);  // a new object, owned by no one yet
    InnerLevelEx assigned;
    assigned.retain();
    assigned = level;
    EXPECT_EQ(assigned.m_credits_need, 60);
    EXPECT_EQ(assigned.m_inner_id, 6);
    EXPECT_EQ(assigned.referenceCount(), 1);  // its own owners stay
    EXPECT_EQ(level.referenceCount(), 2);
}

TEST(Records, ANewCellAndCardHoldTheirDefaults) {
    const CellMetaEx cell;
    EXPECT_EQ(cell.m_number, -1);
    EXPECT_EQ(cell.m_card_index, -1);
    EXPECT_EQ(cell.m_cell_index, -1);
    EXPECT_EQ(cell.m_status, CELL_NORMAL);
    EXPECT_TRUE(cell.m_cell_powerups.empty());

    const CardMetaEx card;
    EXPECT_EQ(card.m_index, -1);
    EXPECT_TRUE(card.m_cells.empty());
    EXPECT_TRUE(card.m_card_items.empty());
    EXPECT_EQ(card.m_bingos, 0);
    // Patterns are numbered from 1 to 13, so index 0 is not looked at.
    for (int pattern = 1; pattern <= 13; ++pattern) {
        EXPECT_FALSE(card.m_patterns[pattern]) << pattern;
    }
    EXPECT_TRUE(card.m_claimed_powerups.empty());
    EXPECT_EQ(card.m_xp_won, 0);
    EXPECT_EQ(card.m_coins_won, 0);
    EXPECT_EQ(card.m_credits_won, 0);
    EXPECT_EQ(card.m_block_2nd, 0);
    EXPECT_EQ(card.m_block_3rd, 0);
    EXPECT_EQ(card.m_block_4th, 0);
}

TEST(Records, CardCopiesAreIndependentValues) {
    CardMetaEx card;
    card.m_index = 2;
    for (int i = 0; i < 25; ++i) {
        CellMetaEx cell;
        cell.m_number = i + 1;
        cell.m_card_index = 2;
        cell.m_cell_index = i;
        // This push_back reports whether the cell was stored, so the check proves that all 25
        // cells of a card fit.
        ASSERT_TRUE(card.m_cells.push_back(cell));
    }
    // Places a powerup two containers deep, inside a cell inside the card. Clearing it in the copy
    // below shows that the inner list is copied too, not just the cells.
    card.m_cells[7].m_cell_powerups.push_back(PowerupEx(POWERUP_TIMER, 7));

    CardMetaEx copy = card;
    copy.m_cells[7].m_status = CELL_MATCHED;
    copy.m_cells[7].m_cell_powerups.clear();
    copy.m_patterns[4] = true;
    copy.m_bingos = 1;
    copy.m_claimed_powerups.push_back(PowerupEx(POWERUP_TIMER));

    EXPECT_EQ(card.m_cells.size(), 25u);
    EXPECT_EQ(card.m_cells[7].m_status, CELL_NORMAL);
    ASSERT_EQ(card.m_cells[7].m_cell_powerups.size(), 1u);
    EXPECT_EQ(card.m_cells[7].m_cell_powerups[0].type, POWERUP_TIMER);
    EXPECT_EQ(card.m_cells[7].m_cell_powerups[0].m_cell_index, 7);
    EXPECT_FALSE(card.m_patterns[4]);
    EXPECT_EQ(card.m_bingos, 0);
    EXPECT_TRUE(card.m_claimed_powerups.empty());
    EXPECT_EQ(copy.m_cells[24].m_number, 25);
}

}  // namespace
