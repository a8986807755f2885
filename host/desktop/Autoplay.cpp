/*
 * Drives the game as a bot, one small action at a time, from a hook that runs after each frame.
 * afterFrame looks up which screen the running scene holds and hands over to the matching handler,
 * which makes its move and sets m_nextAction, the earliest time for the next one. In a round, both
 * play modes fill a RoundMoves with callbacks and share playStep, so the rules exist once and only
 * the way a move reaches the round differs. The result is copied while the round's layer still
 * exists and written out later, once the card selection or the lobby is back.
 */
#include "Autoplay.h"

#include <algorithm>

#include "app/ConnectErrorDlgLayer.h"
#include "data/DataCenterEx.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/core/Transition.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/services/Texture2D.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Sprite.h"
#include "lobby/SelectCardSceneLayer.h"
#include "lobby/SelectLevelSceneLayer.h"
#include "round/GameMainLayer.h"
#include "round/HeadlessRoundViews.h"
#include "round_ui/ButtonsLayer.h"
#include "round_ui/CardsControlLayer.h"
#include "round_ui/TableLayer.h"
#include "widgets/LayerDialog.h"

namespace {

// A player's pace: screens get a moment to settle, the round is looked at once a second.
constexpr double kScreenPause = 0.4;
constexpr double kRoundStep = 1.0;
// A finished round that leads nowhere for this long has stuck the game.
constexpr double kStuckAfter = 60.0;

// Depth first, the root itself included. Visibility is not looked at here, unlike in collectIn, so
// a hidden screen is found too. Gives null for a null root or when nothing matches.
template <class T>
T* findIn(engine::Node* root) {
    if (!root)
        return nullptr;
    if (auto* found = dynamic_cast<T*>(root))
        return found;
    for (const auto& child : root->children()) {
        if (T* found = findIn<T>(child.get()))
            return found;
    }
    return nullptr;
}

// A hidden node ends the search of its whole branch, because its children are not on the screen
// either. Parents are added before their children and siblings in child order, which answerDialogs
// relies on when it walks the list backwards.
template <class T>
void collectIn(engine::Node* root, std::vector<T*>& out) {
    if (!root || !root->isVisible())
        return;
    if (auto* found = dynamic_cast<T*>(root))
        out.push_back(found);
    for (const auto& child : root->children())
        collectIn<T>(child.get(), out);
}

engine::Vec2 centreOf(const engine::Node* item) {
    const engine::Size size = item->contentSize();
    return item->convertToWorldSpace({size.width / 2, size.height / 2});
}

// An item that is no sprite item, or has no texture, gives an empty name. None of wayOut's words
// match that, so such an item can only be its fallback.
std::string pictureOf(engine::MenuItem* item) {
    auto* sprite = dynamic_cast<engine::MenuItemSprite*>(item);
    auto* picture = sprite ? dynamic_cast<engine::Sprite*>(sprite->normalImage()) : nullptr;
    return picture && picture->texture() ? picture->texture()->name() : "";
}

// The button a player uses to get a box out of the way: skip, close, no, else the first one.
engine::MenuItem* wayOut(engine::Menu* menu) {
    // The menu's order decides, not the order of the words: an item whose picture contains "_no"
    // wins over a "skip" item that comes after it. Hidden and disabled items are passed over, and
    // null comes back when no item is left.
    engine::MenuItem* first = nullptr;
    for (const auto& child : menu->children()) {
        auto* item = dynamic_cast<engine::MenuItem*>(child.get());
        if (!item || !item->isVisible() || !item->isEnabled())
            continue;
        const std::string picture = pictureOf(item);
        for (const char* word : {"skip", "close", "_no", "tryagain"}) {
            if (picture.find(word) != std::string::npos)
                return item;
        }
        if (!first)
            first = item;
    }
    return first;
}

// A stage or card count that has no entry gives 0.
int32_t priceOf(int stageId, int cards) {
    const DataCenterEx& center = *DataCenterEx::sharedCenter();
    auto stage = center.m_stages.find(stageId);
    if (stage == center.m_stages.end())
        return 0;
    auto level = stage->second.m_inner_levels.find(cards);
    return level == stage->second.m_inner_levels.end() ? 0 : level->second.m_credits_need;
}

// The best stage the player can play one card of: the highest unlocked stage within the credits.
int bestAffordableStage() {
    const DataCenterEx& center = *DataCenterEx::sharedCenter();
    // Counting down makes the first match the highest stage. Stage ids start at 1, which leaves 0
    // free to mean that no stage qualifies.
    for (int stage = SelectLevelSceneLayer::kStageCount; stage >= 1; --stage) {
        if (SelectLevelSceneLayer::isStageUnlocked(stage, center.getXpCount()) &&
            center.getCreditCount() >= priceOf(stage, 1))
            return stage;
    }
    return 0;
}

// Two items a and b give ["a","b"], and an empty list gives [].
std::string jsonList(const std::vector<std::string>& items) {
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i) {
        if (i)
            out += ",";
        out += "\"" + items[i] + "\"";
    }
    return out + "]";
}

}  // namespace

