// Whole rounds on the real screens, played by touches at the screen positions of cells and buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "engine/core/Director.h"
#include "engine/core/Transition.h"
#include "engine/ui/LabelBMFont.h"
#include "engine/ui/MenuItem.h"
#include "round/BingoPatterns.h"
#include "round_ui/Ball.h"
#include "round_ui/ButtonsLayer.h"
#include "round_ui/BuyTimeAndReadyGoLayer.h"
#include "round_ui/BuyTimeDialogLayer.h"
#include "round_ui/CardCellSprite.h"
#include "round_ui/CardCellStates.h"
#include "round_ui/GameOverLayer.h"
#include "round_ui/ReadyGoLayer.h"
#include "round_ui/TableLayer.h"
#include "support/RoundScreenFixture.h"
#include "widgets/LayerDialog.h"

namespace {

// Adds a scripted player to the fixture. It acts through taps alone and reads the controller's
// state only to decide what to tap, so the tests exercise the same path from touch to screen to
// controller that a player would.
class RoundPlayTest : public RoundScreenFixture {
protected:
    // Whether some pattern of `card` is complete and not claimed yet.
    bool hasNewPattern(int card) const {
        // A pattern counts as new when all its cells are matched but its flag in m_patterns is not
        // set, so one that was already claimed does not prompt a second bingo call.
        const CardMetaEx& meta = m_layer->cards()[static_cast<std::size_t>(card)];
        for (const BingoPattern& pattern : bingo_patterns::kAll)
            if (!meta.m_patterns[pattern.id] && meta.isComplete(pattern))
                return true;
        return false;
    }
    template <class T>
    T* overlay() const {
        // Gives null when the scene holds no node of type T, which the tests also use to check
        // that an overlay has gone.
        return m_harness.findFirst<T>(m_scene.get());
    }
    // Plays ball after ball through touches until the clock runs out: daubs every card, calls
    // bingo where a pattern is complete, uses charged powerups. Returns the balls seen.
    int playUntilTimeUp(int maxBalls = 400) {
        // Each pass handles one ball: wait for it, daub it, claim what it completed, use a
        // powerup, then move on. maxBalls bounds the loop should the clock never run out.
        int balls = 0;
        while (balls < maxBalls && !(m_layer->timeOffered() || m_layer->isOver())) {
            waitForBall();
            // waitForBall gives up silently after its limit, so input that is still off here means
            // no further ball can be played, and that pass is not counted.
            if (!m_layer->inputEnabled())
                break;
            ++balls;
            // This has to be read before daubing. Daubing the last open cell of a ball draws the
            // next one by itself, so afterwards the answer would concern a different ball or a
            // card that is already daubed.
            const bool held = m_layer->_isContainUnmatched(m_layer->currentBall());
            daubCurrentBallEverywhere();
            for (int card = 0; card < m_layer->cardCount(); ++card) {
                if (!hasNewPattern(card))
                    continue;
                // The bingo button sits at the same screen position whichever card is on show, so
                // the right card must be brought up first or the call would go to another one.
                if (bar().getCurCardIndex() != card)
                    tapCardButton(card);
                tapBingo();
            }
            if (m_layer->cardCount() > 1 && bar().getCurCardIndex() != 0)
                tapCardButton(0);
            if (bar().powerupButton()->isEnabled())
                tapPowerup();
            // Only a ball that no card was waiting for needs the button. After a daubed ball the
            // tap would ask for one draw too many.
            if (!held)
                tapNextBall();
            m_harness.runSeconds(0.5);
        }
        return balls;
    }
};

TEST_F(RoundPlayTest, TheCountdownStartsTheRoundAndTheFirstBallIsCalledOut) {
    startRound(3, 1, 11);
    ReadyGoLayer* countdown = overlay<ReadyGoLayer>();
    ASSERT_NE(countdown, nullptr);
    // Touches during the countdown reach nothing below it.
    tapCell(0);
    tapNextBall();
    // Stops early in the countdown, while the "3" is still among the overlay's labels.
    m_harness.runSeconds(3.05);
    EXPECT_EQ(effectsPlayed("music/321go"), 1);
    bool three = false;
    for (engine::LabelBMFont* label : m_harness.findAll<engine::LabelBMFont>(countdown))
        three = three || label->string() == "3";
    EXPECT_TRUE(three);
    EXPECT_EQ(m_harness.notificationCount("GAME_START"), 0u);
    // The two waits bracket the start. 3.05 + 4.2 = 7.25 s is just short of the 7.3 s at which GO
    // ends, and the next 0.1 s passes it.
    m_harness.runSeconds(4.2);
    EXPECT_EQ(m_harness.notificationCount("GAME_START"), 0u);
    m_harness.runSeconds(0.1);
    EXPECT_EQ(m_harness.notificationCount("GAME_START"), 1u);
    Ball* ball = bar().currentBall();
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->number(), m_layer->currentBall());
    const int n = m_layer->currentBall();
    char callOut[16];
    // Fifteen numbers share a column letter, hence the n - 1: 15 gives 14 / 15 = 0 and
    // "music/B15", while 16 gives 15 / 15 = 1 and "music/I16". The index stays inside "BINGO" for
    // numbers from 1 to 75.
    std::snprintf(callOut, sizeof callOut, "music/%c%d", "BINGO"[(n - 1) / 15], n);
    EXPECT_EQ(effectsPlayed(callOut), 1);
    m_harness.runSeconds(1.1);
    EXPECT_EQ(overlay<ReadyGoLayer>(), nullptr);
    // The taps made during the countdown did nothing.
    EXPECT_EQ(std::count(m_calls.begin(), m_calls.end(), "next"), 1);
}

}  // namespace

