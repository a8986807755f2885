#include "Policy.h"

namespace economy {

const std::vector<std::string>& policyNames() {
    static const std::vector<std::string> names{"perfect", "slow", "nopowerups"};
    return names;
}

std::optional<Policy> policyNamed(std::string_view name) {
    Policy policy;
    policy.name = std::string(name);
    if (name == "perfect") {
        return policy;
    }
    if (name == "slow") {
        // Looks at a ball every 2.5 s and misses one in four: balls move on by themselves under it.
        policy.missPercent = 25;
        policy.secondsPerStep = 2.5;
        return policy;
    }
    if (name == "nopowerups") {
        policy.usePowerups = false;
        return policy;
    }
    return std::nullopt;
}

}  // namespace economy
