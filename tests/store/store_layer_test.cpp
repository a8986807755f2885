/*
 * Drives the store panel through taps at fixed design positions in a headless scene and checks
 * what it shows, books and reports. The fixture puts the panel above a button and a touch counter,
 * so each test can also tell whether a touch went through. Powerup packs are paid in coins and
 * booked on the spot, while real-money buttons only send a request to the recording host. Opening
 * and closing are animated, so the tests run half a second of frames before they tap or look at
 * the settled panel.
 */
#include "store/StoreLayer.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "app/PlatformAPI.h"
#include "data/DataCenterEx.h"
#include "engine/backend/headless/HeadlessHarness.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "persist/DataSync.h"
#include "store/support/StoreFixture.h"

namespace {

class StoreLayerTest : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        m_store = StoreLayer::create();
        m_scene->addChild(m_store.get(), 10);
        m_harness.runFrame();
    }

    // Half a second covers the opening animation, which has settled after 0.3 s.
    void openOn(int tab) {
        m_store->open(tab);
        m_harness.runSeconds(0.5);
    }

    // Reads the numbers back from the label texts, so the tests compare what the player sees and
    // not the stored counts.
    std::vector<int64_t> shownCounts() const {
        std::vector<int64_t> counts;
        for (engine::Label* label : m_store->countLabels()) {
            counts.push_back(std::stoll(label->string()));
        }
        return counts;
    }

    // Both flags are needed: a hidden item that could still be pressed, or a visible one that
    // could not, does not count as shown.
    static bool shown(const engine::MenuItem* item) { return item->isVisible() && item->isEnabled(); }

    engine::RefPtr<StoreLayer> m_store;
};

TEST_F(StoreLayerTest, IsBuiltHiddenAndInert) {
    EXPECT_FALSE(m_store->isVisible());
    EXPECT_FALSE(m_store->menu()->isEnabled());
    for (int tab = 1; tab <= 3; ++tab) {
        EXPECT_FALSE(shown(m_store->tabItem(tab)));
    }
    m_harness.tap(918, 604);
    m_harness.tap(182, 505);
    // Both taps reach the counter at the bottom of the scene, although the first is where the
    // close button sits in an open store.
    EXPECT_EQ(m_below->began, 2);
    EXPECT_TRUE(m_host.requests.empty());
}

TEST_F(StoreLayerTest, ThreePowerupsForExactly500CoinsAnd499SwitchesToTheCoinsTab) {
    // One coin short of the smallest pack's price: the tap must change no count and move the
    // player to the coins tab.
    center().m_profile.m_coin = 499;
    openOn(StoreLayer::kTabPowerups);
    const std::vector<int64_t> before = shownCounts();
    m_harness.tap(187, 338);
    EXPECT_EQ(center().getCoinsCount(), 499);
    EXPECT_EQ(shownCounts(), before);
    EXPECT_TRUE(shown(m_store->coinItems()[0]));
    EXPECT_FALSE(shown(m_store->powerupItems()[0]));
    EXPECT_FALSE(m_store->countLabels()[0]->isVisible());
    // The purchase's own sound comes before the click, so the button's action runs before its
    // click sound is played.
    EXPECT_EQ(m_harness.playedEffects(),
              (std::vector<std::string>{"music/no-money-voice.ogg", "music/click_sound.ogg"}));
    EXPECT_TRUE(m_observer.successes.empty());

    center().m_profile.m_coin = 500;
    m_harness.tap(778, 505);  // back to the powerups tab
    // Read after the tab has been switched, so that only the purchase can account for the one
    // extra flush.
    const uint64_t flushes = center().m_sync->flushCount();
    m_harness.tap(187, 338);
    EXPECT_EQ(center().m_sync->flushCount(), flushes + 1) << "the price and the pack are one durable write";
    EXPECT_EQ(center().getCoinsCount(), 0);
    const std::vector<int64_t> after = shownCounts();
    int64_t added = 0;
    // Which powerups the pack contains is left open: no count may fall, and the increases must add
    // up to 3.
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_GE(after[i], before[i]);
        added += after[i] - before[i];
    }
    EXPECT_EQ(added, 3);
    EXPECT_EQ(m_observer.successes, std::vector<int>{-1});
    const std::vector<std::string> effects = m_harness.playedEffects();
    ASSERT_GE(effects.size(), 2u);
    // Only the last two sounds are compared, since earlier taps in this test played some as well.
    EXPECT_EQ(std::vector<std::string>(effects.end() - 2, effects.end()),
              (std::vector<std::string>{"music/cash.ogg", "music/click_sound.ogg"}));
    EXPECT_EQ(m_host.events.back(), "BTN_NORMAL_POWERUP_BUY_X3");
}