// Both phases carry the same touch id 0 and the same point, so they make up one press and release
// without movement.
void Autoplay::tap(engine::Vec2 point) {
    engine::Director* director = engine::Director::getInstance();
    director->handleDesignTouches(engine::TouchPhase::Began, {engine::TouchPoint{0, point}});
    director->handleDesignTouches(engine::TouchPhase::Ended, {engine::TouchPoint{0, point}});
}

// Ends the run early: afterFrame returns false from here on, and status becomes the exit status. A
// run that reaches its number of rounds does not pass through here and so writes no "stopped"
// line.
void Autoplay::stop(const std::string& why, int status) {
    std::fprintf(m_out, "{\"stopped\":\"%s\",\"rounds\":%d,\"coins\":%lld,\"credits\":%lld}\n", why.c_str(),
                 m_played, static_cast<long long>(DataCenterEx::sharedCenter()->getCoinsCount()),
                 static_cast<long long>(DataCenterEx::sharedCenter()->getCreditCount()));
    std::fflush(m_out);
    m_status = status;
    m_done = true;
}

// Taps at most once per call and returns true if it did, so the caller can pause before it looks
// again. Connection errors are handled ahead of the other dialogs.
bool Autoplay::answerDialogs(engine::Scene* scene) {
    std::vector<ConnectErrorDlgLayer*> errors;
    collectIn(scene, errors);
    for (ConnectErrorDlgLayer* error : errors) {
        // The box's scale has to reach 1 first, so nothing is tapped while it is still smaller
        // than its full size.
        if (error->isShowing() && error->box() && error->box()->scale() >= 1.0f && error->menu()) {
            if (engine::MenuItem* item = wayOut(error->menu())) {
                tap(centreOf(item));
                return true;
            }
        }
    }
    std::vector<LayerDialog*> dialogs;
    collectIn(scene, dialogs);
    // The last one on the stage takes touches first.
    for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it) {
        if (!(*it)->isRunning() || !(*it)->menu())
            continue;
        if (engine::MenuItem* item = wayOut((*it)->menu())) {
            tap(centreOf(item));
            return true;
        }
    }
    return false;
}

// The order of the checks matters. A round is handled before the pause is tested because inRound
// has to see every frame to count balls. Dialogs come before the lobby and the cards, since a tap
// meant for the screen behind could land on the dialog.
bool Autoplay::afterFrame(double now) {
    if (m_done)
        return false;
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* scene = director->runningScene();
    // The pointer is only compared, as a sign that the screen changed. Each change restarts the
    // pause, so a new scene is not tapped on its first frame.
    if (scene != m_lastScene) {
        m_lastScene = scene;
        m_sceneSince = now;
        m_nextAction = now + kScreenPause;
    }
    if (!scene || dynamic_cast<engine::TransitionScene*>(scene))
        return true;

    if (auto* round = findIn<GameMainLayer>(scene)) {
        inRound(*round, now);
        // inRound may have called stop, so m_done is read again after it.
        return !m_done;
    }
    // Reached only when the scene no longer holds the round's layer. The round counts as finished
    // once the player could choose the next one.
    if (m_phase == Phase::AfterRound) {
        if (findIn<SelectCardSceneLayer>(scene) || findIn<SelectLevelSceneLayer>(scene)) {
            finishRound();
            if (m_played >= m_rounds) {
                // The target is met, so the bot ends with m_status still 0.
                m_done = true;
                return false;
            }
        } else if (now - m_roundOverAt > kStuckAfter) {
            stop("the round ended but the game did not come back to the card selection or the lobby", 1);
            return false;
        }
    }
    if (now < m_nextAction)
        return true;
    if (answerDialogs(scene)) {
        m_nextAction = now + kScreenPause;
        return true;
    }
    if (auto* lobby = findIn<SelectLevelSceneLayer>(scene)) {
        inLobby(*lobby, now);
    } else if (auto* cards = findIn<SelectCardSceneLayer>(scene)) {
        inCards(*cards, now);
    }
    return !m_done;
}

