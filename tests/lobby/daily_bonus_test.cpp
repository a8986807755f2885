// The daily bonus: when the lobby offers it, and the pairs game.
#include "lobby/DialyBonusLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/GameApplication.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Sprite.h"
#include "support/LobbyDialogFixture.h"

namespace {

// Keeps every key it is told of, so the size of the list is the number of wins reported and an
// empty list means none.
class RecordingDailyDelegate final : public DialyBonusDelegate {
public:
    void onMatchDailyBonus(std::string key) override { keys.push_back(std::move(key)); }
    std::vector<std::string> keys;
};

class DailyBonusTest : public LobbyDialogFixture {
protected:
    DialyBonusLayer* check() { return DialyBonusLayer::checkDailyBonus(scene(), &m_delegate, center()); }

    // Skips the time check and deals known prizes, so a test can choose which chests make a pair.
    // The box gets the same z-order and tag as an offered one, and m_box keeps it alive after it
    // closes and leaves the scene.
    DialyBonusLayer& openWith(std::vector<std::string> prizes) {
        m_box = DialyBonusLayer::createWithPrizes(std::move(prizes));
        m_box->setDelegate(&m_delegate);
        scene().addChild(m_box.get(), DialyBonusLayer::kZOrder, DialyBonusLayer::kTag);
        m_box->show();
        harness().runSeconds(0.3);
        return *m_box;
    }
    void tapChest(int i) { tapNode(m_box->chest(i)); }
    // Counts one sound among those played after the mark, which is the length of the log taken
    // before the action. Sounds from opening the box or from earlier taps are left out that way.
    size_t effectsSince(size_t mark, const std::string& name) const {
        // A local list, so that both iterators below belong to the same vector.
        const auto played = m_harness.playedEffects();
        return static_cast<size_t>(
            std::count(played.begin() + static_cast<long>(mark), played.end(), "music/" + name + ".ogg"));
    }