namespace {

TEST_F(RoundPlayTest, ARoundPlayedByTouchesEndsWithTheResultTheControllerAloneComputes) {
    constexpr long kSeed = 29;
    const int64_t coinsBefore = m_center->getCoinsCount();
    // The purchase further down needs at least the price in the account, so the test stops here
    // rather than fail later for lack of coins.
    ASSERT_GE(coinsBefore, BuyTimeDialogLayer::kPrice);
    startRound(2, 1, kSeed);
    passCountdown();

    int falseBingos = 0;
    int daubs = 0;
    int balls = 0;
    int powerupsUsed = 0;
    int bingoCalls = 0;
    // Twenty balls played to the full, then the player lets the clock run out.
    while (!m_layer->isOver() && balls < 20) {
        waitForBall();
        ASSERT_TRUE(m_layer->inputEnabled());
        ++balls;
        const int number = m_layer->currentBall();
        ASSERT_EQ(bar().currentBall()->number(), number);
        // The list and the number are taken before any tap, because daubing the last of these
        // cells can already change the ball in play.
        const std::vector<int> open = openCellsOf(0, number);
        for (int cellIndex : open) {
            const int tapsBefore = effectsPlayed("music/tap");
            tapCell(cellIndex);
            ++daubs;
            // Checks the controller's card data and the sprite's state machine separately, since
            // one could change without the other.
            EXPECT_TRUE(m_layer->cards()[0].m_cells[static_cast<std::size_t>(cellIndex)].isMatched());
            EXPECT_EQ(cell(0, cellIndex).GetFSM()->CurrentState(), CardCellStatusBingo::instance());
            EXPECT_EQ(effectsPlayed("music/tap"), tapsBefore + 1);
        }
        if (hasNewPattern(0)) {
            const int before = m_layer->cards()[0].m_bingos;
            tapBingo();
            ++bingoCalls;
            // Each call has to raise the count, and the last check of the test keeps the total
            // from exceeding the number of calls. Together they leave room for exactly one bingo
            // per call.
            EXPECT_GT(m_layer->cards()[0].m_bingos, before);
        } else if (falseBingos == 0 && balls == 3) {
            // A false call: 3 s off the clock, the bad-bingo sound and "ERROR_BINGO".
            const float before = bar().clock().remaining();
            // No frames are run here between reading the clock and checking it, so the difference
            // is the penalty alone and not penalty plus elapsed time.
            tapBingo();
            ++falseBingos;
            EXPECT_EQ(m_harness.notificationCount("ERROR_BINGO"), 1u);
            EXPECT_EQ(effectsPlayed("music/badbingo"), 1);
            EXPECT_FLOAT_EQ(bar().clock().remaining(), before - 3.0f);
        }
        if (bar().powerupButton()->isEnabled()) {
            tapPowerup();
            ++powerupsUsed;
        }
        // Uses the list made before daubing: if it held cells, the last daub has already brought
        // on the next ball.
        if (open.empty())
            tapNextBall();
        m_harness.runSeconds(0.4);
    }
    // At most 4800 frames, which is 80 s at 60 frames a second. The bound turns a clock that never
    // runs out into a failed assertion instead of a hang.
    for (int i = 0; i < 60 * 80 && !m_layer->timeOffered(); ++i)
        m_harness.runFrame();
    ASSERT_TRUE(m_layer->timeOffered())
        << balls << " balls, " << bar().clock().remaining() << " s left, running " << bar().clock().running()
        << " input " << m_layer->inputEnabled();
    // These checks make sure the chosen seed really led to daubs, a powerup and the false call;
    // otherwise the comparison with the replay would prove little.
    EXPECT_GT(daubs, 5);
    EXPECT_GT(powerupsUsed, 0);
    EXPECT_EQ(falseBingos, 1);

    // The offer: "round over", then the box two seconds later; yes pays 100 coins at once.
    BuyTimeDialogLayer* offer = overlay<BuyTimeDialogLayer>();
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(effectsPlayed("music/roundover"), 1);
    m_harness.runSeconds(2.4);
    ASSERT_NE(offer->box(), nullptr);
    const float remaining = bar().clock().remaining();
    EXPECT_FLOAT_EQ(remaining, 0.0f);
    m_harness.tap(408.5f, 168.5f);
    EXPECT_EQ(m_center->getCoinsCount(), coinsBefore - BuyTimeDialogLayer::kPrice);
    {
        // Saved before the clock runs again: a fresh load sees the new balance.
        DataCenterEx reloaded(m_sync.get());
        EXPECT_EQ(reloaded.getCoinsCount(), coinsBefore - BuyTimeDialogLayer::kPrice);
    }
    EXPECT_EQ(effectsPlayed("music/cash"), 1);
    // The bought seconds are on the clock at once, but it stands still until the second ready-go
    // overlay has finished, about 4 s later.
    EXPECT_FLOAT_EQ(bar().clock().remaining(), 5.0f);
    EXPECT_FALSE(bar().clock().running());
    ASSERT_NE(overlay<BuyTimeAndReadyGoLayer>(), nullptr);
    m_harness.runSeconds(2.1);
    EXPECT_EQ(effectsPlayed("music/ready_go"), 1);
    m_harness.runSeconds(2.0);
    EXPECT_EQ(overlay<BuyTimeAndReadyGoLayer>(), nullptr);
    EXPECT_TRUE(bar().clock().running());
    EXPECT_EQ(overlay<BuyTimeDialogLayer>(), nullptr);

    // The second time-out ends the round: the banner, then the result scene 4 s later.
    for (int i = 0; i < 800 && !m_layer->isScored(); ++i)
        m_harness.runFrame();
    ASSERT_TRUE(m_layer->isScored());
    GameOverLayer* over = overlay<GameOverLayer>();
    ASSERT_NE(over, nullptr);
    EXPECT_TRUE(over->showsBanner());
    EXPECT_EQ(effectsPlayed("music/roundover"), 2);
    EXPECT_EQ(m_harness.notificationCount("GAME_OVER"), 1u);
    // 3.9 s and then 0.2 s more bracket the 4 s delay: the round's scene is still running after
    // the first wait and has been replaced by the fade after the second.
    m_harness.runSeconds(3.9);
    EXPECT_EQ(m_harness.director().runningScene(), m_scene.get());
    m_harness.runSeconds(0.2);
    auto* fade = dynamic_cast<engine::TransitionFade*>(m_harness.director().runningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->fadeColor().r, 255);
    EXPECT_FLOAT_EQ(fade->duration(), 0.5f);

    // Runs only once the round is scored, because the replay reseeds the generator that the live
    // round draws from. The replay does not write to m_calls, so the log can be passed by
    // reference.
    const ResultMetaEx alone = replayOnController(2, 1, kSeed, m_calls);
    const ResultMetaEx& shown = m_layer->result();
    EXPECT_EQ(shown.m_xp, alone.m_xp);
    EXPECT_EQ(shown.m_coins, alone.m_coins);
    EXPECT_EQ(shown.m_credits, alone.m_credits);
    EXPECT_EQ(shown.m_bingo_count, alone.m_bingo_count);
    EXPECT_EQ(shown.m_chest_rewards, alone.m_chest_rewards);
    EXPECT_EQ(shown.m_collection_items, alone.m_collection_items);
    EXPECT_EQ(over->result().m_xp, shown.m_xp);
    EXPECT_GT(shown.m_xp, 0);
    // Every claimed bingo came from a call on the card's button.
    EXPECT_EQ(shown.m_bingo_count, m_layer->cards()[0].m_bingos);
    EXPECT_LE(m_layer->cards()[0].m_bingos, bingoCalls);
}

}  // namespace

