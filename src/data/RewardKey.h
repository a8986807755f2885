#pragma once

#include <string>

// A reward key ("COINS_190", "POWERUPELITE_3") split at its first "_": the kind word and the amount,
// which is 0 when the text after the "_" does not start with a decimal number.
struct RewardKey {
    std::string kind;
    long long amount = 0;

    static RewardKey parse(const std::string& key);
};
