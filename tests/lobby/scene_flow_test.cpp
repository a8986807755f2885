// The whole loop on the game's own screens: lobby -> card selection -> round -> result -> card
// selection, and every way home, each through its transition.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "BuildPaths.h"
#include "engine/core/Transition.h"
#include "engine/services/FileUtils.h"
#include "engine/services/Settings.h"
#include "engine/ui/MenuItem.h"
#include "lobby/SelectCardSceneLayer.h"
#include "lobby/SelectLevelSceneLayer.h"
#include "results/GameResultScene.h"
#include "round/GameMainLayer.h"
#include "round_ui/ButtonsLayer.h"
#include "round_ui/BuyTimeDialogLayer.h"
#include "round_ui/RoundScreenSet.h"
#include "support/LobbyFixture.h"

namespace {

// One scene change as the player saw it: how it faded and where it led.
struct Change {
    std::string kind;  // "tiles-bottom-left", "tiles-top-right", "fade-white"
    std::string to;    // "lobby", "cards", "round", "result"
    bool operator==(const Change&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Change& c) {
    return out << c.kind << " -> " << c.to;
}

class SceneFlowTest : public LobbyFixture {
protected:
    void SetUp() override {
        LobbyFixture::SetUp();
        // The generated pack when the build has one: the screens' real sizes, as a player taps them.
        const std::filesystem::path pack = std::filesystem::path(BINGO_BINARY_DIR) / "assets";
        std::error_code error;
        engine::FileUtils::shared().setResourceRoot(
            std::filesystem::exists(pack / "manifest", error) ? pack.string() : std::string());
        RoundScreens::install(&m_screens);
        for (const char* tip : {"cards_tips", "game_tips"})
            engine::Settings::shared().setBool(tip, false);
    }
    void TearDown() override {
        RoundScreens::install(nullptr);
        engine::FileUtils::shared().setResourceRoot(std::string());
        LobbyFixture::TearDown();
    }

    std::string whereIs(engine::Scene* scene) {
        if (harness().findFirst<SelectLevelSceneLayer>(scene))
            return "lobby";
        if (harness().findFirst<SelectCardSceneLayer>(scene))
            return "cards";
        if (harness().findFirst<GameMainLayer>(scene))
            return "round";
        if (harness().findFirst<GameResultScene>(scene))
            return "result";
        return "?";
    }

    // Frames until `arrived` holds (at most `seconds`), noting every transition that starts.
    bool runUntil(const std::function<bool()>& arrived, double seconds) {
        for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
            harness().runFrame();
            engine::Scene* scene = harness().director().runningScene();
            if (auto* tiles = dynamic_cast<engine::TransitionFadeTiles*>(scene);
                tiles && tiles != m_lastSeen) {
                m_lastSeen = tiles;
                m_changes.push_back({tiles->corner() == engine::TileCorner::BottomLeft ? "tiles-bottom-left"
                                                                                       : "tiles-top-right",
                                     whereIs(tiles->inScene())});
                EXPECT_FLOAT_EQ(tiles->duration(), 0.6f);
            } else if (auto* fade = dynamic_cast<engine::TransitionFade*>(scene);
                       fade && fade != m_lastSeen) {
                m_lastSeen = fade;
                const engine::Color3B c = fade->fadeColor();
                m_changes.push_back({c.r == 255 && c.g == 255 && c.b == 255 ? "fade-white" : "fade",
                                     whereIs(fade->inScene())});
            } else if (dynamic_cast<engine::TransitionScene*>(scene) == nullptr) {
                // Between changes: the next transition may well be allocated where the last one was
                // (32-bit ARM's allocator does so), and is a new change all the same.
                m_lastSeen = nullptr;
            }
            if (arrived())
                return true;
        }
        return false;
    }
    bool arriveAt(const std::string& where, double seconds = 3) {
        return runUntil(
            [&] {
                engine::Scene* scene = harness().director().runningScene();
                return scene && !dynamic_cast<engine::TransitionScene*>(scene) && whereIs(scene) == where;
            },
            seconds);
    }
    void tapCentreOf(engine::Node* item) {
        const engine::Size size = item->contentSize();
        const engine::Vec2 at = item->convertToWorldSpace({size.width / 2, size.height / 2});
        harness().tap(at.x, at.y);
    }
    void tapFirstCard() {
        SelectCardSceneLayer* cards = running<SelectCardSceneLayer>();
        ASSERT_NE(cards, nullptr);
        tapCentreOf(cards->cardItems()[0]);
    }

    RoundScreenSet m_screens;
    std::vector<Change> m_changes;
    engine::Scene* m_lastSeen = nullptr;
};

TEST_F(SceneFlowTest, EveryWayBetweenTheLobbyTheCardsTheRoundAndTheResult) {
    center().m_profile.m_credit = 100;
    showLobby(2);
    // Lobby -> cards -> home.
    harness().tap(480, 300);
    ASSERT_TRUE(arriveAt("cards"));
    tapCentreOf(running<SelectCardSceneLayer>()->homeItem());
    ASSERT_TRUE(arriveAt("lobby"));
    // Lobby -> cards -> round -> the round's home.
    harness().tap(480, 300);
    ASSERT_TRUE(arriveAt("cards"));
    tapFirstCard();
    ASSERT_TRUE(arriveAt("round"));
    // Past the 3-2-1-go countdown, which holds every touch (it ends 7.3 s in, and leaves a second later).
    harness().runSeconds(8.5);
    auto* bar = dynamic_cast<ButtonsLayer*>(running<GameMainLayer>()->controlBar());
    ASSERT_NE(bar, nullptr);
    harness().tap(ButtonsLayer::kHomeX, ButtonsLayer::kHomeY);
    ASSERT_TRUE(arriveAt("lobby"));
    // Lobby -> cards -> round, played out: the time runs out, the offer of more time is declined,
    // the round is over and the result scene leads back to the cards.
    // From the cards: one card, the round to its end, the time offer declined, the result scene.
    auto playToResult = [&] {
        tapFirstCard();
        ASSERT_TRUE(arriveAt("round"));
        ASSERT_TRUE(runUntil([&] { return harness().findFirst<BuyTimeDialogLayer>() != nullptr; }, 120));
        harness().runSeconds(1.0);
        harness().findFirst<BuyTimeDialogLayer>()->onTapNo();
        ASSERT_TRUE(arriveAt("result", 20));
    };
    harness().tap(480, 300);
    ASSERT_TRUE(arriveAt("cards"));
    playToResult();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(arriveAt("cards", 60));
    // ... and the result's home leads to the lobby.
    playToResult();
    ASSERT_FALSE(HasFatalFailure());
    harness().runSeconds(1.0);
    running<GameResultScene>()->onTapHomeBtn();
    ASSERT_TRUE(arriveAt("lobby", 10));

    const std::vector<Change> expected = {
        {"tiles-bottom-left", "cards"}, {"tiles-top-right", "lobby"},    // card selection's home
        {"tiles-bottom-left", "cards"}, {"tiles-bottom-left", "round"},  // a paid card count
        {"tiles-top-right", "lobby"},                                    // the round's home
        {"tiles-bottom-left", "cards"}, {"tiles-bottom-left", "round"},
        {"fade-white", "result"},       {"tiles-top-right", "cards"},  // the result's continue
        {"tiles-bottom-left", "round"}, {"fade-white", "result"},
        {"tiles-top-right", "lobby"},  // the result's home
    };
    EXPECT_EQ(m_changes, expected);
}

}  // namespace
