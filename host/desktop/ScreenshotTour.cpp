#include "ScreenshotTour.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "RoundTourSteps.h"
#include "TourDialogs.h"
#include "app/ConnectErrorDlgLayer.h"
#include "data/DataCenterEx.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/ui/Sprite.h"
#include "results/GameResultScene.h"

namespace {

// A good round's result for the player the tour has made: it reaches level 4, which unlocks stage 2,
// opens three chests and finds an item.
engine::RefPtr<engine::Scene> tourResultScene() {
    DataCenterEx& center = *DataCenterEx::sharedCenter();
    if (center.m_current_stage < 1)
        center.m_current_stage = 1;
    ResultMetaEx result;
    result.m_credits = 70;
    result.m_coins = 300;
    result.m_xp = std::max<int64_t>(1, 399 - center.getXpCount());
    result.m_bingo_count = 3;
    CollectionItemEx item;
    item.m_stage_id = 1;
    item.m_item_id = 3;
    result.m_collection_items = {item};
    result.m_chest_rewards = {"COINS_40", "CREDIT_2", "POWERUP_2"};
    return GameResultScene::scene0(result);
}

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
    static const std::vector<TourStop> route = withLobbyDialogStops({
        {"01-configuration-check", S::Keep, A::None, {}, W::Nothing, 0.4, true},
        {"02-connection-error", S::ReleaseFailing, A::None, {}, W::ConnectionError, 1.0, true},
        {"try-again", S::ServeNormally, A::Tap, {480.f, 140.f}, W::Nothing, 0.0, false},
        {"03-stage-selection", S::Keep, A::None, {}, W::SceneChange, 2.5, true},
        // A new player's tips: the welcome tip's skip, then the collection and bonus tips' skips.
        {"04-stage-selection-after-tip", S::Keep, A::Tap, {607.5f, 46.f}, W::Nothing, 1.0, true},
        {"collection-tip-skip", S::Keep, A::Tap, {607.5f, 56.f}, W::Nothing, 1.0, false},
        {"bonus-tip-skip", S::Keep, A::Tap, {607.5f, 56.f}, W::Nothing, 1.0, false},
        // The sale offer a process's first lobby shows (when no welcome tip is up): its close button.
        {"sale-close", S::Keep, A::Tap, {791.f, 512.5f}, W::Nothing, 1.0, false},
        {"05-stage-selection-bonus-collected", S::Keep, A::Tap, {109.5f, 41.5f}, W::Nothing, 1.5, true},
        {"06-stage-selection-turned", S::Keep, A::Tap, {945.f, 300.f}, W::Nothing, 1.5, true},
        {"turn-back", S::Keep, A::Tap, {15.f, 300.f}, W::Nothing, 1.5, false},
        // Back from the background the lobby fetches the time again; refused, it asks to try again.
        {"07-stage-selection-connection-error",
         S::Refuse,
         A::BackgroundAndReturn,
         {},
         W::ConnectionError,
         1.0,
         true},
        {"08-stage-selection-time-refreshed",
         S::ServeNormally,
         A::Tap,
         {480.f, 140.f},
         W::Nothing,
         2.0,
         true},
        {"09-options-dialog", S::Keep, A::Tap, {925.5f, 604.f}, W::Nothing, 1.0, true},
        {"options-close", S::Keep, A::Tap, {803.f, 476.5f}, W::Nothing, 1.0, false},
        {"10-payout-dialog", S::Keep, A::Tap, {769.5f, 41.5f}, W::Nothing, 1.0, true},
        {"payout-close", S::Keep, A::Tap, {735.f, 500.5f}, W::Nothing, 1.0, false},
        {"11-store", S::Keep, A::Tap, {187.f, 600.f}, W::Nothing, 1.5, true},
        // The "credits 9" pack: the desktop build asks "Buy 110 credits?"; no closes the box.
        {"12-store-purchase-confirm", S::Keep, A::Tap, {704.f, 250.f}, W::Nothing, 1.0, true},
        {"purchase-no", S::Keep, A::Tap, {575.f, 225.f}, W::Nothing, 0.5, false},
        {"13-store-coins", S::Keep, A::Tap, {480.f, 505.f}, W::Nothing, 1.0, true},
        {"14-store-powerups", S::Keep, A::Tap, {778.f, 505.f}, W::Nothing, 1.0, true},
        {"store-close", S::Keep, A::Tap, {918.f, 604.f}, W::Nothing, 1.0, false},
        {"15-card-count-selection", S::Keep, A::Tap, {480.f, 300.f}, W::SceneChange, 2.0, true},
        // The cards tip's skip.
        {"16-card-count-after-tip", S::Keep, A::Tap, {456.5f, 124.f}, W::Nothing, 1.0, true},
        // One card of stage 1: the round from the lobby, its first-play tip up (the round's own stops
        // below picture the rest of a round).
        {"17-round-from-the-lobby", S::Keep, A::Tap, {154.f, 385.f}, W::SceneChange, 2.0, true},
        // The result scene, shown directly; its times run from the scene's start: credits count up
        // from 3 s, the level-up panel is in at 8.6 s, the unlocked stage at 13.6 s, the chests open
        // every 3 s from 15.6 s and the item is found at 24.6 s.
        {"18-result-count-up", S::Keep, A::ShowScene, {}, W::Nothing, 3.6, true},
        {"19-result-level-up", S::Keep, A::None, {}, W::Nothing, 6.0, true},
        {"20-result-stage-unlock", S::Keep, A::None, {}, W::Nothing, 4.4, true},
        {"21-result-chest-opening", S::Keep, A::None, {}, W::Nothing, 3.3, true},
        {"22-result-collection-item", S::Keep, A::None, {}, W::Nothing, 7.9, true},
    });
    static const std::vector<TourStop> withRounds = [] {
        using round_tour::Advance;
        std::vector<TourStop> stops = route;
        // The steps by their names before numbering; registered under the numbered names below.
        std::map<std::string, TourStep> steps;
        auto run = [&steps](const char* name, double settle, std::function<void(const Advance&)> step,
                            bool capture = true) {
            steps[name] = [step = std::move(step)](const Advance& advance) { step(advance); };
            return TourStop{name, S::Keep, A::Run, {}, W::Nothing, settle, capture};
        };
        auto tap = [](const char* name, engine::Vec2 at, double settle) {
            return TourStop{name, S::Keep, A::Tap, at, W::Nothing, settle, true};
        };
        // Until the lobby leads into rounds, the round stops start theirs directly.
        stops.push_back(
            run("round-tip-bingo", 1.0, [](const Advance&) { round_tour::startRound(4, 1, true); }));
        stops.push_back(tap("round-tip-paytable", {544.5f, 137.f}, 0.5));
        stops.push_back(tap("round-tip-next-ball", {544.5f, 137.f}, 0.5));
        stops.push_back(tap("round-tip-charging", {544.5f, 147.f}, 0.5));
        stops.push_back(tap("round-countdown", {544.5f, 147.f}, 4.3));
        stops.push_back(run("round-one-card-daubs", 1.2, [](const Advance& advance) {
            advance(3.5);
            round_tour::playBalls(14, advance);
        }));
        stops.push_back(
            run("round-bingo-stars", 0.45, [](const Advance&) { round_tour::bingoOnShownCard(0); }));
        stops.push_back(run("round-false-bingo", 0.5, [](const Advance& advance) {
            advance(2.0);
            round_tour::falseBingo();
        }));
        stops.push_back(run("round-buy-time-offer", 0.2, [](const Advance& advance) {
            advance(1.0);
            round_tour::runOutOfTime(advance);
        }));
        stops.push_back(tap("round-buy-time-ready-go", {408.5f, 168.5f}, 2.2));
        stops.push_back(run("round-six-cards", 1.2, [](const Advance& advance) {
            round_tour::startRound(9, 6, false);
            advance(8.5);
            round_tour::playBalls(16, advance);
        }));
        stops.push_back(run("round-six-cards-card-3", 1.2, [](const Advance& advance) {
            round_tour::switchToCard(2);
            round_tour::playBalls(3, advance);
        }));
        stops.push_back(run("round-blackout", 0.6, [](const Advance&) { round_tour::blackoutShownCard(); }));
        stops.push_back(run(
            "round-declined-offer", 1.5,
            [](const Advance& advance) {
                round_tour::runOutOfTime(advance);
                round_tour::answerOffer(false);
            },
            false));
        stops.push_back(run("round-over-banner", 0.35, [](const Advance& advance) {
            // A round whose bought time runs out too: it ends with the banner.
            round_tour::startRound(12, 2, false);
            advance(8.5);
            round_tour::playBalls(3, advance);
            round_tour::runOutOfTime(advance);
            round_tour::answerOffer(true);
            advance(4.5);
            round_tour::runOutOfTime(advance);
        }));
        // The round-over overlay moves on to the result scene with the round's own result.
        stops.push_back(TourStop{"round-result-from-round", S::Keep, A::None, {}, W::SceneChange, 5.0, true});
        // Pictures are numbered on from the route's last one.
        int number = 0;
        for (size_t i = 0; i < route.size(); ++i)
            if (route[i].capture)
                number = std::max(number, std::atoi(route[i].name.c_str()));
        for (size_t i = route.size(); i < stops.size(); ++i) {
            const std::string original = stops[i].name;
            if (stops[i].capture) {
                char prefix[16];
                std::snprintf(prefix, sizeof prefix, "%02d-", ++number);
                stops[i].name = prefix + stops[i].name;
            }
            auto step = steps.find(original);
            if (step != steps.end())
                tourSteps()[stops[i].name] = std::move(step->second);
        }
        return stops;
    }();
    return withRounds;
}

