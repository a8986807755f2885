/*
 * Extends a tour route with stops that show one dialog at a time over a plain backdrop. Each stop
 * carries a function that builds its box and hands it to replaceTourNode, which finds the previous
 * box by its tag and removes it, so no state is kept outside the scene. The order of the stops
 * matters: a backdrop comes before the boxes shown on it, and the daily bonus pair opens chests in
 * the box the stop before it left there.
 */
#include "TourDialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/ui/Sprite.h"
#include "lobby/BonusPoolLayer.h"
#include "lobby/DialyBonusLayer.h"
#include "lobby/LevelBackLayer.h"
#include "lobby/LobbyTips.h"
#include "store/SaleDialogLayer.h"
#include "widgets/LayerDialog.h"
#include "widgets/OptionsLayer.h"
#include "widgets/PayoutLayer.h"

namespace {

// The node the tour put on the running scene last; the next dialog stop takes it away first.
constexpr int kTourDialogTag = 7700;
constexpr int kTourZOrder = 3000;

// A null node only clears away the previous one.
void replaceTourNode(engine::Node& scene, engine::RefPtr<engine::Node> node) {
    scene.removeChildByTag(kTourDialogTag);
    if (node) {
        scene.addChild(node.get(), kTourZOrder, kTourDialogTag);
    }
}

template <class Box>
void showBox(engine::Node& scene) {
    engine::RefPtr<Box> box = Box::create();
    replaceTourNode(scene, box);
    box->show();
}

void showDailyBonus(engine::Node& scene) {
    // Entries 0 and 4 are the same prize; winDailyBonus relies on this to finish with a pair.
    auto box = DialyBonusLayer::createWithPrizes(
        {"COIN_150", "POWERUP_3", "CREDIT_2", "POWERUP_3", "COIN_150", "CREDIT_2"});
    replaceTourNode(scene, box);
    box->show();
}

// Two chests already open with different prizes, then the third shows a second "COIN_150".
void winDailyBonus(engine::Node& scene) {
    // The cast also gives null when nothing carries the tag or another box does, and then no chest
    // is tapped.
    auto* box = dynamic_cast<DialyBonusLayer*>(scene.getChildByTag(kTourDialogTag));
    if (!box) {
        return;
    }
    for (int chest : {0, 1, 4}) {
        box->onTapChest(box->chest(chest));
    }
}

void showCollectionsBook(engine::Node& scene) {
    replaceTourNode(scene, LevelBackLayer::create(0, nullptr));
}

void showTip(engine::Node& scene, LobbyTips::Tip tip) {
    replaceTourNode(scene, LobbyTips::createTip(tip, nullptr));
}

void showBonusPool(engine::Node& scene, bool confirm) {
    auto pool = BonusPoolLayer::create(1);
    // Shown as a pool with three diamonds; the player's own pool is left as it is.
    pool->updateDiamondIndicator(3);
    if (confirm) {
        pool->showConfirmDialog();
    }
    replaceTourNode(scene, pool);
}

// A plain scene behind the dialogs: the lobby's background, or a stage's for the round's pool.
void showBackdrop(const char* picture) {
    // Replaces the whole running scene, so a box left on the old one goes with it and the next
    // stop starts on an empty backdrop.
    auto scene = engine::Scene::create();
    auto background = engine::Sprite::create(picture);
    background->setPosition(480, 320);
    scene->addChild(background.get());
    engine::Director::getInstance()->replaceScene(scene.get());
}

// The fields not set here keep their defaults: the server is left alone, nothing is waited for and
// a picture is taken. Stops that are only a step on the way clear capture after being appended.
TourStop showStop(const char* name, std::function<void(engine::Node&)> show, double settle = 1.0) {
    TourStop stop;
    stop.name = name;  // numbered when appended
    stop.action = TourStop::Action::Show;
    stop.show = std::move(show);
    stop.settle = settle;
    return stop;
}

}  // namespace

std::vector<TourStop> withLobbyDialogStops(std::vector<TourStop> route) {
    using Tip = LobbyTips::Tip;
    // Marks where the new stops begin: those before it already have their numbers, those after it
    // get one below.
    const size_t firstDialogStop = route.size();
    route.push_back(showStop(
        "lobby-backdrop", [](engine::Node&) { showBackdrop("UI/main_bg.png"); }, 0.5));
    route.back().capture = false;
    route.push_back(showStop("options-box", showBox<OptionsLayer>));
    route.push_back(showStop("payout-box", showBox<PayoutLayer>));
    route.push_back(showStop("sale-offer", showBox<SaleDialogLayer>));
    route.push_back(showStop("daily-bonus", showDailyBonus));
    // Has to follow the daily-bonus stop directly, as it builds no box of its own.
    route.push_back(showStop("daily-bonus-pair", winDailyBonus, 1.0));
    route.push_back(showStop("collections-book", showCollectionsBook, 2.5));
    route.push_back(showStop("tip-welcome", [](engine::Node& s) { showTip(s, Tip::Welcome); }));
    route.push_back(showStop("tip-collection", [](engine::Node& s) { showTip(s, Tip::Collection); }));
    route.push_back(showStop("tip-bonus", [](engine::Node& s) { showTip(s, Tip::Bonus); }));
    route.push_back(showStop("tip-no-powerup", [](engine::Node& s) { showTip(s, Tip::NoPowerup); }));
    route.push_back(showStop("tip-cards", [](engine::Node& s) { showTip(s, Tip::Cards); }));
    route.push_back(showStop(
        "round-backdrop", [](engine::Node&) { showBackdrop("Theme/1/bg.jpg"); }, 0.5));
    route.back().capture = false;
    route.push_back(showStop("bonus-pool-in-round", [](engine::Node& s) { showBonusPool(s, false); }));
    route.push_back(showStop("bonus-pool-opened", [](engine::Node& s) { showBonusPool(s, true); }));
    // Pictures are numbered on from the route's last one.
    int number = 0;
    for (size_t i = 0; i < firstDialogStop; ++i) {
        if (route[i].capture) {
            // atoi reads the leading digits and stops at the dash, so "22-result-collection-item"
            // gives 22 and the first new picture becomes "23-options-box".
            number = std::max(number, std::atoi(route[i].name.c_str()));
        }
    }
    for (size_t i = firstDialogStop; i < route.size(); ++i) {
        // Stops without a picture keep their plain names and use up no number, so the pictures are
        // numbered without gaps.
        if (!route[i].capture) {
            continue;
        }
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "%02d-", ++number);
        route[i].name = prefix + route[i].name;
    }
    // Takes the last box away, so that it does not lie over what later stops show; the backdrop
    // scene stays.
    route.push_back(showStop(
        "tour-dialogs-done", [](engine::Node& s) { replaceTourNode(s, nullptr); }, 0.1));
    route.back().capture = false;
    return route;
}