TEST_F(StoreLayerTest, EveryPackPaysItsPriceAndTheLabelsFollowTheCounts) {
    struct Pack {
        engine::Vec2 at;
        int count;
        int64_t price;
        const char* event;
    };
    const Pack packs[] = {{{187, 338}, 3, 500, "BTN_NORMAL_POWERUP_BUY_X3"},
                          {{451, 338}, 6, 800, "BTN_NORMAL_POWERUP_BUY_X6"},
                          {{187, 220}, 9, 1100, "BTN_NORMAL_POWERUP_BUY_X9"},
                          {{451, 220}, 12, 1400, "BTN_NORMAL_POWERUP_BUY_X12"}};
    // Enough for all four packs in a row, which cost 3800 together, so no tap switches the tab.
    center().m_profile.m_coin = 10000;
    openOn(StoreLayer::kTabPowerups);
    for (const Pack& pack : packs) {
        const int64_t coins = center().getCoinsCount();
        const int64_t powerups = center().getPowerupCount();
        m_harness.tap(pack.at.x, pack.at.y);
        EXPECT_EQ(center().getCoinsCount(), coins - pack.price) << pack.event;
        EXPECT_EQ(center().getPowerupCount(), powerups + pack.count) << pack.event;
        EXPECT_EQ(m_host.events.back(), pack.event);
        const std::vector<int64_t> labels = shownCounts();
        // The sum alone would miss two swapped labels, so the first and the eleventh are also
        // matched with their own counts.
        EXPECT_EQ(std::accumulate(labels.begin(), labels.end(), int64_t{0}), center().getPowerupCount());
        EXPECT_EQ(labels[0], center().getPowerupXpCount());
        EXPECT_EQ(labels[10], center().getPowerupInstantWinCount());
    }
}

TEST_F(StoreLayerTest, OpeningOnCoinsAfterPowerupsShowsOnlyTheCoinsContent) {
    // Opening on powerups first makes their labels and background visible; the second opening has
    // to hide them again.
    openOn(StoreLayer::kTabPowerups);
    m_store->close();
    m_harness.runSeconds(0.5);
    openOn(StoreLayer::kTabCoins);
    for (engine::MenuItem* item : m_store->coinItems()) {
        EXPECT_TRUE(shown(item));
    }
    for (const auto* items : {&m_store->creditItems(), &m_store->powerupItems()}) {
        for (engine::MenuItem* item : *items) {
            EXPECT_FALSE(shown(item));
        }
    }
    for (engine::Label* label : m_store->countLabels()) {
        EXPECT_FALSE(label->isVisible());
    }
    EXPECT_FALSE(m_store->powerupBackground()->isVisible());
    // The current tab's own button is hidden, and the two others are offered.
    EXPECT_FALSE(shown(m_store->tabItem(StoreLayer::kTabCoins)));
    EXPECT_TRUE(shown(m_store->tabItem(StoreLayer::kTabCredits)));
    EXPECT_TRUE(shown(m_store->tabItem(StoreLayer::kTabPowerups)));

    // Any other tab number keeps what was shown.
    m_store->close();
    m_harness.runSeconds(0.5);
    openOn(7);
    EXPECT_TRUE(shown(m_store->coinItems()[3]));
}

