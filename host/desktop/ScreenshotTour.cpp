#include "ScreenshotTour.h"

#include <cstdlib>

const std::vector<TourStop>& screenshotTourRoute() {
    using A = TourStop::Action;
    // Positions are the screens' own layout (design points, origin bottom-left).
    static const std::vector<TourStop> route = {
        {"01-configuration-check", A::None, {}, 0.4, true},
        {"02-stage-selection", A::WaitForSceneChange, {}, 2.5, true},
        {"03-stage-selection-after-tip", A::Tap, {607.5f, 46.f}, 1.0, true},  // the welcome tip's skip button
        {"04-options-dialog", A::Tap, {925.5f, 604.f}, 1.0, true},
        {"options-close", A::Tap, {803.f, 476.5f}, 1.0, false},
        {"05-payout-dialog", A::Tap, {769.5f, 41.5f}, 1.0, true},
        {"payout-close", A::Tap, {735.f, 500.5f}, 1.0, false},
        {"06-store", A::Tap, {187.f, 600.f}, 1.5, true},
        {"07-store-coins", A::Tap, {480.f, 505.f}, 1.0, true},
        {"08-store-powerups", A::Tap, {778.f, 505.f}, 1.0, true},
        {"store-close", A::Tap, {918.f, 604.f}, 1.0, false},
        {"09-card-count-selection", A::Tap, {480.f, 300.f}, 2.0, true},
        {"10-card-count-after-tip", A::Tap, {456.5f, 124.f}, 1.0, true},  // the cards tip's skip button
        {"11-round-start", A::Tap, {154.f, 385.f}, 2.0, true},
        {"12-round-countdown", A::None, {}, 3.5, true},
        {"13-round-playing", A::None, {}, 4.0, true},
        {"14-round-daub", A::Tap, {337.f, 405.5f}, 1.0, true},
        {"15-round-false-bingo", A::Tap, {473.f, 59.f}, 1.0, true},
        {"16-stage-selection-from-round", A::Tap, {44.f, 576.f}, 2.5, true},
    };
    return route;
}

double frameDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size() || a.empty())
        return 1.0;
    size_t differing = 0;
    for (size_t i = 0; i + 3 < a.size(); i += 4) {
        int d = std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]);
        if (d > 24)
            ++differing;
    }
    return static_cast<double>(differing) / static_cast<double>(a.size() / 4);
}