void performTourAction(const TourStop& stop, const TourActionHost& host) {
    engine::Director* director = engine::Director::getInstance();
    switch (stop.action) {
        case TourStop::Action::None:
            break;
        case TourStop::Action::Tap:
            director->handleDesignTouches(engine::TouchPhase::Began, {engine::TouchPoint{0, stop.point}});
            host.frame();
            director->handleDesignTouches(engine::TouchPhase::Ended, {engine::TouchPoint{0, stop.point}});
            break;
        case TourStop::Action::Back:
            director->handleBackKey();
            break;
        case TourStop::Action::BackgroundAndReturn:
            host.enterBackground();
            host.frame();
            host.enterForeground();
            break;
        case TourStop::Action::Show:
            if (stop.show && director->runningScene())
                stop.show(*director->runningScene());
            break;
        case TourStop::Action::ShowScene:
            if (auto scene = tourSceneFor(stop.name))
                director->replaceScene(scene.get());
            break;
        case TourStop::Action::Run:
            if (const TourStep* step = tourStepOf(stop))
                (*step)(host.advance);
            break;
    }
}

engine::RefPtr<engine::Scene> tourSceneFor(const std::string& stopName) {
    if (stopName == "18-result-count-up")
        return tourResultScene();
    return nullptr;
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
