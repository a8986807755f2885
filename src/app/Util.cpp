/*
 * Formats numbers and times, splits strings, plans count-up animations and draws random numbers.
 * The random helpers all go through nextRandom and so advance one shared sequence: after
 * seedRandom, the results depend on the order of calls across the whole process.
 */
#include "app/Util.h"

#include <cmath>
#include <limits>

#include "engine/core/Random.h"
#include "engine/services/Clock.h"

std::string Util::int2Str(long long v) {
    return std::to_string(v);
}

// An empty string gives no pieces at all. "a,,b," split at ',' gives "a", "" and "b": the loop
// ends once start reaches the end, so nothing follows the last delimiter.
std::vector<std::string> Util::split(const std::string& s, char d) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start < s.size()) {
        const std::size_t end = s.find(d, start);
        if (end == std::string::npos) {
            pieces.push_back(s.substr(start));
            break;
        }
        pieces.push_back(s.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

std::string Util::formatTime(float seconds) {
    // Out-of-range input (NaN, huge values) shows as 0:00 rather than invoking undefined conversion.
    const double whole = std::floor(static_cast<double>(seconds));
    int t = 0;
    if (whole >= std::numeric_limits<int>::min() && whole <= std::numeric_limits<int>::max()) {
        t = static_cast<int>(whole);
    }
    const int m = t / 60;
    const int s = t - 60 * m;
    std::string text = std::to_string(m) + ":";
    if (s <= 9) {
        text += "0";
    }
    return text + std::to_string(s);
}

// Larger changes use bigger steps so the animation stays short. A delta of 250 takes step 5 on
// every frame: 250 / 5 = 50 steps of 1/60 s, about 0.83 s.
std::optional<UpdaterConfig> Util::getUpdateDuration(long long delta) {
    if (delta <= 0) {
        return std::nullopt;
    }
    UpdaterConfig config;
    if (delta <= 10) {
        config.m_interval = 0.1f;
        config.m_step = 1;
    } else if (delta <= 50) {
        config.m_interval = 0.05f;
        config.m_step = 1;
    } else if (delta <= 100) {
        config.m_interval = 0.02f;
        config.m_step = 1;
    } else if (delta <= 1000) {
        config.m_interval = 0.0f;
        config.m_step = 5;
    } else {
        config.m_interval = 0.0f;
        config.m_step = 10;
    }
    // An interval of 0 means one step per frame, and the estimate assumes 60 frames a second.
    const float stepTime = config.m_interval == 0.0f ? 1.0f / 60.0f : config.m_interval;
    config.m_total_time = static_cast<float>(delta) / static_cast<float>(config.m_step) * stepTime;
    return config;
}

int Util::getCurrentSystemTick() {
    return static_cast<int>(engine::clock().seconds());
}

void Util::seedRandom(long seed) {
    engine::Rand48::shared().seed(seed);
}

long Util::nextRandom() {
    return engine::Rand48::shared().next();
}

std::size_t Util::randomIndex(std::size_t n) {
    // Avoids a modulo by zero and draws nothing from the sequence. The 0 returned is not a valid
    // index into an empty container.
    if (n == 0) {
        return 0;
    }
    return static_cast<std::size_t>(nextRandom()) % n;
}

int Util::percentRoll() {
    return static_cast<int>(nextRandom() % 100);
}
