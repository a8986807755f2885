/*
 * Deals the balls and card numbers of a round by drawing at random and redrawing whatever is
 * already used. The array versions do the work, and the Util functions copy their results into
 * vectors.
 */
#include "round/CardDealing.h"

#include <bitset>
#include <vector>

#include "app/Util.h"
#include "round/RoundRandom.h"

namespace card_dealing {

void randBalls(BallArray& out) {
    // One bit more than there are balls, so a ball's number is its index and bit 0 stays unused.
    std::bitset<kBallCount + 1> used;
    for (int& slot : out) {
        int ball = round_random::indexBelow(kBallCount) + 1;
        // Ends because there are as many balls as slots: even the last slot has one unused ball
        // left.
        while (used[static_cast<std::size_t>(ball)])
            ball = round_random::indexBelow(kBallCount) + 1;
        used.set(static_cast<std::size_t>(ball));
        slot = ball;
    }
}

void randACard(CardNumbers& out) {
    std::bitset<kBallCount + 1> used;
    std::size_t next = 0;
    for (int column = 0; column < 5; ++column) {
        for (int row = 0; row < 5; ++row) {
            // Column 2 draws from 0..14 + 1 + 30, that is 31..45. Five cells share 15 numbers, so
            // a free one remains.
            int number = round_random::indexBelow(kColumnSpan) + 1 + kColumnSpan * column;
            while (used[static_cast<std::size_t>(number)])
                number = round_random::indexBelow(kColumnSpan) + 1 + kColumnSpan * column;
            used.set(static_cast<std::size_t>(number));
            out[next++] = number;
        }
    }
}

}  // namespace card_dealing

std::vector<int> Util::randBalls() {
    card_dealing::BallArray balls;
    card_dealing::randBalls(balls);
    return {balls.begin(), balls.end()};
}

std::vector<int> Util::randACard() {
    card_dealing::CardNumbers numbers;
    card_dealing::randACard(numbers);
    return {numbers.begin(), numbers.end()};
}