namespace {

TEST_F(RoundPlayTest, SixCardsPlayedByTouchesThenTheOfferDeclinedEndAsTheControllerAloneEnds) {
    constexpr long kSeed = 77;
    startRound(8, 6, kSeed);
    passCountdown();
    const int balls = playUntilTimeUp();
    EXPECT_GT(balls, 20);
    // Cells were daubed on every card, bingos were called and powerups placed, all by touches.
    for (int card = 0; card < 6; ++card)
        EXPECT_GT(std::count_if(m_calls.begin(), m_calls.end(),
                                [card](const std::string& line) {
                                    // Finding the prefix at position 0 means "starts with". The
                                    // space after the card number makes it match as a whole, so
                                    // "cell 1 " would not match "cell 10 4".
                                    return line.rfind("cell " + std::to_string(card) + " ", 0) == 0;
                                }),
                  1)
            << card;
    EXPECT_GT(std::count_if(m_calls.begin(), m_calls.end(),
                            [](const std::string& line) { return line.rfind("bingo ", 0) == 0; }),
              0);
    EXPECT_GT(std::count(m_calls.begin(), m_calls.end(), "powerup"), 0);
    int bingos = 0;
    for (const CardMetaEx& card : m_layer->cards())
        bingos += card.m_bingos;
    EXPECT_GT(bingos, 0);
    // Each ball is called out by its column and number; each after the first rolls in with "next".
    int callOuts = 0;
    // In "music/B7.ogg" index 6 is the column letter and index 7 a digit, so it counts.
    // "music/next.ogg" fails on its small "n" and "music/321go.ogg" on its "3". The size check
    // comes first so that index 7 exists.
    for (const std::string& effect : effects())
        callOuts += effect.size() > 7 && effect.rfind("music/", 0) == 0 &&
                            std::string("BINGO").find(effect[6]) != std::string::npos &&
                            std::isdigit(static_cast<unsigned char>(effect[7]))
                        ? 1
                        : 0;
    // At least, not exactly: a ball may be called out just before time ends and never be counted
    // by playUntilTimeUp.
    EXPECT_GE(callOuts, balls);
    EXPECT_GE(effectsPlayed("music/next"), balls - 1);
    // Asked for by the button, or drawn when the last cell of a ball is daubed.
    EXPECT_GE(effectsPlayed("music/next_ball"),
              static_cast<int>(std::count(m_calls.begin(), m_calls.end(), "next")));

    // The round may already be over without an offer to answer. Otherwise the box needs its two
    // seconds to appear before the tap on "no" can reach it.
    if (!m_layer->isOver()) {
        ASSERT_TRUE(m_layer->timeOffered());
        m_harness.runSeconds(2.4);
        m_harness.tap(588.5f, 168.5f);  // no
        m_harness.runFrame();
    }
    ASSERT_TRUE(m_layer->isScored());
    const ResultMetaEx alone = replayOnController(8, 6, kSeed, m_calls);
    EXPECT_EQ(m_layer->result().m_xp, alone.m_xp);
    EXPECT_EQ(m_layer->result().m_coins, alone.m_coins);
    EXPECT_EQ(m_layer->result().m_credits, alone.m_credits);
    EXPECT_EQ(m_layer->result().m_bingo_count, alone.m_bingo_count);
    EXPECT_EQ(m_layer->result().m_chest_rewards, alone.m_chest_rewards);
    EXPECT_EQ(m_layer->result().m_collection_items, alone.m_collection_items);
    // Compares the result with the sum over all six cards, which the replay comparison alone would
    // not tie to the cards of the live round.
    EXPECT_EQ(m_layer->result().m_bingo_count, bingos);
}

}  // namespace
