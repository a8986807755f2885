#pragma once

#include "round/ResultMetaEx.h"
#include "round/RoundPlayerData.h"
#include "round/RoundStage.h"
#include "round/RoundViews.h"

// Plays one round by the rules, without screens, on a virtual clock: each step it answers a time
// offer, uses a charged powerup, daubs the current ball on every card that holds it, calls bingo
// on every card with a completed pattern, asks for the next ball when nothing is left to daub
// (a ball that arrived by itself waits for the next step), and lets `secondsPerStep` of virtual
// time pass. The base of the autoplay mode and the economy
// report. Deterministic for a seed; it seeds the process-wide generator and installs its own
// clock for the length of play() (the previous clock is restored afterwards).
struct RoundBotOptions {
    long seed = 1;
    int cardCount = 6;
    int blockPercent = 0;  // the remote configuration's "block_percent"
    // Accept the time offer. Paying for it is the offer dialog's business: the report counts it.
    bool buyTime = false;
    // A player's pace: one ball looked at per step.
    double secondsPerStep = 1.0;
    // The round's diagnostic log lines.
    bool diagnostics = false;
    // Tap the powerup button whenever it is enabled.
    bool usePowerups = true;
    // A slow player: the share (0..100) of balls the player overlooks at first: instead of daubing,
    // it asks for the next ball (refused with the time penalty when a card holds the number) and
    // daubs the number one step later. The choice is the player's, not the game's: it comes from a
    // generator of the bot's own, so the round's own draws do not depend on what the player misses.
    int missPercent = 0;
    // The round's bonus pool view (not owned); null plays without one.
    BonusPoolView* bonusPool = nullptr;
};

struct RoundBotReport {
    enum class End { AllBlackedOut, TimeUp, OfferDeclined };

    ResultMetaEx result;
    End end = End::TimeUp;
    int ballsDrawn = 0;
    int daubs = 0;
    int bingoCalls = 0;
    int powerupsUsed = 0;
    int nextBallRequests = 0;
    int ballsMissed = 0;
    int timeBought = 0;
    double roundSeconds = 0;  // virtual seconds from the first ball to the end
    int steps = 0;
};

class RoundBot {
public:
    // A round stops after this many steps even if it never ended (a guard, not a rule).
    static constexpr int kMaxSteps = 100000;

    RoundBot(const RoundStage& stage, RoundPlayerData& data, const RoundBotOptions& options)
        : m_stage(stage), m_data(data), m_options(options) {}

    RoundBotReport play();

private:
    RoundStage m_stage;
    RoundPlayerData& m_data;
    RoundBotOptions m_options;
};