// Makes one move per call and returns. The next call starts again from the current credits and
// carousel position, so no plan has to be kept between frames.
void Autoplay::inLobby(SelectLevelSceneLayer& lobby, double now) {
    m_phase = Phase::Lobby;
    DataCenterEx& center = *DataCenterEx::sharedCenter();
    if (!m_started) {
        m_started = true;
        // What the save held when the bot took over (on the error stream: the lines are the rounds').
        std::fprintf(stderr, "autoplay: start coins=%lld credits=%lld xp=%lld\n",
                     static_cast<long long>(center.getCoinsCount()),
                     static_cast<long long>(center.getCreditCount()),
                     static_cast<long long>(center.getXpCount()));
    }
    // The timed bonus first, when it is ready.
    if (engine::MenuItemSprite* collect = lobby.collectButton();
        collect && collect->isVisible() && collect->isEnabled()) {
        // Returning here lets the stage be chosen on a later call, when the credits are read
        // afresh.
        tap(centreOf(collect));
        m_nextAction = now + kScreenPause;
        return;
    }
    const int best = bestAffordableStage();
    if (best == 0) {
        // Running out of credits is a normal end of play, hence status 0.
        stop("not enough credits for any round", 0);
        return;
    }
    CoverFlow* flow = lobby.carousel();
    // While the carousel moves, its index and cover positions are still changing, so the bot waits
    // until the offset has reached its snap target. It looks again after 0.1 s instead of the
    // usual pause.
    const bool still = flow->motionState() != CoverFlow::kFling && flow->scrollOffset() == flow->snapTarget();
    if (!still) {
        m_nextAction = now + 0.1;
        return;
    }
    // Stages count from 1, covers and carousel indices from 0.
    const int target = best - 1;
    const int current = flow->currentIndex();
    engine::Sprite* cover = lobby.covers()[static_cast<size_t>(target)];
    if (current != target || std::abs(cover->position().x - 480) > 1) {
        // A tap a whole cover beside the centre turns the carousel by one stage that way.
        const int forward =
            (target - current + SelectLevelSceneLayer::kStageCount) % SelectLevelSceneLayer::kStageCount;
        // Takes the shorter way round the ring. With 10 stages, index 8 and target 1, forward is
        // (1 - 8 + 10) % 10 = 3, which is at most 5, so the tap goes to the right at 945. From 1
        // to 8 forward is 7, so it goes left at 15. Adding the stage count first keeps a negative
        // difference from giving a negative remainder.
        tap({forward <= SelectLevelSceneLayer::kStageCount / 2 ? 945.f : 15.f, 300.f});
        m_nextAction = now + kScreenPause;
        return;
    }
    // The wanted cover is in the middle now, so this tap lands on it. The pause is doubled for
    // taps that should lead to another screen.
    tap({480, 300});
    m_nextAction = now + 2 * kScreenPause;
}

void Autoplay::inCards(SelectCardSceneLayer& cards, double now) {
    m_phase = Phase::Cards;
    DataCenterEx& center = *DataCenterEx::sharedCenter();
    // Back from a round: a better stage may have opened (or this one become too dear) since.
    if (bestAffordableStage() != center.m_current_stage) {
        tap(centreOf(cards.homeItem()));
        m_nextAction = now + 2 * kScreenPause;
        return;
    }
    int count = 0;
    // Tries the largest count first and skips counts without a price. If four cards cost 20, three
    // have no price and two cost 10, a balance of 12 fails at 4, skips 3 and settles on 2.
    for (int k = SelectCardSceneLayer::kMaxCards; k >= 1; --k) {
        if (SelectCardSceneLayer::priceOf(k) > 0 &&
            center.getCreditCount() >= SelectCardSceneLayer::priceOf(k)) {
            count = k;
            break;
        }
    }
    if (count == 0) {
        // Not even one card here: back to the lobby, which picks a cheaper stage or stops.
        tap(centreOf(cards.homeItem()));
        m_nextAction = now + 2 * kScreenPause;
        return;
    }
    // The items are indexed from 0, so the item for two cards is at index 1.
    tap(centreOf(cards.cardItems()[static_cast<size_t>(count - 1)]));
    m_nextAction = now + 2 * kScreenPause;
}