TEST_F(StoreLayerTest, RealMoneyButtonsAskTheHostAndBookNothingThemselves) {
    struct Button {
        int tab;
        engine::Vec2 at;
        int index;
    };
    const Button buttons[] = {
        {1, {265, 378}, 6},   {1, {704, 378}, 5},   {1, {265, 250}, 4},  {1, {704, 250}, 3},
        {1, {253, 124}, 2},   {1, {690, 118}, 1},   {2, {265, 378}, 66}, {2, {704, 378}, 55},
        {2, {265, 250}, 44},  {2, {704, 250}, 33},  {2, {265, 124}, 22}, {2, {690, 118}, 11},
        {3, {755, 338}, 111}, {3, {755, 220}, 222},
    };
    // Read before the taps: these totals must be the same at the end, because a request alone pays
    // out nothing.
    const int64_t credits = center().getCreditCount();
    const int64_t coins = center().getCoinsCount();
    const int64_t powerups = center().getPowerupCount();
    openOn(StoreLayer::kTabCredits);
    std::vector<int> expected;
    for (const Button& button : buttons) {
        // open() is called here on a panel that is already open, which switches it to the button's
        // tab.
        m_store->open(button.tab);
        m_harness.runSeconds(0.5);
        // Two quick taps are two requests; each completion the host reports books once, later.
        m_harness.tap(button.at.x, button.at.y);
        m_harness.tap(button.at.x, button.at.y);
        expected.insert(expected.end(), {button.index, button.index});
    }
    EXPECT_EQ(m_host.requests, expected);
    EXPECT_EQ(center().getCreditCount(), credits);
    EXPECT_EQ(center().getCoinsCount(), coins);
    EXPECT_EQ(center().getPowerupCount(), powerups);
    EXPECT_TRUE(m_store->isOpen());
    // The last two events belong to the last button in the table, one for each of its two taps.
    EXPECT_EQ(std::vector<std::string>(m_host.events.end() - 2, m_host.events.end()),
              (std::vector<std::string>{"BTN_ELIT_POWER_BUY_X35", "BTN_ELIT_POWER_BUY_X35"}));
}

TEST_F(StoreLayerTest, WhileOpenNothingUnderneathGetsATouchAndClosedItAllPassesAgain) {
    openOn(StoreLayer::kTabCredits);
    EXPECT_NEAR(m_store->scale(), 1.0f, 1e-4f);
    // The last spot is right on the fixture's button, so a leak would show in both counters.
    for (const engine::Vec2 spot : {engine::Vec2{40, 40}, engine::Vec2{480, 600}, engine::Vec2{100, 100}}) {
        m_harness.tap(spot.x, spot.y);
    }
    EXPECT_EQ(m_below->began, 0);
    EXPECT_EQ(m_belowPresses, 0);

    m_harness.tap(918, 604);  // close
    // isOpen() turns false with the tap itself, while the panel stays visible until its closing
    // animation has run.
    EXPECT_FALSE(m_store->isOpen());
    m_harness.runSeconds(0.5);
    EXPECT_FALSE(m_store->isVisible());
    EXPECT_EQ(m_store->scale(), 0.0f);
    m_harness.tap(100, 100);
    EXPECT_EQ(m_belowPresses, 1);
}

TEST_F(StoreLayerTest, OpenGrowsPastFullSizeAndSettles) {
    m_store->open(StoreLayer::kTabCoins);
    // No frame has run since open(), so this is the animation's starting value.
    EXPECT_EQ(m_store->scale(), 0.0f);
    EXPECT_TRUE(m_store->isVisible());
    m_harness.runSeconds(0.15);
    // The peak is sampled at a frame boundary and gets a wide tolerance; the resting size below
    // must be almost exact.
    EXPECT_NEAR(m_store->scale(), 1.1f, 0.02f);
    m_harness.runSeconds(0.15);
    EXPECT_NEAR(m_store->scale(), 1.0f, 1e-4f);
}

}  // namespace
