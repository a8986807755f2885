#pragma once

#include <string>

// Told the prize the daily pairs game was won with, as a reward key ("COIN_150", "POWERUPELITE_3").
// The title bar implements it: it books the prize and records the time of the bonus.
class DialyBonusDelegate {
public:
    virtual void onMatchDailyBonus(std::string key) = 0;

protected:
    ~DialyBonusDelegate() = default;
};
