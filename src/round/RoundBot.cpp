/*
 * Runs a whole round by calling RoundReferee directly while a headless control bar keeps time on a
 * manual clock. The referee answers through BotHost, which notes a time offer or countdown in a
 * flag and hands the end of the round straight back. play() looks at those flags at the top of its
 * loop and otherwise taps as a player would. Referee, bar and host live for one call of play();
 * the report comes from counters kept on the way and from the final cards.
 */
#include "round/RoundBot.h"

#include <array>

#include "engine/core/Random.h"
#include "engine/services/Clock.h"
#include "round/HeadlessRoundViews.h"
#include "round/RoundReferee.h"

namespace {

class BotHost final : public RoundHost {
public:
    void playEffect(const char*) override {}
    void stopAllEffects() override {}
    void setMultiTouchEnable(bool) override {}
    void eventLog(const char*) override {}
    // The notification reaches the referee at once, as the round layer's observer does.
    void postGameOver() override {
        if (referee)
            referee->onGameOver();
    }
    // Only noted here, because the referee calls this from inside onNoTimeLeft; play() answers
    // once that call has returned.
    void showBuyTimeOffer() override { offerPending = true; }
    void showBuyTimeReadyGo() override { readyGoPending = true; }
    void showRoundOver(const ResultMetaEx&, bool) override {}

    // Null until play() has built the referee, whose constructor itself needs this host.
    RoundReferee* referee = nullptr;
    bool offerPending = false;
    bool readyGoPending = false;
};

class BotControlBar final : public HeadlessControlBar {
public:
    using HeadlessControlBar::HeadlessControlBar;
    void onNextBall0(int number) override {
        // Includes the balls the referee draws by itself after the last daub, which
        // nextBallRequests leaves out.
        ++ballsDrawn;
        HeadlessControlBar::onNextBall0(number);
    }
    int ballsDrawn = 0;
};

}  // namespace

RoundBotReport RoundBot::play() {
    engine::ManualClock clock;
    engine::ClockScope clockScope(clock);
    // Must come before the referee is built: its constructor already draws balls, cards and
    // powerups from the shared generator.
    engine::Rand48::shared().seed(m_options.seed);

    BotHost host;
    RoundReferee referee(m_stage, m_options.cardCount, m_options.blockPercent, m_data, host,
                         m_options.diagnostics);
    host.referee = &referee;
    BotControlBar bar(referee.cardCount(), referee, referee, m_stage.m_duration);
    // The bar takes the referee as its delegate and the referee takes the bar as its view, so this
    // link can be made only once both exist.
    referee.attachViews(&bar, m_options.bonusPool);
    engine::Rand48 playerChoices(m_options.seed ^ 0x5EEDL);
    int decidedBall = -1;  // the last ball the player chose to daub or to miss
    bool missed = false;

    RoundBotReport report;
    std::array<int, RoundReferee::kMaxCards> daubsChecked{};
    bar.addTableLayers0();
    double startedAt = clock.now();
    bar.onGameStart();

    while (!referee.isOver() && report.steps < kMaxSteps) {
        ++report.steps;
        // An answered offer uses up a step but no virtual time, since the continue skips the
        // clock's advance.
        if (host.offerPending) {
            host.offerPending = false;
            if (m_options.buyTime) {
                ++report.timeBought;
                referee.onBuyTimeSuccess();
                // Bought time leaves the timer paused until the countdown ends. There is no
                // countdown to wait for here, so prepareEnd() follows at once and restarts it.
                if (host.readyGoPending) {
                    host.readyGoPending = false;
                    referee.prepareEnd();
                }
            } else {
                referee.onBuyTimeFail();
            }
            continue;
        }

        if (m_options.usePowerups && bar.powerupButtonEnabled()) {
            ++report.powerupsUsed;
            referee.onTapPowerup();
        }

        int ball = referee.currentBall();
        if (ball != decidedBall) {
            decidedBall = ball;
            // Rolled once per ball: at 25 percent the values 0 to 24 overlook it. At 0 nothing is
            // drawn.
            missed = m_options.missPercent > 0 && playerChoices.next() % 100 < m_options.missPercent;
            report.ballsMissed += missed ? 1 : 0;
        }
        for (const CardMetaEx& card : referee.cards()) {
            if (missed)
                break;
            if (RoundReferee::isBlackout(card))
                continue;
            int cell = card.undaubedCellOf(ball);
            if (cell < 0)
                continue;
            ++report.daubs;
            referee.onTapCell(card.m_index, cell, nullptr);
            // Daubing the last open cell with this number makes the referee draw the next ball
            // itself, and an instant win may end the round, so the other cards must not be tapped
            // for the old ball.
            if (referee.currentBall() != ball || referee.isOver())
                break;
        }

        for (const CardMetaEx& card : referee.cards()) {
            if (referee.isOver())
                break;
            // Only a card with new daubs can have a new pattern.
            int shown = bar.headlessTable(card.m_index).daubsShown();
            if (shown == daubsChecked[static_cast<std::size_t>(card.m_index)])
                continue;
            daubsChecked[static_cast<std::size_t>(card.m_index)] = shown;
            if (!RoundReferee::isBlackout(card) && referee.hasUncalledPattern(card.m_index)) {
                ++report.bingoCalls;
                referee.onTapBingoBtn(card.m_index, nullptr);
            }
        }
        if (referee.isOver())
            break;

        // A ball that came by itself this step is looked at in the next one. A player who missed the
        // ball asks for the next one (refused, with its time penalty, when a card holds the number)
        // and finds the number in the next step.
        bool leftToDaub = referee.currentBall() != ball || referee._isContainUnmatched(referee.currentBall());
        if (missed) {
            // decidedBall keeps its value, so if the ball stays, the next step daubs it without a
            // second roll.
            missed = false;
            ++report.nextBallRequests;
            referee.onTapNextBall();
        } else if (!leftToDaub) {
            ++report.nextBallRequests;
            referee.onTapNextBall();
        }

        clock.advance(m_options.secondsPerStep);
        bar.tick();
    }

    report.roundSeconds = clock.now() - startedAt;
    report.ballsDrawn = bar.ballsDrawn;
    report.result = referee.takeResult();
    bool allBlackedOut = true;
    for (const CardMetaEx& card : referee.cards())
        allBlackedOut = allBlackedOut && RoundReferee::isBlackout(card);
    // Blackout is tested first; a declined offer is known by showRoundOver() being false. Whatever
    // is left, a stop at kMaxSteps included, counts as TimeUp.
    if (allBlackedOut)
        report.end = RoundBotReport::End::AllBlackedOut;
    else if (!referee.showRoundOver())
        report.end = RoundBotReport::End::OfferDeclined;
    else
        report.end = RoundBotReport::End::TimeUp;
    return report;
}