void Autoplay::inRound(GameMainLayer& round, double now) {
    // A round is recognised by its layer's address. finishRound clears m_round, so a later layer
    // that happens to get the same address is still taken as a new round.
    if (m_round != &round) {
        m_round = &round;
        m_phase = Phase::Round;
        m_stage = round.stageRecord().m_stage_id;
        m_cards = round.cardCount();
        m_ballsDrawn = 0;
        m_lastBall = 0;
        m_scored = false;
        m_result = ResultMetaEx();
        // One entry per card, holding the number of daubs at its last pattern check. Starting at 0
        // means a card without daubs is not checked at all.
        m_daubsChecked.assign(static_cast<size_t>(m_cards), 0);
        m_nextAction = now + kRoundStep;
        // Its cards are paid, its result not booked yet (on the error stream: the lines are the results').
        std::fprintf(stderr, "autoplay: round %d started with %d cards\n", m_played + 1, m_cards);
    }
    // Counts a ball when the number differs from the last one seen: 12, 12, 47 counts two. It runs
    // every frame and again after moves, because a move can change the ball in the middle of a
    // step.
    auto noteBall = [this, &round] {
        if (round.currentBall() > 0 && round.currentBall() != m_lastBall) {
            m_lastBall = round.currentBall();
            ++m_ballsDrawn;
        }
    };
    noteBall();
    if (round.isOver()) {
        // The score may arrive some frames after the round is over. It is copied once, since
        // finishRound needs it when this layer has left the scene.
        if (!m_scored && round.isScored()) {
            m_scored = true;
            m_result = round.result();
            m_phase = Phase::AfterRound;
            m_roundOverAt = now;
        }
        if (m_phase == Phase::AfterRound && now - m_roundOverAt > kStuckAfter)
            stop("the round ended but no result screen followed", 1);
        return;
    }
    if (now < m_nextAction)
        return;
    // Set before the dialogs are tried, so answering one uses up the step and the daubs wait for
    // the next.
    m_nextAction = now + kRoundStep;
    // The first-play tips and the offer of more time are answered as a player would: skip, no.
    if (answerDialogs(engine::Director::getInstance()->runningScene()))
        return;
    if (!round.inputEnabled())
        return;

    // The type of the control bar decides the mode: with the real buttons on the screen the bot
    // taps, otherwise it calls the round directly.
    if (auto* screen = dynamic_cast<ButtonsLayer*>(round.controlBar())) {
        playByTouches(round, *screen, noteBall);
        return;
    }
    playWithoutScreens(round, noteBall);
}

void Autoplay::playByTouches(GameMainLayer& round, ButtonsLayer& bar, const std::function<void()>& noteBall) {
    // The cell and bingo positions below are the same for every card, so the right card must be
    // showing before the tap. A card already showing is not tapped again.
    auto showCard = [&bar, this](int card) {
        if (bar.getCurCardIndex() != card && bar.cardSwitcher())
            tap(bar.cardSwitcher()->buttonPosition(card));
    };
    if (engine::MenuItemSprite* powerup = bar.powerupButton(); powerup && powerup->isVisible() &&
                                                               powerup->isEnabled() &&
                                                               round.chargeStatus() == CharingStatus::CHARGED)
        tap({ButtonsLayer::kPowerupX, ButtonsLayer::kPowerupY});
    // The callbacks hold references to locals of this function, so they must not outlive the
    // playStep call. mayHaveNewPattern stays empty, which makes playStep check every card.
    RoundMoves moves;
    moves.daub = [&](int card, int cell) {
        showCard(card);
        tap(TableLayer::cellPosition(cell));
    };
    moves.callBingo = [&](int card) {
        showCard(card);
        tap({TableLayer::kTableX, TableLayer::kBingoButtonY});
    };
    moves.nextBall = [this] { tap({ButtonsLayer::kNextBallX, ButtonsLayer::kNextBallY}); };
    playStep(round, moves, noteBall);
}

