#include "ScreenshotTour.h"

#include <cstdlib>
#include <map>
#include <string>

#include "RoundTourSteps.h"
#include "app/ConnectErrorDlgLayer.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/ui/Sprite.h"

namespace {

std::map<std::string, TourStep>& tourSteps() {
    static std::map<std::string, TourStep> steps;
    return steps;
}

}  // namespace

const TourStep* tourStepOf(const TourStop& stop) {
    auto found = tourSteps().find(stop.name);
    return found != tourSteps().end() ? &found->second : nullptr;
}

const std::vector<TourStop>& screenshotTourRoute() {
    using A = TourStop::Action;
    using W = TourStop::WaitFor;
    using S = TourStop::Server;
    // Positions are the screens' own layout (design points, origin bottom-left).
    static const std::vector<TourStop> route = {
        {"01-configuration-check", S::Keep, A::None, {}, W::Nothing, 0.4, true},
        {"02-connection-error", S::ReleaseFailing, A::None, {}, W::ConnectionError, 1.0, true},
        {"try-again", S::ServeNormally, A::Tap, {480.f, 140.f}, W::Nothing, 0.0, false},
        {"03-stage-selection", S::Keep, A::None, {}, W::SceneChange, 2.5, true},
        {"04-stage-selection-after-tip",
         S::Keep,
         A::Tap,
         {607.5f, 46.f},
         W::Nothing,
         1.0,
         true},  // welcome tip's skip
        {"05-options-dialog", S::Keep, A::Tap, {925.5f, 604.f}, W::Nothing, 1.0, true},
        {"options-close", S::Keep, A::Tap, {803.f, 476.5f}, W::Nothing, 1.0, false},
        {"06-payout-dialog", S::Keep, A::Tap, {769.5f, 41.5f}, W::Nothing, 1.0, true},
        {"payout-close", S::Keep, A::Tap, {735.f, 500.5f}, W::Nothing, 1.0, false},
        {"07-store", S::Keep, A::Tap, {187.f, 600.f}, W::Nothing, 1.5, true},
        {"08-store-coins", S::Keep, A::Tap, {480.f, 505.f}, W::Nothing, 1.0, true},
        {"09-store-powerups", S::Keep, A::Tap, {778.f, 505.f}, W::Nothing, 1.0, true},
        {"store-close", S::Keep, A::Tap, {918.f, 604.f}, W::Nothing, 1.0, false},
        {"10-card-count-selection", S::Keep, A::Tap, {480.f, 300.f}, W::Nothing, 2.0, true},
        {"11-card-count-after-tip", S::Keep, A::Tap, {456.5f, 124.f}, W::Nothing, 1.0, true},  // cards tip's
                                                                                               // skip
        {"12-round-start", S::Keep, A::Tap, {154.f, 385.f}, W::Nothing, 2.0, true},
        {"13-round-countdown", S::Keep, A::None, {}, W::Nothing, 3.5, true},
        {"14-round-playing", S::Keep, A::None, {}, W::Nothing, 4.0, true},
        {"15-round-daub", S::Keep, A::Tap, {337.f, 405.5f}, W::Nothing, 1.0, true},
        {"16-round-false-bingo", S::Keep, A::Tap, {473.f, 59.f}, W::Nothing, 1.0, true},
        {"17-stage-selection-from-round", S::Keep, A::Tap, {44.f, 576.f}, W::Nothing, 2.5, true},
    };
    static const std::vector<TourStop> withRounds = [] {
        using round_tour::Advance;
        std::vector<TourStop> stops = route;
        auto run = [](const char* name, double settle, std::function<void(const Advance&)> step,
                      bool capture = true) {
            tourSteps()[name] = std::move(step);
            return TourStop{name, S::Keep, A::Run, {}, W::Nothing, settle, capture};
        };
        auto tap = [](const char* name, engine::Vec2 at, double settle) {
            return TourStop{name, S::Keep, A::Tap, at, W::Nothing, settle, true};
        };
        // Until the lobby leads into rounds, the round stops start theirs directly.
        stops.push_back(
            run("18-round-tip-bingo", 1.0, [](const Advance&) { round_tour::startRound(4, 1, true); }));
        stops.push_back(tap("19-round-tip-paytable", {544.5f, 137.f}, 0.5));
        stops.push_back(tap("20-round-tip-next-ball", {544.5f, 137.f}, 0.5));
        stops.push_back(tap("21-round-tip-charging", {544.5f, 147.f}, 0.5));
        stops.push_back(tap("22-round-countdown", {544.5f, 147.f}, 4.3));
        stops.push_back(run("23-round-one-card-daubs", 1.2, [](const Advance& advance) {
            advance(3.5);
            round_tour::playBalls(14, advance);
        }));
        stops.push_back(
            run("24-round-bingo-stars", 0.45, [](const Advance&) { round_tour::bingoOnShownCard(0); }));
        stops.push_back(run("25-round-false-bingo", 0.5, [](const Advance& advance) {
            advance(2.0);
            round_tour::falseBingo();
        }));
        stops.push_back(run("26-round-buy-time-offer", 0.2, [](const Advance& advance) {
            advance(1.0);
            round_tour::runOutOfTime(advance);
        }));
        stops.push_back(tap("27-round-buy-time-ready-go", {408.5f, 168.5f}, 2.2));
        stops.push_back(run("28-round-six-cards", 1.2, [](const Advance& advance) {
            round_tour::startRound(9, 6, false);
            advance(8.5);
            round_tour::playBalls(16, advance);
        }));
        stops.push_back(run("29-round-six-cards-card-3", 1.2, [](const Advance& advance) {
            round_tour::switchToCard(2);
            round_tour::playBalls(3, advance);
        }));
        stops.push_back(
            run("30-round-blackout", 0.6, [](const Advance&) { round_tour::blackoutShownCard(); }));
        stops.push_back(run(
            "round-declined-offer", 1.5,
            [](const Advance& advance) {
                round_tour::runOutOfTime(advance);
                round_tour::answerOffer(false);
            },
            false));
        stops.push_back(run("31-round-over-banner", 0.35, [](const Advance& advance) {
            // A round whose bought time runs out too: it ends with the banner.
            round_tour::startRound(12, 2, false);
            advance(8.5);
            round_tour::playBalls(3, advance);
            round_tour::runOutOfTime(advance);
            round_tour::answerOffer(true);
            advance(4.5);
            round_tour::runOutOfTime(advance);
        }));
        return stops;
    }();
    return withRounds;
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

bool connectionErrorShown(const engine::Node* root) {
    if (!root || !root->isVisible())
        return false;
    if (const auto* dialog = dynamic_cast<const ConnectErrorDlgLayer*>(root))
        return dialog->box() && dialog->box()->isVisible();
    for (const auto& child : root->children()) {
        if (connectionErrorShown(child.get()))
            return true;
    }
    return false;
}
