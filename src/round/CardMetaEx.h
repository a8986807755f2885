#pragma once

#include <array>
#include <cstddef>

#include "data/Records.h"
#include "round/BingoPatterns.h"
#include "round/FixedList.h"
#include "round/PowerupEx.h"

enum CELL_STATUS {
    CELL_NORMAL = 0,
    CELL_INVALID = 1,  // tapped while its number was not the current ball; counts as not matched
    CELL_MATCHED = 2,  // daubed; final
};

// One cell of one card; a plain copyable value.
struct CellMetaEx {
    // A cell receives powerups only while it carries none (start, diamond and placement all pick
    // empty cells), so a handful of slots is plenty.
    static constexpr std::size_t kMaxPowerups = 4;

    int m_number = -1;
    int m_card_index = -1;
    int m_cell_index = -1;
    int m_status = CELL_NORMAL;
    FixedList<PowerupEx, kMaxPowerups> m_cell_powerups;  // only the first takes effect

    bool isMatched() const { return m_status == CELL_MATCHED; }
};

// The claimed flags of the 13 patterns, keyed 1..13 like the pattern table.
class PatternFlags {
public:
    bool& operator[](int patternId) { return m_flags[index(patternId)]; }
    bool operator[](int patternId) const { return m_flags[index(patternId)]; }
    int countClaimed() const {
        int claimed = 0;
        for (bool flag : m_flags)
            claimed += flag ? 1 : 0;
        return claimed;
    }
    static constexpr int size() { return bingo_patterns::kCount; }
    // The claimed patterns as a bit set (bit id - 1).
    unsigned bits() const {
        unsigned claimed = 0;
        for (std::size_t i = 0; i < m_flags.size(); ++i)
            claimed |= static_cast<unsigned>(m_flags[i]) << i;
        return claimed;
    }

private:
    static std::size_t index(int patternId) {
        return static_cast<std::size_t>(patternId - bingo_patterns::kFirstId);
    }
    std::array<bool, bingo_patterns::kCount> m_flags{};
};

// One card of the round; a plain value type, copied freely. Its cells follow the dealt layout:
// cells 5c .. 5c + 4 hold five distinct numbers of column c (15c + 1 .. 15c + 15).
struct CardMetaEx {
    static constexpr int kMaxBingos = 4;
    // Each cell is claimed at most once (a cell never leaves CELL_MATCHED).
    static constexpr std::size_t kMaxClaimed = bingo_patterns::kCellsPerCard;

    int m_index = -1;
    FixedList<CellMetaEx, bingo_patterns::kCellsPerCard> m_cells;
    FixedList<CollectionItemEx, 1> m_card_items;  // at most one item is ever hidden on a card
    int m_bingos = 0;
    PatternFlags m_patterns;
    FixedList<PowerupEx, kMaxClaimed> m_claimed_powerups;  // in claim order
    int m_xp_won = 0;
    int m_coins_won = 0;
    int m_credits_won = 0;
    int m_block_2nd = 0;
    int m_block_3rd = 0;
    int m_block_4th = 0;

    // The daubed cells as a bit set (bit i = cell i; cells are kept in index order).
    unsigned matchedMask() const {
        unsigned mask = 0;
        for (std::size_t i = 0; i < m_cells.size(); ++i)
            if (m_cells[i].isMatched())
                mask |= 1u << i;
        return mask;
    }
    bool isComplete(const BingoPattern& pattern) const { return isComplete(pattern, matchedMask()); }
    static bool isComplete(const BingoPattern& pattern, unsigned mask) {
        return (mask & pattern.mask) == pattern.mask;
    }

    // The cell that holds `number` and is not daubed yet, or -1.
    int undaubedCellOf(int number) const {
        const int cell = cellOfNumber(number);
        return cell >= 0 && !m_cells[static_cast<std::size_t>(cell)].isMatched() ? cell : -1;
    }

    // The cell that holds `number`, or -1. Dealt cards keep each column's numbers in that column's
    // five cells (5c .. 5c + 4), so only those are looked at.
    int cellOfNumber(int number) const {
        if (number < 1 || number > 75)
            return -1;
        std::size_t first = static_cast<std::size_t>((number - 1) / 15) * 5;
        for (std::size_t i = first; i < first + 5 && i < m_cells.size(); ++i)
            if (m_cells[i].m_number == number)
                return static_cast<int>(i);
        return -1;
    }
};
