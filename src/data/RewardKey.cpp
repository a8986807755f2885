/*
 * Splits a reward key into kind and amount; a key without an underscore becomes the kind whole,
 * with amount 0.
 */
#include "data/RewardKey.h"

#include <charconv>

RewardKey RewardKey::parse(const std::string& key) {
    RewardKey reward;
    const size_t cut = key.find('_');
    reward.kind = key.substr(0, cut);
    if (cut != std::string::npos) {
        long long amount = 0;
        const char* first = key.data() + cut + 1;
        // Text after the digits is ignored; a number too large leaves 0.
        if (std::from_chars(first, key.data() + key.size(), amount).ec == std::errc()) {
            reward.amount = amount;
        }
    }
    return reward;
}
