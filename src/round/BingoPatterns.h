#pragma once

#include <array>
#include <span>

// The 13 winning patterns of a 5 x 5 card (cell index = column * 5 + row). They are always visited
// in id order 1 to 13. The data centre keeps the same table in `m_bingo_patterns`; the round reads
// this fixed copy so that its checks allocate nothing.
struct BingoPattern {
    int id = 0;
    std::span<const int> cells;
    unsigned mask = 0;  // bit i set for each cell i of the pattern
};

namespace bingo_patterns {

constexpr int kCount = 13;
constexpr int kFirstId = 1;
constexpr int kLastId = 13;
constexpr int kCentreCell = 12;
constexpr int kCellsPerCard = 25;

inline constexpr std::array<int, 5> kDiagonalDown{0, 6, 12, 18, 24};
inline constexpr std::array<int, 4> kCorners{0, 4, 20, 24};
inline constexpr std::array<int, 5> kDiagonalUp{4, 8, 12, 16, 20};
inline constexpr std::array<int, 5> kRow0{0, 5, 10, 15, 20};
inline constexpr std::array<int, 5> kRow1{1, 6, 11, 16, 21};
inline constexpr std::array<int, 5> kRow2{2, 7, 12, 17, 22};
inline constexpr std::array<int, 5> kRow3{3, 8, 13, 18, 23};
inline constexpr std::array<int, 5> kRow4{4, 9, 14, 19, 24};
inline constexpr std::array<int, 5> kColumnB{0, 1, 2, 3, 4};
inline constexpr std::array<int, 5> kColumnI{5, 6, 7, 8, 9};
inline constexpr std::array<int, 5> kColumnN{10, 11, 12, 13, 14};
inline constexpr std::array<int, 5> kColumnG{15, 16, 17, 18, 19};
inline constexpr std::array<int, 5> kColumnO{20, 21, 22, 23, 24};

constexpr unsigned maskOf(std::span<const int> cells) {
    unsigned mask = 0;
    for (int cell : cells)
        mask |= 1u << cell;
    return mask;
}

inline constexpr std::array<BingoPattern, kCount> kAll{{
    {1, kDiagonalDown, maskOf(kDiagonalDown)},
    {2, kCorners, maskOf(kCorners)},
    {3, kDiagonalUp, maskOf(kDiagonalUp)},
    {4, kRow0, maskOf(kRow0)},
    {5, kRow1, maskOf(kRow1)},
    {6, kRow2, maskOf(kRow2)},
    {7, kRow3, maskOf(kRow3)},
    {8, kRow4, maskOf(kRow4)},
    {9, kColumnB, maskOf(kColumnB)},
    {10, kColumnI, maskOf(kColumnI)},
    {11, kColumnN, maskOf(kColumnN)},
    {12, kColumnG, maskOf(kColumnG)},
    {13, kColumnO, maskOf(kColumnO)},
}};

// Set bits of a cell or pattern bit set (the build targets have no population-count instruction,
// and the library call costs more than this).
constexpr int countBits(unsigned bits) {
    bits = bits - ((bits >> 1) & 0x55555555u);
    bits = (bits & 0x33333333u) + ((bits >> 2) & 0x33333333u);
    return static_cast<int>((((bits + (bits >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24);
}

// The patterns' cell masks alone, by id - 1.
inline constexpr std::array<unsigned, kCount> kMasks = [] {
    std::array<unsigned, kCount> masks{};
    for (std::size_t i = 0; i < kCount; ++i)
        masks[i] = kAll[i].mask;
    return masks;
}();

// The patterns complete on a card with these daubed cells, as a bit set (bit id - 1).
constexpr unsigned completeBits(unsigned matchedMask) {
    unsigned complete = 0;
    for (std::size_t i = 0; i < kCount; ++i)
        complete |= static_cast<unsigned>((matchedMask & kMasks[i]) == kMasks[i]) << i;
    return complete;
}

// For each cell, the patterns running through it as a bit set (bit id - 1).
inline constexpr std::array<unsigned, kCellsPerCard> kPatternsThroughCell = [] {
    std::array<unsigned, kCellsPerCard> through{};
    for (std::size_t i = 0; i < kCount; ++i)
        for (int cell : kAll[i].cells)
            through[static_cast<std::size_t>(cell)] |= 1u << i;
    return through;
}();

// `complete` (as completeBits gave it for `matchedMask`) with `cell` daubed as well.
constexpr unsigned completeBitsWith(unsigned complete, unsigned matchedMask, int cell) {
    unsigned mask = matchedMask | 1u << cell;
    for (unsigned through = kPatternsThroughCell[static_cast<std::size_t>(cell)]; through != 0;
         through &= through - 1) {
        int i = __builtin_ctz(through);
        if ((mask & kMasks[static_cast<std::size_t>(i)]) == kMasks[static_cast<std::size_t>(i)])
            complete |= 1u << i;
    }
    return complete;
}

// The pattern with this id (1 to 13).
inline const BingoPattern& byId(int id) {
    return kAll[static_cast<std::size_t>(id - kFirstId)];
}

inline bool containsCell(std::span<const int> pattern, int cell) {
    for (int c : pattern)
        if (c == cell)
            return true;
    return false;
}

}  // namespace bingo_patterns
