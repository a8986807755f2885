#include "ScreenshotTour.h"

#include <algorithm>
#include <cstdlib>

#include "TourDialogs.h"
#include "app/ConnectErrorDlgLayer.h"
#include "data/DataCenterEx.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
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

}  // namespace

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
        {"12-store-coins", S::Keep, A::Tap, {480.f, 505.f}, W::Nothing, 1.0, true},
        {"13-store-powerups", S::Keep, A::Tap, {778.f, 505.f}, W::Nothing, 1.0, true},
        {"store-close", S::Keep, A::Tap, {918.f, 604.f}, W::Nothing, 1.0, false},
        {"14-card-count-selection", S::Keep, A::Tap, {480.f, 300.f}, W::SceneChange, 2.0, true},
        // The cards tip's skip.
        {"15-card-count-after-tip", S::Keep, A::Tap, {456.5f, 124.f}, W::Nothing, 1.0, true},
        {"16-round-start", S::Keep, A::Tap, {154.f, 385.f}, W::SceneChange, 2.0, true, nullptr, true},
        {"17-round-countdown", S::Keep, A::None, {}, W::Nothing, 3.5, true, nullptr, true},
        {"18-round-playing", S::Keep, A::None, {}, W::Nothing, 4.0, true, nullptr, true},
        {"19-round-daub", S::Keep, A::Tap, {337.f, 405.5f}, W::Nothing, 1.0, true, nullptr, true},
        {"20-round-false-bingo", S::Keep, A::Tap, {473.f, 59.f}, W::Nothing, 1.0, true, nullptr, true},
        {"21-stage-selection-from-round",
         S::Keep,
         A::Tap,
         {44.f, 576.f},
         W::Nothing,
         2.5,
         true,
         nullptr,
         true},
        // The result scene, shown directly; its times run from the scene's start: credits count up
        // from 3 s, the level-up panel is in at 8.6 s, the unlocked stage at 13.6 s, the chests open
        // every 3 s from 15.6 s and the item is found at 24.6 s.
        {"22-result-count-up", S::Keep, A::ShowScene, {}, W::Nothing, 3.6, true},
        {"23-result-level-up", S::Keep, A::None, {}, W::Nothing, 6.0, true},
        {"24-result-stage-unlock", S::Keep, A::None, {}, W::Nothing, 4.4, true},
        {"25-result-chest-opening", S::Keep, A::None, {}, W::Nothing, 3.3, true},
        {"26-result-collection-item", S::Keep, A::None, {}, W::Nothing, 7.9, true},
    });
    return route;
}

engine::RefPtr<engine::Scene> tourSceneFor(const std::string& stopName) {
    if (stopName == "22-result-count-up")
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
