// The edges of a round on screen: several cards, warnings, overlays that block touches, the
// background, the home button and the first-play tips.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Director.h"
#include "engine/core/Transition.h"
#include "engine/services/Settings.h"
#include "engine/ui/ControlSlider.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/ParticleSystem.h"
#include "round/BingoPatterns.h"
#include "round_ui/Ball.h"
#include "round_ui/ButtonsLayer.h"
#include "round_ui/BuyTimeAndReadyGoLayer.h"
#include "round_ui/BuyTimeDialogLayer.h"
#include "round_ui/CardCellSprite.h"
#include "round_ui/CardCellStates.h"
#include "round_ui/CardsControlLayer.h"
#include "round_ui/GameOverLayer.h"
#include "round_ui/GameTipsLayer.h"
#include "round_ui/ReadyGoLayer.h"
#include "round_ui/TableLayer.h"
#include "store/StoreLayer.h"
#include "support/RoundScreenFixture.h"
#include "widgets/LayerDialog.h"

namespace {

class RoundEdgesTest : public RoundScreenFixture {
protected:
    // Looks through the scene by type and gives null when no such layer is up, so it serves both
    // to fetch an overlay and to prove that it is gone. The scene owns the result: fetch it again
    // after an overlay closes.
    template <class T>
    T* overlay() const {
        return m_harness.findFirst<T>(m_scene.get());
    }
    // Runs frames until the round's clock has run out (the offer, or the end).
    void runClockOut(int maxSeconds = 200) {
        // The limit is counted in frames, 200 * 60 = 12000 by default, so a clock that never runs
        // out ends the loop rather than hanging. It returns quietly in that case, which leaves it
        // to the caller to check for the offer or the score.
        for (int i = 0; i < maxSeconds * 60 && !m_layer->timeOffered() && !m_layer->isScored(); ++i)
            m_harness.runFrame();
    }
    // A cell of card 0 whose number is not the ball in play and that is not daubed.
    int wrongCell() const {
        // Gives -1 when each cell is either daubed or carries the ball in play. The answer holds
        // for the current ball and must be looked up again once another is drawn.
        const CardMetaEx& card = m_layer->cards()[0];
        for (std::size_t i = 0; i < card.m_cells.size(); ++i)
            if (!card.m_cells[i].isMatched() && card.m_cells[i].m_number != m_layer->currentBall())
                return static_cast<int>(i);
        return -1;
    }
    int callsOf(const std::string& line) const {
        return static_cast<int>(std::count(m_calls.begin(), m_calls.end(), line));
    }
};

TEST_F(RoundEdgesTest, WithSixCardsOnlyTheShownCardsBingoButtonWorksAndTheSwitcherPagesAlike) {
    startRound(5, 6, 17);
    passCountdown();
    ButtonsLayer& b = bar();
    ASSERT_EQ(b.tableCount(), 6);
    CardsControlLayer* switcher = b.cardSwitcher();
    ASSERT_TRUE(switcher->isVisible());
    // All six tables exist at once and are merely scrolled, so each one's bingo button has to be
    // switched off unless its card is shown. Otherwise a touch could call bingo for a card that is
    // out of sight.
    for (int card = 0; card < 6; ++card)
        EXPECT_EQ(table(card).bingoMenuEnabled(), card == 0) << card;

    // By button: the page, the bar's card and the switcher's current card agree.
    tapCardButton(3);
    // Cards count from 0 and pages from 1, so card 3 is page 4, lifted by 3 * 520 = 1560. Mixing
    // up the two counts would show the neighbouring card.
    EXPECT_EQ(b.getCurCardIndex(), 3);
    EXPECT_EQ(b.scroller()->currentPage(), 4);
    EXPECT_FLOAT_EQ(b.scroller()->position().y, 3 * 520.0f);
    EXPECT_EQ(switcher->currentCard(), 3);
    EXPECT_FLOAT_EQ(switcher->slider()->value(), switcher->sliderValueForCard(3));
    // A button press moves both the pages and the thumb, yet the wheel sounds once: moving the
    // thumb from code must not set off a second switch.
    EXPECT_EQ(effectsPlayed("music/card_wheel"), 1);
    for (int card = 0; card < 6; ++card)
        EXPECT_EQ(table(card).bingoMenuEnabled(), card == 3) << card;
    m_calls.clear();
    tapBingo();
    EXPECT_EQ(m_calls, (CallLog{"bingo 3"}));

    // By dragging the thumb to card 1's band: the same state as its button gives.
    engine::ControlSlider* slider = switcher->slider();
    const float width = slider->contentSize().width;
    // Turns a slider value from 0 to 5 into a touch point: 2.5 is halfway along the slider's own
    // width. The conversion to world space takes care of where the slider stands and how it is
    // turned.
    auto along = [&](float value) {
        return slider->convertToWorldSpace({width * value / 5.0f, slider->contentSize().height / 2});
    };
    // The drag starts on the thumb at card 3 and lets go 0.2 beyond card 1's own value. That is
    // still inside card 1's band, so the choice depends on the band and not on hitting an exact
    // value.
    m_harness.drag(along(switcher->sliderValueForCard(3) + 0.01f),
                   along(switcher->sliderValueForCard(1) + 0.2f), 6);
    EXPECT_EQ(b.getCurCardIndex(), 1);
    EXPECT_EQ(b.scroller()->currentPage(), 2);
    EXPECT_EQ(switcher->currentCard(), 1);
    for (int card = 0; card < 6; ++card)
        EXPECT_EQ(table(card).bingoMenuEnabled(), card == 1) << card;

    // A cell tap lands on the shown card only.
    m_calls.clear();
    tapCell(0);
    ASSERT_EQ(m_calls.size(), 1u);
    EXPECT_EQ(m_calls[0], "cell 1 0");
}

TEST_F(RoundEdgesTest, ABingoLightsThePatternsCellsWithStarsOneTenthApart) {
    startRound(6, 1, 23);
    passCountdown();
    // Daub row 0 and column B (they share cell 0) as free daubs do, then call bingo by touch.
    for (int cell : {0, 5, 10, 15, 20, 1, 2, 3, 4})
        if (!m_layer->cards()[0].m_cells[static_cast<std::size_t>(cell)].isMatched())
            m_layer->_updateCell2Matched(0, cell);
    tapBingo();
    ASSERT_EQ(m_layer->cards()[0].m_bingos, 2);
    // Two lines completed in a single call still give one sound.
    EXPECT_EQ(effectsPlayed("music/bingo"), 1);
    // The button flashes.
    EXPECT_EQ(table(0).bingoButton()->color().r, 120);
    m_harness.runSeconds(0.15);
    EXPECT_EQ(table(0).bingoButton()->color().r, 255);
    // A burst counts once it is both active and visible. At 0.15 seconds the cells due at 0.0 and
    // 0.1 have started while the one due at 0.2 has not.
    int active = 0;
    for (int i = 0; i < TableLayer::kStarBursts; ++i)
        active += table(0).starBurst(i)->isActive() && table(0).starBurst(i)->isVisible() ? 1 : 0;
    EXPECT_EQ(active, 2);  // cells at 0.0 s and 0.1 s of the first pattern
    // The daubs turn into stars half a second after their burst.
    m_harness.runSeconds(0.5);
    EXPECT_EQ(cell(0, 0).getNormalImage()->opacity(), 255);
    m_harness.runSeconds(1.5);
    for (int i = 0; i < TableLayer::kStarBursts; ++i)
        EXPECT_TRUE(table(0).starBurst(i)->isVisible());
}

TEST_F(RoundEdgesTest, TheLastFifteenAndLastTenWarningsPlayOnceEach) {
    startRound(1, 1, 5);
    passCountdown();
    // Adds the difference, here a negative one, to land on exactly 16 seconds however much the
    // clock had left. Starting above 15 matters, because both warnings have to be crossed on the
    // way down. They must then stay quiet on the many later frames that are also below the mark.
    bar().addTime(16.0f - bar().clock().remaining());
    runClockOut();
    EXPECT_EQ(effectsPlayed("music/last15"), 1);
    EXPECT_EQ(effectsPlayed("music/last10"), 1);
    EXPECT_TRUE(m_layer->timeOffered());
}

TEST_F(RoundEdgesTest, AFalseBingoWithTwelveSecondsLeftWarnsAtOnce) {
    startRound(1, 1, 5);
    passCountdown();
    bar().addTime(12.0f - bar().clock().remaining());
    tapBingo();
    EXPECT_EQ(effectsPlayed("music/last10"), 1);
    // The penalty takes 3 seconds, so the clock jumps from 12 to 9 and passes the ten-second mark
    // between frames. The warning has to come from the penalty itself, since no frame has run when
    // the sound is counted.
    EXPECT_FLOAT_EQ(bar().clock().remaining(), 9.0f);
    m_harness.runSeconds(0.6);
    EXPECT_LE(bar().clock().remaining(), 9.0f);
}

TEST_F(RoundEdgesTest, ATouchUnderAnyOverlayReachesNothing) {
    startRound(1, 1, 9);
    // The countdown.
    tapCell(0);
    tapNextBall();
    tapBingo();
    EXPECT_EQ(callsOf("next") + callsOf("bingo 0"), 0);
    passCountdown();

    // The offer, before and after its box.
    runClockOut();
    ASSERT_NE(overlay<BuyTimeDialogLayer>(), nullptr);
    m_calls.clear();
    // An open cell is chosen so that an empty log means the touch was stopped, and not that the
    // cell was already daubed and had nothing to do.
    const int wrong = wrongCell();
    tapCell(wrong);
    tapBingo();
    tapNextBall();
    m_harness.tap(ButtonsLayer::kHomeX, ButtonsLayer::kHomeY);
    // The offer's layer is up before its box arrives. It must swallow touches during that gap as
    // well, which is why the same taps are made on both sides of this wait.
    m_harness.runSeconds(2.4);
    tapCell(wrong);
    tapNextBall();
    EXPECT_TRUE(m_calls.empty());
    EXPECT_EQ(m_harness.director().runningScene(), m_scene.get());

    // The restart countdown.
    m_harness.tap(408.5f, 168.5f);
    ASSERT_NE(overlay<BuyTimeAndReadyGoLayer>(), nullptr);
    // Cleared after the purchase, because the yes tap has just written its own entry to the log.
    m_calls.clear();
    tapCell(wrong);
    tapNextBall();
    EXPECT_TRUE(m_calls.empty());
    m_harness.runSeconds(4.1);
    ASSERT_EQ(overlay<BuyTimeAndReadyGoLayer>(), nullptr);

    // The round-over overlay.
    for (int i = 0; i < 60 * 20 && !m_layer->isScored(); ++i)
        m_harness.runFrame();
    ASSERT_NE(overlay<GameOverLayer>(), nullptr);
    m_calls.clear();
    tapCell(wrong);
    tapNextBall();
    m_harness.tap(ButtonsLayer::kHomeX, ButtonsLayer::kHomeY);
    EXPECT_TRUE(m_calls.empty());
    // Counted from the start of the round, so it covers the home taps made under the offer and
    // under the round-over overlay together.
    EXPECT_EQ(effectsPlayed("music/click_sound"), 0);
}

TEST_F(RoundEdgesTest, DecliningTheOfferEndsTheRoundWithoutASecondBanner) {
    startRound(1, 2, 9);
    passCountdown();
    runClockOut();
    m_harness.runSeconds(2.4);
    m_harness.tap(588.5f, 168.5f);
    EXPECT_EQ(m_calls.back(), "buy-no");
    m_harness.runFrame();
    GameOverLayer* over = overlay<GameOverLayer>();
    ASSERT_NE(over, nullptr);
    // The round-over sound has played exactly once by now, and the overlay that follows a refusal
    // comes without its banner, so the end of the round is not announced twice.
    EXPECT_FALSE(over->showsBanner());
    EXPECT_EQ(effectsPlayed("music/roundover"), 1);
    // The overlay holds the scene for about a second: still the round at 0.9, already fading at
    // 1.1.
    m_harness.runSeconds(0.9);
    EXPECT_EQ(m_harness.director().runningScene(), m_scene.get());
    m_harness.runSeconds(0.2);
    EXPECT_NE(dynamic_cast<engine::TransitionFade*>(m_harness.director().runningScene()), nullptr);
    // Feeds the logged calls to a bare controller started with the same three arguments. Equal
    // bingo counts show that the screen passes the player's actions on and adds no rules of its
    // own.
    EXPECT_EQ(m_layer->result().m_bingo_count, replayOnController(1, 2, 9, m_calls).m_bingo_count);
}

TEST_F(RoundEdgesTest, WithTooFewCoinsYesOpensTheCoinsStoreAndTheOfferStays) {
    // Leaves exactly 99 coins, one short of the price of 100, so the refusal is tested right at
    // its limit.
    ASSERT_TRUE(m_center->subCoins(m_center->getCoinsCount() - 99));
    startRound(1, 1, 9);
    passCountdown();
    runClockOut();
    m_harness.runSeconds(2.4);
    BuyTimeDialogLayer* offer = overlay<BuyTimeDialogLayer>();
    ASSERT_NE(offer, nullptr);
    m_harness.tap(408.5f, 168.5f);
    EXPECT_EQ(effectsPlayed("music/no-money-voice"), 1);
    EXPECT_EQ(m_center->getCoinsCount(), 99);
    ASSERT_NE(offer->storePanel(), nullptr);
    EXPECT_TRUE(offer->storePanel()->isOpen());
    EXPECT_TRUE(offer->storePanel()->coinItems()[0]->isVisible());
    // The pointer is compared as well as the type: the offer underneath must be the same object,
    // waiting, and not a new one put up behind the store.
    EXPECT_EQ(overlay<BuyTimeDialogLayer>(), offer);
    EXPECT_EQ(std::count(m_calls.begin(), m_calls.end(), "buy-yes"), 0);
    // While the store is open the offer's buttons are under it.
    m_harness.tap(588.5f, 168.5f);
    EXPECT_EQ(std::count(m_calls.begin(), m_calls.end(), "buy-no"), 0);
    // The store's own close, then no: the round ends.
    const engine::Vec2 close = offer->storePanel()->closeItem()->position();
    m_harness.tap(close.x, close.y);
    EXPECT_FALSE(offer->storePanel()->isOpen());
    m_harness.runSeconds(0.3);
    m_harness.tap(588.5f, 168.5f);
    EXPECT_EQ(m_calls.back(), "buy-no");
}

TEST_F(RoundEdgesTest, ExactlyAHundredCoinsBuyTheSecondsOnceEvenWithTwoTaps) {
    // Leaves exactly the price, which must be enough. The second tap then finds the offer already
    // answered: one purchase in the log, a balance of 0, and no voice complaining about missing
    // coins.
    ASSERT_TRUE(m_center->subCoins(m_center->getCoinsCount() - 100));
    startRound(1, 1, 9);
    passCountdown();
    runClockOut();
    m_harness.runSeconds(2.4);
    m_harness.tap(408.5f, 168.5f);
    m_harness.tap(408.5f, 168.5f);
    EXPECT_EQ(m_center->getCoinsCount(), 0);
    EXPECT_EQ(std::count(m_calls.begin(), m_calls.end(), "buy-yes"), 1);
    EXPECT_FLOAT_EQ(bar().clock().remaining(), 5.0f);
    EXPECT_EQ(effectsPlayed("music/no-money-voice"), 0);
}

TEST_F(RoundEdgesTest, TimeInTheBackgroundIsLostAndNothingElseBreaks) {
    struct Case {
        const char* where;
        double before;  // seconds of play after the round was shown
    };
    // In a daub (the cell's animation running), in the countdown, under the time offer.
    for (const Case c : {Case{"countdown", 4.0}, Case{"daub", 10.0}}) {
        SCOPED_TRACE(c.where);
        startRound(2, 1, 31);
        m_harness.runSeconds(c.before);
        waitForBall();
        if (m_layer->inputEnabled()) {
            for (int cellIndex : openCellsOf(0, m_layer->currentBall()))
                tapCell(cellIndex);
        }
        // Whether the clock runs decides what an absence costs. If it was running at 50, twenty
        // seconds away and 0.6 of play leave at most 30; if it stood still, the figure must be
        // unchanged.
        const float left = bar().clock().remaining();
        const bool running = bar().clock().running();
        // What the application does on the way out and back.
        m_harness.director().pause();
        m_harness.stall(20.0);
        m_harness.director().resume();
        m_harness.runSeconds(0.6);
        if (running)
            EXPECT_LE(bar().clock().remaining(), left - 20.0f);
        else
            EXPECT_FLOAT_EQ(bar().clock().remaining(), left);
        m_harness.runSeconds(8.0);
        waitForBall();
        EXPECT_TRUE(m_layer->inputEnabled());
        EXPECT_EQ(m_harness.notificationCount("GAME_START"), 1u);
        // The count adds up over the test, so it is emptied before the second case starts its own
        // round and expects a single start again.
        m_harness.clearNotifications();
    }
    // Under the offer the clock is paused: the time away costs nothing more, the box still works.
    runClockOut();
    ASSERT_TRUE(m_layer->timeOffered());
    m_harness.director().pause();
    m_harness.stall(30.0);
    m_harness.director().resume();
    m_harness.runSeconds(2.5);
    ASSERT_NE(overlay<BuyTimeDialogLayer>()->box(), nullptr);
    m_harness.tap(408.5f, 168.5f);
    // The thirty seconds away fell on a paused clock, so none of them are taken from the purchase:
    // the full five remain.
    EXPECT_FLOAT_EQ(bar().clock().remaining(), 5.0f);
}

TEST_F(RoundEdgesTest, TheHomeButtonAbandonsTheRoundWithNothingPaidBack) {
    // The balances are read before the round begins, so the comparison at the end covers
    // everything from the deal to the exit and not just the moment of leaving.
    const int64_t coins = m_center->getCoinsCount();
    const int64_t credits = m_center->getCreditCount();
    const int64_t xp = m_center->getXpCount();
    startRound(3, 2, 13);
    passCountdown();
    for (int cellIndex : openCellsOf(0, m_layer->currentBall()))
        tapCell(cellIndex);
    m_harness.tap(ButtonsLayer::kHomeX, ButtonsLayer::kHomeY);
    EXPECT_EQ(effectsPlayed("music/click_sound"), 1);
    m_harness.runFrame();
    auto* tiles = dynamic_cast<engine::TransitionFadeTiles*>(m_harness.director().runningScene());
    ASSERT_NE(tiles, nullptr);
    EXPECT_EQ(tiles->corner(), engine::TileCorner::TopRight);
    EXPECT_FLOAT_EQ(tiles->duration(), 0.6f);
    // Outlasts the 0.6 second transition, after which the round's layer is off the stage. It
    // leaves unscored and without a game-over notice, so nothing downstream treats the round as
    // finished.
    m_harness.runSeconds(1.0);
    EXPECT_FALSE(m_layer->isRunning());
    EXPECT_FALSE(m_layer->isScored());
    EXPECT_EQ(m_harness.notificationCount("GAME_OVER"), 0u);
    EXPECT_EQ(m_center->getCoinsCount(), coins);
    EXPECT_EQ(m_center->getCreditCount(), credits);
    EXPECT_EQ(m_center->getXpCount(), xp);
}

TEST_F(RoundEdgesTest, TheFirstRoundShowsFourTipsAndTheCountdownOnlyAfterTheLast) {
    startRound(1, 1, 3, true);
    GameTipsLayer* tips = overlay<GameTipsLayer>();
    ASSERT_NE(tips, nullptr);
    const GameTipsLayer::Tip order[] = {GameTipsLayer::Tip::Bingo, GameTipsLayer::Tip::Paytable,
                                        GameTipsLayer::Tip::NextBall, GameTipsLayer::Tip::Charging};
    const float skipY[] = {137, 137, 147, 147};
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(tips->shownTip(), order[i]) << i;
        ASSERT_NE(tips->openTip(), nullptr);
        EXPECT_EQ(tips->openTip()->zOrder(), GameTipsLayer::kTipZOrder);
        EXPECT_EQ(overlay<ReadyGoLayer>(), nullptr);
        // Under a tip nothing reacts.
        m_harness.tap(ButtonsLayer::kHomeX, ButtonsLayer::kHomeY);
        EXPECT_EQ(m_harness.director().runningScene(), m_scene.get());
        // The default is the opposite of the expected value, so a missing entry fails the check.
        // The setting has to stay true until the last tip is dismissed, so a player who quits
        // halfway sees the tips again.
        EXPECT_TRUE(engine::Settings::shared().getBool("game_tips", false));
        m_harness.tap(544.5f, skipY[i]);
        m_harness.runFrame();
        // Each tip comes in a new layer, so the old pointer is useless after the skip. After the
        // fourth there is none to fetch, and the countdown takes its place.
        if (i < 3)
            tips = overlay<GameTipsLayer>();
    }
    EXPECT_EQ(overlay<GameTipsLayer>(), nullptr);
    EXPECT_NE(overlay<ReadyGoLayer>(), nullptr);
    EXPECT_EQ(effectsPlayed("music/click_sound"), 4);
    EXPECT_FALSE(engine::Settings::shared().getBool("game_tips", true));
    // Reads the setting again after a restart, with true as the default, so it passes only if the
    // false was really stored.
    relaunch();
    EXPECT_FALSE(engine::Settings::shared().getBool("game_tips", true));
}