void Autoplay::playWithoutScreens(GameMainLayer& round, const std::function<void()>& noteBall) {
    // Null when the bar is of another type. The power-up is then left alone and every card is
    // checked for patterns.
    auto* bar = dynamic_cast<HeadlessControlBar*>(round.controlBar());
    if (bar && bar->powerupButtonEnabled())
        round.onTapPowerup();
    RoundMoves moves;
    moves.daub = [&round](int card, int cell) { round.onTapCell(card, cell, nullptr); };
    moves.callBingo = [&round](int card) { round.onTapBingoBtn(card, nullptr); };
    moves.nextBall = [&round] { round.onTapNextBall(); };
    moves.mayHaveNewPattern = [this, bar](const CardMetaEx& card) {
        // Only a card with new daubs can have a new pattern.
        const size_t index = static_cast<size_t>(card.m_index);
        if (!bar || index >= m_daubsChecked.size())
            return true;
        const int shown = bar->headlessTable(card.m_index).daubsShown();
        if (shown == m_daubsChecked[index])
            return false;
        // The count is stored before the caller has looked for a pattern, so a true answer must be
        // followed by that check in the same step. With 3 daubs stored, 3 shown skips the card,
        // while 4 shown stores 4 and lets it be checked.
        m_daubsChecked[index] = shown;
        return true;
    };
    playStep(round, moves, noteBall);
}

void Autoplay::playStep(GameMainLayer& round, const RoundMoves& moves,
                        const std::function<void()>& noteBall) {
    // The whole step is about this ball. If a daub brings a new one, the first loop stops, because
    // the cells it would look for belong to the old ball.
    const int ball = round.currentBall();
    for (const CardMetaEx& card : round.cards()) {
        if (round.isOver() || round.currentBall() != ball)
            break;
        if (RoundReferee::isBlackout(card))
            continue;
        // Negative means that the card has no open cell for this ball.
        const int cell = card.undaubedCellOf(ball);
        if (cell < 0)
            continue;
        moves.daub(card.m_index, cell);
        noteBall();
    }
    // A second pass, so that bingo is called only after the daubs of all cards have been tried.
    for (const CardMetaEx& card : round.cards()) {
        if (round.isOver())
            break;
        if (moves.mayHaveNewPattern && !moves.mayHaveNewPattern(card))
            continue;
        if (!RoundReferee::isBlackout(card) && round.hasUncalledPattern(card.m_index))
            moves.callBingo(card.m_index);
    }
    if (round.isOver())
        return;
    noteBall();
    // A ball that changed during this step has not been daubed yet, so it is left for the next
    // step instead of being replaced by another draw.
    const bool leftToDaub = round.currentBall() != ball || round._isContainUnmatched(round.currentBall());
    if (!leftToDaub)
        moves.nextBall();
    noteBall();
}

// Moving m_phase off AfterRound keeps the same round from being counted again on the next frame.
// m_played goes up first, so the number printed matches the one announced when the round started.
void Autoplay::finishRound() {
    ++m_played;
    m_phase = Phase::Lobby;
    m_round = nullptr;
    const DataCenterEx& center = *DataCenterEx::sharedCenter();
    std::fprintf(
        m_out,
        "{\"round\":%d,\"stage\":%d,\"cards\":%d,\"balls_drawn\":%d,\"bingos\":%lld,\"credits_won\":%lld,"
        "\"coins_won\":%lld,\"xp_won\":%lld,\"chests\":%s,\"coins_after\":%lld,\"credits_after\":%lld}\n",
        m_played, m_stage, m_cards, m_ballsDrawn, static_cast<long long>(m_result.m_bingo_count),
        static_cast<long long>(m_result.m_credits), static_cast<long long>(m_result.m_coins),
        static_cast<long long>(m_result.m_xp), jsonList(m_result.m_chest_rewards).c_str(),
        static_cast<long long>(center.getCoinsCount()), static_cast<long long>(center.getCreditCount()));
    // Flushed per round, so a reader of the stream gets each line as the round ends.
    std::fflush(m_out);
}
