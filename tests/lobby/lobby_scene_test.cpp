/*
 * Drives the lobby through a simulated harness: the tests prepare the player's level, saved times
 * or remote switches, show a lobby, then tap or run frames and check labels, player data, the
 * running scene and the calls that reached the host. The preparation comes before the lobby is
 * shown, because the lobby takes its starting look from it. Part of that state is static or stored
 * (the last cover, the sale counter, the settings), so the loops over cases set it afresh each
 * time. The clock moves with the harness, while the loading of the book's pictures also needs real
 * time.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "app/GameApplication.h"
#include "engine/core/Random.h"
#include "engine/core/Transition.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/Settings.h"
#include "engine/ui/LabelBMFont.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Sprite.h"
#include "lobby/LevelBackLayer.h"
#include "lobby/SelectCardSceneLayer.h"
#include "lobby/SelectLevelSceneLayer.h"
#include "persist/SaveStore.h"
#include "store/SaleDialogLayer.h"
#include "support/LobbyFixture.h"
#include "support/TestScale.h"
#include "widgets/OptionsLayer.h"
#include "widgets/PayoutLayer.h"

namespace {

using Lobby = SelectLevelSceneLayer;

class LobbySceneTest : public LobbyFixture {};

// Carousel positions count from 0 and stage ids from 1, so level 14 centres index 4, which is
// stage 5, and stage 6 is the first locked one. A cover chosen earlier in the process wins over
// the level: with m_cover_selected at 2 the same level 14 starts on index 2.
TEST_F(LobbySceneTest, TheCarouselStartsOnTheLastUnlockedStageOrTheOneLastPlayed) {
    struct Case {
        const char* name;
        int level;
        int coverSelected;  // -1: nothing started in this process yet
        int centred;
        std::vector<int> locked;  // stage ids
    };
    // The twelve stages are all open at level 47, so that case has an empty locked list and stands
    // on the last index, 11.
    const Case cases[] = {
        {"new player", 1, -1, 0, {2, 3, 12}},
        {"level 14", 14, -1, 4, {6, 7, 12}},
        {"level 47", 47, -1, 11, {}},
        {"stage 3 played last", 14, 2, 2, {6}},
    };
    // m_cover_selected is static and outlives a lobby, so it is set before each showLobby; a value
    // left from another case would decide where the carousel starts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setDisplayedLevel(c.level);
        Lobby::m_cover_selected = c.coverSelected;
        Lobby* lobby = showLobby(2);
        ASSERT_NE(lobby, nullptr);
        EXPECT_EQ(lobby->carousel()->currentIndex(), c.centred);
        // A cover at x 480 is the one in the middle, so this checks the picture's place as well as
        // the index.
        EXPECT_FLOAT_EQ(lobby->covers()[static_cast<size_t>(c.centred)]->position().x, 480);
        // Only the centred stage's collections book can be opened.
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(lobby->collectionButtons()[static_cast<size_t>(i)]->isEnabled(), i == c.centred) << i;
        for (int stage : c.locked)
            EXPECT_FALSE(Lobby::isStageUnlocked(stage, center().getXpCount())) << stage;
        // Started fresh, the carousel stands on the last open stage: the next one is locked.
        if (c.coverSelected < 0 && c.centred < 11) {
            // For index 4 this asks about stage 5 (open) and then stage 6 (locked). Index 11 is
            // kept out by the condition above, as there is no thirteenth stage to ask about.
            EXPECT_TRUE(Lobby::isStageUnlocked(c.centred + 1, center().getXpCount()));
            EXPECT_FALSE(Lobby::isStageUnlocked(c.centred + 2, center().getXpCount()));
        }
    }
}

// At level 1 the second stage is locked. A tap on its cover may move the picture but must leave
// the chosen stage, the remembered cover and the running scene alone.
TEST_F(LobbySceneTest, ALockedStageShakesForAlmostASecondAndNothingElseHappens) {
    setDisplayedLevel(1);
    Lobby* lobby = showLobby(2);
    // The second cover has to be in the middle first, since the tap below goes to the centre of
    // the screen.
    turnTo(lobby, 1);
    ASSERT_EQ(lobby->carousel()->currentIndex(), 1);
    engine::Sprite* cover = lobby->covers()[1];
    ASSERT_FLOAT_EQ(cover->position().x, 480);

    harness().tap(480, 300);
    float lowest = 480, highest = 480;
    // 57 frames at 60 a second make the 0.95 s, which keeps the loop inside the shake. The two
    // bounds hold in each frame, with 0.1 to spare for rounding, while the extremes are gathered
    // for the checks after the loop.
    for (int frame = 0; frame < 57; ++frame) {  // 0.95 s
        harness().runFrame();
        lowest = std::min(lowest, cover->position().x);
        highest = std::max(highest, cover->position().x);
        EXPECT_GE(cover->position().x, 469.9f);
        EXPECT_LE(cover->position().x, 490.1f);
    }
    // The bounds alone would also pass for a cover that stood still. These two demand that it
    // really swung about 10 to each side of 480.
    EXPECT_NEAR(highest, 490, 0.5);
    EXPECT_NEAR(lowest, 470, 0.5);
    // 0.95 s and 0.2 s make 1.15 s, past the end of the shake, so the cover must be back in its
    // exact place.
    harness().runSeconds(0.2);
    EXPECT_FLOAT_EQ(cover->position().x, 480) << "the carousel puts the cover back once the shake ends";
    EXPECT_EQ(running<Lobby>(), lobby);
    EXPECT_EQ(center().m_current_stage, 0);
    EXPECT_EQ(Lobby::m_cover_selected, -1);
    EXPECT_EQ(m_host.count("umenOnEvent:BTN_SELECT_STAGE_2"), 0);
    EXPECT_GE(harness().playedEffects().size(), 1u);

    // Its collections book stays shut: the click, nothing else.
    lobby->onTapLevel(lobby->collectionButtons()[1]);
    // Opening a book switches the carousel's touch off, so touch still being on shows that no book
    // was opened.
    EXPECT_TRUE(lobby->carousel()->isTouchEnabled());
}

// One tap must set two values that count differently: the current stage is the id 5, also used in
// the event name, while m_cover_selected keeps the index 4.
TEST_F(LobbySceneTest, AnUnlockedStageLeadsToTheCardSelectionOfThatStage) {
    setDisplayedLevel(14);
    Lobby* lobby = showLobby(2);
    ASSERT_EQ(lobby->carousel()->currentIndex(), 4);
    harness().tap(480, 300);
    EXPECT_EQ(center().m_current_stage, 5);
    EXPECT_EQ(Lobby::m_cover_selected, 4);
    EXPECT_EQ(m_host.count("umenOnEvent:BTN_SELECT_STAGE_5"), 1);
    EXPECT_EQ(lobby->covers()[4]->color().r, 120);
    // The scene change is looked at twice: 0.2 s after the tap the fade is still the running
    // scene, and 0.7 s later the card selection has taken its place.
    harness().runSeconds(0.2);
    auto* transition = dynamic_cast<engine::TransitionFadeTiles*>(harness().director().runningScene());
    ASSERT_NE(transition, nullptr);
    EXPECT_EQ(transition->corner(), engine::TileCorner::BottomLeft);
    harness().runSeconds(0.7);
    EXPECT_NE(running<SelectCardSceneLayer>(), nullptr);

    // Back in the lobby the carousel starts on the stage just played.
    Lobby* again = showLobby(2);
    EXPECT_EQ(again->carousel()->currentIndex(), 4);
}

// The label follows a one-second tick and shows 10800 seconds less the time since the last
// collection. At zero or below the text is empty and the button takes over; collecting stores the
// current time and starts the count again.
TEST_F(LobbySceneTest, TheCollectBonusCountsThreeHoursFromTheLastCollection) {
    setDisplayedLevel(1);
    Lobby* lobby = showLobby(1);
    // Until the first one-second tick the label waits.
    EXPECT_EQ(lobby->bonusLabel()->string(), "Loading...");
    EXPECT_FALSE(lobby->collectButton()->isVisible());
    harness().runSeconds(1.0);
    // A new player (last collection 0) has it ready at once.
    EXPECT_EQ(lobby->bonusLabel()->string(), "");
    EXPECT_TRUE(lobby->collectButton()->isVisible());
    EXPECT_TRUE(lobby->collectButton()->isEnabled());

    // Level 1 pays 3 credits. The balance is read first, so the check does not depend on what a
    // new player starts with.
    const int64_t credits = center().getCreditCount();
    harness().tap(109.5f, 41.5f);
    EXPECT_EQ(center().getCreditCount(), credits + 3);
    EXPECT_EQ(center().getLastBonusCollectTime(), DataCenterEx::currentServerTime());
    EXPECT_EQ(lobby->bonusLabel()->string(), "03:00:00");
    EXPECT_FALSE(lobby->collectButton()->isVisible());
    ASSERT_FALSE(harness().playedEffects().empty());
    EXPECT_EQ(harness().playedEffects().back(), "music/cash.ogg");

    // One second before the three hours are up, then ready again.
    harness().stall(10800 - 2);
    // The 10798 seconds stalled and this one make 10799, which leaves 10800 - 10799 = 1 on the
    // label.
    harness().runSeconds(1.0);
    EXPECT_EQ(lobby->bonusLabel()->string(), "00:00:01");
    EXPECT_FALSE(lobby->collectButton()->isEnabled());
    harness().runSeconds(1.0);
    EXPECT_EQ(lobby->bonusLabel()->string(), "");
    EXPECT_TRUE(lobby->collectButton()->isEnabled());
}

// The pay grows in steps with the displayed level: 4 still pays 3 and 5 pays 4, while 60 and 65
// both pay 10.
TEST_F(LobbySceneTest, TheCollectBonusPaysByTheDisplayedLevel) {
    struct Case {
        int level;
        int credits;
    };
    for (const Case c : {Case{4, 3}, Case{5, 4}, Case{19, 5}, Case{60, 10}, Case{65, 10}}) {
        SCOPED_TRACE(c.level);
        setDisplayedLevel(c.level);
        // The case before has just collected. Without this reset its three-hour wait would still
        // be running and the bonus would not be ready.
        center().setLastBonusCollectTime(0);
        Lobby* lobby = showLobby(1);
        // The button becomes ready on the first one-second tick, so the callback may be called
        // only after it.
        harness().runSeconds(1.0);
        const int64_t before = center().getCreditCount();
        // Exactly one more flush is allowed. Two writes could be cut apart, leaving the credits
        // paid with the old collection time still stored.
        const uint64_t flushes = center().m_sync->flushCount();
        lobby->onBonusBtnCallback(lobby->collectButton());
        EXPECT_EQ(center().getCreditCount() - before, c.credits);
        EXPECT_EQ(center().m_sync->flushCount(), flushes + 1) << "the credits and the time are one write";
    }
}

TEST_F(LobbySceneTest, CountdownTextsKeepTwoDigitsAndNeverGoNegative) {
    struct Case {
        int seconds;
        const char* bonus;
        const char* pool;
    };
    // 10799 is 2 x 3600 + 59 x 60 + 59, hence 02:59:59, and 43199 gives 11:59:59 the same way. A
    // clock that has run past the end, here by 5 seconds, reads as zero.
    for (const Case c : {Case{10800, "03:00:00", "03:00:00"}, Case{10799, "02:59:59", "02:59:59"},
                         Case{61, "00:01:01", "00:01:01"}, Case{43199, "11:59:59", "11:59:59"},
                         Case{-5, "00:00:00", "00:00:00"}}) {
        EXPECT_EQ(Lobby::bonusCountdownText(c.seconds), c.bonus) << c.seconds;
        EXPECT_EQ(Lobby::poolCountdownText(c.seconds), c.pool) << c.seconds;
    }
}

// The pool was last used 43198 seconds ago, so 2 of its 43200 seconds are left. Two ticks later
// the badge hides and the pool starts over: nothing claimed, a bonus of 1000 and no last time.
TEST_F(LobbySceneTest, APoolBadgeCountsTwelveHoursAndThenResetsThePool) {
    setDisplayedLevel(10);
    const int32_t now = DataCenterEx::currentServerTime();
    center().setBonusPoolClaimedCount(3, 2);
    center().addBonusPoolBonus(3, 57);
    center().setBonusPoolLastTime(3, now - (43200 - 2));
    Lobby* lobby = showLobby(1);
    // Pools with no diamond show no badge.
    EXPECT_FALSE(lobby->timerBadge(1)->isVisible());
    EXPECT_FALSE(lobby->timerBadge(12)->isVisible());
    engine::Sprite* badge = lobby->timerBadge(3);
    ASSERT_TRUE(badge->isVisible());
    auto* label = dynamic_cast<engine::LabelBMFont*>(badge->getChildByTag(Lobby::kBadgeLabelTag));
    ASSERT_NE(label, nullptr);
    // Unlike the collect bonus, whose label waits for a tick, the badge has its text as soon as
    // the lobby is shown.
    EXPECT_EQ(label->string(), "00:00:02");
    harness().runSeconds(1.0);
    EXPECT_EQ(label->string(), "00:00:01");
    harness().runSeconds(1.0);
    EXPECT_FALSE(badge->isVisible());
    EXPECT_EQ(center().getBonusPoolClaimedCount(3), 0);
    EXPECT_EQ(center().getBonusPoolBonus(3), 1000);
    EXPECT_EQ(center().getBonusPoolLastTime(3), 0);
    // The logged count is the 2 claimed before the reset, though the pool itself already reads 0
    // here.
    EXPECT_TRUE(logged(">> bonus time end, and claimed count:2"));
}

// Of the values tried, 2 shows the slots advert and 3 the poker one; 0 and 7 show neither.
TEST_F(LobbySceneTest, AdvertButtonsFollowTheRemoteSwitch) {
    struct Case {
        int showAds;
        bool slots, poker;
    };
    for (const Case c :
         {Case{0, false, false}, Case{2, true, false}, Case{3, false, true}, Case{7, false, false}}) {
        SCOPED_TRACE(c.showAds);
        DataCenterEx::show_ads = c.showAds;
        Lobby* lobby = showLobby(1);
        harness().runSeconds(3.5);
        EXPECT_EQ(lobby->slotsAdvert()->isVisible(), c.slots);
        EXPECT_EQ(lobby->pokerAdvert()->isVisible(), c.poker);
        // The host's calls pile up over the cases, so a tap is judged by whether their number
        // grew. With no advert visible, the same spot must not reach the host.
        const size_t before = m_host.calls.size();
        harness().tap(890, 497);
        const bool tappedAdvert = m_host.calls.size() > before;
        EXPECT_EQ(tappedAdvert, c.slots || c.poker);
    }
}

// The rating request comes from showing the lobby, without a tap. The free-credits button depends
// on the level: visible at 5, gone at 4.
TEST_F(LobbySceneTest, TheLobbyAsksTheHostForARatingAndTheButtonsReachTheHost) {
    DataCenterEx::need_rate = 1;
    setDisplayedLevel(5);
    Lobby* lobby = showLobby(2);
    EXPECT_EQ(m_host.count("showRateDlg:1"), 1);
    EXPECT_TRUE(lobby->freeCreditsButton()->isVisible());
    harness().tap(901, 43.5f);
    EXPECT_EQ(m_host.count("feedback"), 1);
    harness().tap(119, 547.5f);
    EXPECT_EQ(m_host.count("showTapjoy"), 1);
    // Below the offer wall's level the free-credits button is not there.
    setDisplayedLevel(4);
    Lobby* low = showLobby(2);
    EXPECT_FALSE(low->freeCreditsButton()->isVisible());
}

TEST_F(LobbySceneTest, TheBackKeyEndsTheGame) {
    showLobby(1);
    harness().pressBack();
    harness().runFrame();
    EXPECT_TRUE(harness().director().isEnded());
}

}  // namespace

namespace {

// Helpers for the boxes that open over the lobby. openOptions returns null when no options layer
// came up, so its callers assert on the result before using it.
class LobbyDialogsTest : public LobbyFixture {
protected:
    OptionsLayer* openOptions() {
        harness().tap(925.5f, 604);
        harness().runSeconds(0.5);
        return harness().findFirst<OptionsLayer>();
    }
    // The centre is worked out in the item's own coordinates and then turned into screen ones,
    // which keeps the tap right wherever the item's parents stand. The item needs a size for this.
    void tapCentreOf(engine::Node* item) {
        const engine::Size size = item->contentSize();
        const engine::Vec2 at = item->convertToWorldSpace({size.width / 2, size.height / 2});
        harness().tap(at.x, at.y);
    }
};

// Index 0 of a toggle means on and 1 means off. The switches must survive in the store and also be
// applied to the audio engine again.
TEST_F(LobbyDialogsTest, SoundAndMusicSwitchedOffInTheOptionsStayOffAfterARestart) {
    showLobby(2);
    OptionsLayer* options = openOptions();
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->soundToggle()->selectedIndex(), 0u);
    tapCentreOf(options->soundToggle());
    tapCentreOf(options->musicToggle());
    EXPECT_EQ(engine::AudioEngine::shared().getEffectsVolume(), 0.0f);
    EXPECT_EQ(engine::AudioEngine::shared().getBackgroundMusicVolume(), 0.0f);

    // A restart: the store is read back from its files and the volumes come back to full until
    // the stored switches are applied again.
    engine::Settings::shared().close();
    ASSERT_TRUE(engine::Settings::shared().open(m_folder));
    engine::AudioEngine::shared().setEffectsVolume(1.0f);
    engine::AudioEngine::shared().setBackgroundMusicVolume(1.0f);
    // The default given is the opposite of what is expected, so a key that was never written fails
    // the check. The check for on further down passes false for the same reason.
    EXPECT_FALSE(engine::Settings::shared().getBool("sound_on", true));
    EXPECT_FALSE(engine::Settings::shared().getBool("music_on", true));
    showLobby(2);
    OptionsLayer* again = openOptions();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->soundToggle()->selectedIndex(), 1u) << "the sound toggle shows off";
    EXPECT_EQ(again->musicToggle()->selectedIndex(), 1u) << "the music toggle shows off";
    EXPECT_EQ(engine::AudioEngine::shared().getEffectsVolume(), 0.0f);
    EXPECT_EQ(engine::AudioEngine::shared().getBackgroundMusicVolume(), 0.0f);
    // Back on: one tap each.
    tapCentreOf(again->soundToggle());
    EXPECT_TRUE(engine::Settings::shared().getBool("sound_on", false));
    EXPECT_EQ(engine::AudioEngine::shared().getEffectsVolume(), 1.0f);
}

// The book belongs to the centred cover: index 0 opens stage 1. From the tap until the book has
// flipped back the carousel takes no touches, so the stage under the book cannot change.
TEST_F(LobbyDialogsTest, TheBookButtonFlipsTheCentredStageOverAndItsCloseFlipsItBack) {
    Lobby* lobby = showLobby(2);
    engine::Sprite* cover = lobby->covers()[0];
    tapCentreOf(lobby->collectionButtons()[0]);
    EXPECT_FALSE(lobby->carousel()->isTouchEnabled());
    harness().runSeconds(0.6);
    LevelBackLayer* book = lobby->collectionsBook();
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->stageId(), 1);
    EXPECT_FALSE(cover->isVisible());
    // Its item pictures load in the background (real time) before its carousel is built.
    const auto deadline = std::chrono::steady_clock::now() + test_support::guard(std::chrono::seconds(20));
    // The deadline ends the wait if the pictures do not load, and the assertion after the loop
    // then fails instead of the test hanging.
    while (!book->isBuilt() && std::chrono::steady_clock::now() < deadline) {
        harness().runFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(book->isBuilt());
    harness().runSeconds(1.0);
    // Its close button (the book's own tests tap it; here its pictures are not loaded, so its layout
    // has no size to tap by).
    book->onTapBack(book->closeButton());
    harness().runSeconds(1.5);
    // The notification must come exactly once, and by then the cover is visible, the carousel
    // turns again and the book has left the scene.
    EXPECT_EQ(harness().notificationCount("FLIP_OVER"), 1u);
    EXPECT_TRUE(cover->isVisible());
    EXPECT_TRUE(lobby->carousel()->isTouchEnabled());
    EXPECT_EQ(harness().findFirst<LevelBackLayer>(), nullptr);
}

TEST_F(LobbyDialogsTest, ThePayoutButtonOpensThePayoutBox) {
    showLobby(2);
    harness().tap(769.5f, 41.5f);
    harness().runSeconds(0.5);
    EXPECT_NE(harness().findFirst<PayoutLayer>(), nullptr);
}

}  // namespace

namespace {

class LobbySaleTest : public LobbyFixture {};

// The draws are chosen against the rule they must not follow: the first lobby offers the sale even
// on an odd draw, and the welcome tip holds it back even on an even one. Only the later lobbies go
// by parity.
TEST_F(LobbySaleTest, TheFirstLobbyOffersTheSaleUnlessTheWelcomeTipIsUpLaterOnesHalfTheTime) {
    struct Case {
        const char* name;
        int counter;      // SHOW_AD_COUNTER before the lobby
        bool welcomeTip;  // "level_tips" still true
        long draw;        // every random draw
        bool offered;
    };
    const Case cases[] = {
        {"first lobby", 0, false, 1, true},
        {"first lobby under the welcome tip", 0, true, 0, false},
        {"later, even draw", 1, false, 2, true},
        {"later, odd draw", 1, false, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lobby::SHOW_AD_COUNTER = c.counter;
        engine::Settings::shared().setBool("level_tips", c.welcomeTip);
        // Values that walk every residue of the deals' moduli and keep the draw's parity.
        engine::Rand48::shared().setOverride([next = c.draw]() mutable {
            const long value = next;
            // Steps of 2 keep an odd draw odd, and still reach each remainder of an odd modulus:
            // from 1, modulo 5, they give 1, 3, 0, 2, 4.
            next += 2;
            return value;
        });
        showLobby(2);
        EXPECT_EQ(harness().findFirst<SaleDialogLayer>() != nullptr, c.offered);
        // The counter moves from 0 to 1 only when the first offer is made. Under the welcome tip
        // it stays 0, so the next lobby still counts as the first.
        EXPECT_EQ(Lobby::SHOW_AD_COUNTER, c.counter == 0 && !c.welcomeTip ? 1 : c.counter);
    }
}

}  // namespace
