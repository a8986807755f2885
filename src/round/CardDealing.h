#pragma once

#include <array>

// The two generators that start a round, filling fixed arrays so a round deals without allocating.
// `Util::randBalls` and `Util::randACard` are the list-returning forms of the same draws.
namespace card_dealing {

constexpr int kBallCount = 75;
constexpr int kCardCells = 25;
constexpr int kColumnSpan = 15;

using BallArray = std::array<int, kBallCount>;
using CardNumbers = std::array<int, kCardCells>;

// A random order of the 75 balls: each ball is (next value mod 75) + 1, redrawn while already used.
void randBalls(BallArray& out);

// A card's 25 numbers in cell-index order: column c holds five distinct numbers of 15c+1 .. 15c+15,
// in draw order.
void randACard(CardNumbers& out);

// The column (0 = B .. 4 = O) of a ball number 1..75.
inline int columnOf(int number) {
    return (number - 1) / kColumnSpan;
}

}  // namespace card_dealing