TEST_F(RoundEdgesTest, TheHistoryKeepsTheLastFiveBallsAndTheSeventhPushesTheFirstOut) {
    // No bonus-pool diamond on the card (four claimed: no fifth is placed), so no pool dialog holds the
    // round while the balls are counted.
    m_center->setBonusPoolClaimedCount(4, 4);
    startRound(4, 1, 41);
    passCountdown();
    std::vector<int> drawn{m_layer->currentBall()};
    for (int i = 0; i < 6; ++i) {
        for (int cellIndex : openCellsOf(0, m_layer->currentBall()))
            tapCell(cellIndex);
        // Daubing may already have brought the next ball. Asking for another in that case would
        // skip one and leave a gap in the list, so the button is pressed just when the ball is
        // unchanged.
        if (m_layer->currentBall() == drawn.back())
            tapNextBall();
        m_harness.runSeconds(1.0);
        waitForBall();
        drawn.push_back(m_layer->currentBall());
    }
    ASSERT_EQ(drawn.size(), 7u);
    EXPECT_EQ(bar().historySize(), 5);
    for (int slot = 0; slot < 5; ++slot) {
        Ball* ball = bar().historyBall(slot);
        ASSERT_NE(ball, nullptr) << slot;
        // Slot 0 holds the oldest ball kept. Of the seven drawn, index 0 has been pushed out, 1 to
        // 5 fill the slots in order, and 6 is still the current ball, which does not count as
        // history.
        EXPECT_EQ(ball->number(), drawn[static_cast<std::size_t>(slot + 1)]) << slot;
        EXPECT_FLOAT_EQ(ball->position().x, ButtonsLayer::historySlot(slot).x);
    }
    EXPECT_EQ(bar().currentBall()->number(), drawn.back());
    EXPECT_EQ(bar().currentBall()->tag(), ButtonsLayer::kCurrentBallTag);
}

}  // namespace