    RecordingDailyDelegate m_delegate;
    engine::RefPtr<DialyBonusLayer> m_box;
};

TEST_F(DailyBonusTest, TheFirstVisitOnlyStartsTheTwentyFourHours) {
    ASSERT_EQ(center().getLastDailyBonusTime(), 0);
    EXPECT_EQ(check(), nullptr);
    EXPECT_EQ(center().getLastDailyBonusTime(), networkNow());
    EXPECT_EQ(scene().getChildByTag(DialyBonusLayer::kTag), nullptr);
    // The first check has just stored the current time, so no time has passed and the second one
    // offers nothing either.
    EXPECT_EQ(check(), nullptr);
}

TEST_F(DailyBonusTest, TheBoxIsOfferedOnceTwentyFourHoursOfNetworkTimeHavePassed) {
    struct Case {
        int32_t secondsAgo;
        bool stale;
        bool offered;
    };
    // 86400 seconds are 24 hours, so the first two cases sit on either side of the limit. The
    // fourth has waited long enough but the network time is stale, and the last has a stored time
    // 5000 seconds in the future.
    for (const Case c : {Case{86399, false, false}, Case{86400, false, true}, Case{200000, false, true},
                         Case{200000, true, false}, Case{-5000, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.secondsAgo << (c.stale ? " stale" : ""));
        center().setLastDailyBonusTime(networkNow() - c.secondsAgo);
        GameApplication::needRefreshTime = c.stale;
        DialyBonusLayer* box = check();
        EXPECT_EQ(box != nullptr, c.offered);
        if (box) {
            EXPECT_EQ(box->parent(), &scene());
            EXPECT_EQ(box->tag(), DialyBonusLayer::kTag);
            EXPECT_EQ(box->zOrder(), DialyBonusLayer::kZOrder);
            EXPECT_TRUE(box->isVisible());
            EXPECT_EQ(m_harness.playedEffects().back(), "music/show_daliy_dialog.ogg");
            // Only one at a time.
            EXPECT_EQ(check(), nullptr);
            // The box must be gone before the next case, since a check made while one is open
            // returns null.
            box->removeFromParent();
            m_harness.runFrame();
        }
    }
}

TEST_F(DailyBonusTest, ABoxLeftWithoutAPairBooksNothingAndComesBack) {
    // 90000 seconds is past the 86400 needed, and nothing sets the time again in this test. The
    // second offer therefore shows that opening and leaving the box did not use up the bonus.
    center().setLastDailyBonusTime(networkNow() - 90000);
    DialyBonusLayer* box = check();
    ASSERT_NE(box, nullptr);
    m_harness.runSeconds(0.3);
    tapNode(box->chest(0));
    box->removeFromParent();
    m_harness.runFrame();
    EXPECT_TRUE(m_delegate.keys.empty());
    EXPECT_NE(check(), nullptr);
}

// The pairs lie at chests 0 and 2, 1 and 4, 3 and 5. Chests 0 and 1 differ, so the third tap is
// the first that can win.
TEST_F(DailyBonusTest, ASecondSightOfAPrizeWinsItRevealsEveryChestAndClosesTheBox) {
    DialyBonusLayer& box =
        openWith({"COIN_150", "CREDIT_2", "COIN_150", "POWERUP_3", "CREDIT_2", "POWERUP_3"});
    size_t mark = m_harness.playedEffects().size();
    tapChest(0);
    EXPECT_TRUE(box.isOpened(0));
    EXPECT_FALSE(box.isMatched());
    EXPECT_EQ(effectsSince(mark, "open_daliy_chest"), 1u);
    tapChest(1);
    EXPECT_TRUE(m_delegate.keys.empty());

    mark = m_harness.playedEffects().size();
    tapChest(2);
    EXPECT_TRUE(box.isMatched());
    EXPECT_EQ(m_delegate.keys, (std::vector<std::string>{"COIN_150"}));
    // No opening sound for the winning chest's prize seen before; one each for the three still closed.
    EXPECT_EQ(effectsSince(mark, "open_daliy_chest"), 3u);
    EXPECT_EQ(effectsSince(mark, "daliy_bonus"), 1u);
    for (int i = 0; i < DialyBonusLayer::kChests; ++i) {
        EXPECT_TRUE(box.isOpened(i)) << i;
        ASSERT_NE(box.prizePicture(i), nullptr) << i;
        EXPECT_FALSE(box.chest(i)->isEnabled()) << i;
    }
    m_harness.runSeconds(0.3);
    const engine::Color3B grey{120, 120, 120};
    // Chest 1 was opened by the player before the win, but it is greyed like the three that the
    // win revealed.
    for (int i : {1, 3, 4, 5}) {
        EXPECT_EQ(box.prizePicture(i)->color(), grey) << i;
    }
    for (int i : {0, 2}) {
        EXPECT_NE(box.prizePicture(i)->color(), grey) << i;
        EXPECT_GT(box.prizePicture(i)->numberOfRunningActions(), 0u) << i;
    }
    size_t halos = 0;
    for (const auto& child : box.children()) {
        // The halos have no accessor, so they are recognised by their z-order of 50; there is one
        // for each winning chest.
        halos += child->zOrder() == 50 ? 1 : 0;
    }
    EXPECT_EQ(halos, 2u);

    // Nothing more can be won, and the box closes by itself.
    tapChest(4);
    EXPECT_EQ(m_delegate.keys.size(), 1u);
    // The box must stay in place for a while to show the prizes, so the run covers that wait and
    // then the closing itself.
    m_harness.runSeconds(3.5);
    m_harness.runSeconds(0.3);
    EXPECT_EQ(box.parent(), nullptr);
    EXPECT_EQ(m_delegate.keys.size(), 1u);
}

// Six chests hold three different keys, so a fourth opened chest must repeat one. Chests 0 to 2
// are all different here and chest i + 3 repeats chest i: opening chest 4 fourth matches chest 1
// and wins POWERUPELITE_2.
TEST_F(DailyBonusTest, TheFourthChestAlwaysCompletesAPairAndTheFirstNeverWins) {
    const std::vector<std::string> prizes{"COIN_75", "POWERUPELITE_2", "CREDIT_1",
                                          "COIN_75", "POWERUPELITE_2", "CREDIT_1"};
    for (int fourth : {3, 4, 5}) {
        SCOPED_TRACE(fourth);
        // The delegate is shared by all three rounds, so the key from the previous one has to go
        // first.
        m_delegate.keys.clear();
        DialyBonusLayer& box = openWith(prizes);
        tapChest(0);
        tapChest(1);
        tapChest(2);
        EXPECT_FALSE(box.isMatched());
        tapChest(fourth);
        EXPECT_TRUE(box.isMatched());
        EXPECT_EQ(m_delegate.keys, (std::vector<std::string>{prizes[static_cast<size_t>(fourth)]}));
        box.removeFromParent();
        m_harness.runFrame();
    }
}

TEST_F(DailyBonusTest, OnlyTheChestsHearTouches) {
    DialyBonusLayer& box = openWith({"COIN_75", "COIN_100", "COIN_125", "COIN_75", "COIN_100", "COIN_125"});
    for (engine::Vec2 p : {engine::Vec2{20, 20}, engine::Vec2{477.5f, 480}, engine::Vec2{940, 620}}) {
        m_harness.tap(p.x, p.y);
    }
    // The taps that miss the chests must not reach the node under the box either.
    EXPECT_EQ(m_below->began, 0);
    for (int i = 0; i < DialyBonusLayer::kChests; ++i) {
        EXPECT_FALSE(box.isOpened(i));
    }
    // Without a pair the box has no time limit: a minute later it is still in the scene.
    m_harness.runSeconds(60);
    EXPECT_EQ(box.parent(), &scene());
}

TEST_F(DailyBonusTest, PrizesAreSixKeys) {
    // Two keys cannot fill six chests, so no box is made.
    EXPECT_EQ(DialyBonusLayer::createWithPrizes({"COIN_75", "COIN_75"}), nullptr);
    engine::RefPtr<DialyBonusLayer> drawn = DialyBonusLayer::create(center());
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->prizes().size(), 6u);
    // A new box starts hidden; openWith() has to call show() before its chests can be tapped.
    EXPECT_FALSE(drawn->isVisible());
}

}  // namespace
