#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "round/ResultMetaEx.h"

namespace engine {
class Node;
class Scene;
}  // namespace engine
class ButtonsLayer;
struct CardMetaEx;
class GameMainLayer;
class SelectCardSceneLayer;
class SelectLevelSceneLayer;

// Plays a number of rounds from the lobby the way a player would: it looks at the screen after each
// frame and answers with touches (stage, card count, tips and dialogs, the result sequence), and
// plays the round with the round bot's rules. One JSON line per finished round goes to `out`.
// It picks the best unlocked stage it can afford one card of, then the most cards it can pay for,
// and stops with a clear line when no round is affordable.
class Autoplay {
public:
    Autoplay(int rounds, std::FILE* out) : m_rounds(rounds), m_out(out) {}

    // Called after every frame. Returns false once it has nothing more to do (the program ends).
    bool afterFrame(double virtualNow);

    int roundsPlayed() const { return m_played; }
    // The exit status the program should end with: 0 when the rounds were played or stopped for a
    // reason of the game's (nothing affordable), 1 when the game got stuck.
    int exitStatus() const { return m_status; }

private:
    enum class Phase { Lobby, Cards, Round, AfterRound };

    void tap(engine::Vec2 point);
    bool answerDialogs(engine::Scene* scene);
    void inLobby(SelectLevelSceneLayer& lobby, double now);
    void inCards(SelectCardSceneLayer& cards, double now);
    void inRound(GameMainLayer& round, double now);
    // How a step's choices reach the round: by touches on its screens, or directly.
    struct RoundMoves {
        std::function<void(int card, int cell)> daub;
        std::function<void(int card)> callBingo;
        std::function<void()> nextBall;
        // Whether a card may hold a pattern not looked at yet; none: every card may.
        std::function<bool(const CardMetaEx& card)> mayHaveNewPattern;
    };
    void playByTouches(GameMainLayer& round, ButtonsLayer& bar, const std::function<void()>& noteBall);
    // The round's rules without its screens (a build that shows none): the same choices, made directly.
    void playWithoutScreens(GameMainLayer& round, const std::function<void()>& noteBall);
    // One step: every card's cell of the current ball, bingo on every card with an uncalled pattern,
    // then the next ball when nothing is left to daub.
    void playStep(GameMainLayer& round, const RoundMoves& moves, const std::function<void()>& noteBall);
    void finishRound();
    void stop(const std::string& why, int status);

    int m_rounds;
    std::FILE* m_out;
    int m_played = 0;
    int m_status = 0;
    bool m_done = false;
    bool m_started = false;
    Phase m_phase = Phase::Lobby;
    double m_nextAction = 0;
    engine::Scene* m_lastScene = nullptr;
    double m_sceneSince = 0;

    // The round in progress.
    GameMainLayer* m_round = nullptr;
    int m_stage = 0;
    int m_cards = 0;
    int m_ballsDrawn = 0;
    int m_lastBall = 0;
    std::vector<int> m_daubsChecked;
    bool m_scored = false;
    ResultMetaEx m_result;
    double m_roundOverAt = 0;
};
