#pragma once

#include <functional>

// Steps of the screenshot tour inside a round. Until the lobby leads there, the tour starts rounds
// directly; each step acts on the round on screen (taps at the screen's own positions for the card
// shown, the round's own calls for cards paged away) and lets virtual time pass through `advance`.
namespace round_tour {

using Advance = std::function<void(double seconds)>;

// Replaces the running scene with a round of `stage` and `cards`, with or without the first-play
// tips.
void startRound(int stage, int cards, bool tips);
// Plays `balls` balls: daubs the current ball wherever it is, uses a charged powerup, and asks for
// the next ball when nothing is left to daub.
void playBalls(int balls, const Advance& advance);
// Daubs a row of the shown card and calls bingo on it.
void bingoOnShownCard(int row);
// Calls bingo on the shown card again, with nothing new: a false bingo.
void falseBingo();
// Daubs every cell of the shown card and calls bingo: a blackout.
void blackoutShownCard();
// Shows card `card` through the card switcher's button.
void switchToCard(int card);
// Leaves `seconds` on the round clock.
void leaveSeconds(float seconds);
// Runs the clock out and waits until the time offer's box is up, or the round is scored.
void runOutOfTime(const Advance& advance);
// Taps the offer's yes or no.
void answerOffer(bool yes);

}  // namespace round_tour
