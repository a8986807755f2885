/*
 * Holds the rules of one round: it deals the cards, draws balls, judges taps and bingo calls, runs
 * powerups and decides when the round is over. A tap on the called number flows through onTapCell
 * to _updateCell2Matched, then to powerup charging and, when no open card still needs the number,
 * to the next ball. Bit masks and counts derived from the cards speed up the checks, so each
 * change to a cell, powerup or claim must update them too. The end is announced through
 * postGameOver and scored in onGameOver.
 */
#include "round/RoundReferee.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "engine/services/Log.h"
#include "round/CardDealing.h"
#include "round/RoundRandom.h"
#include "round/RoundResult.h"

// The round's diagnostic lines; switched off for the bot and the benchmark.
#define ROUND_LOG(...)                \
    do {                              \
        if (m_log_enabled)            \
            engine::log(__VA_ARGS__); \
    } while (0)

namespace {

constexpr int kXpRollLimit = 70;          // a daub earns XP when its roll is at most this (71 in 100)
constexpr int kCollectionRollLimit = 70;  // a round hides a collection item when its roll is at most this
constexpr int kStartingChestLimit = 30;   // a starting powerup is a chest when its roll is below this
constexpr int kDiamondCards = 2;          // only the first two cards can hold the diamond
constexpr int kDiamondEarlyBalls = 10;    // the first diamond of a pool comes within this many balls
constexpr int kMaxDiamondNumber = 5;

// Indexed by a card's bingo count less one, so it needs an entry for each count up to
// CardMetaEx::kMaxBingos.
const char* const kBingoCountEvents[] = {"BINGO_1_COUNT", "BINGO_2_COUNT", "BINGO_3_COUNT", "BINGO_4_COUNT"};

// A cell of the round, small so that candidate lists are cheap to build and shift.
struct CellRef {
    uint8_t card;
    uint8_t cell;
};

}  // namespace

// Holds back the end of the round while a daub is in progress. Daubs nest, because an instant win
// or a free powerup daubs further cells, so only the outermost scope sends the pending
// notification. Sent earlier, it could have the round scored before the daub had added its XP and
// powerups.
class RoundReferee::DaubScope {
public:
    explicit DaubScope(RoundReferee& referee) : m_referee(referee) { ++m_referee.m_daub_depth; }
    ~DaubScope() {
        if (--m_referee.m_daub_depth == 0 && m_referee.m_game_over_due) {
            m_referee.m_game_over_due = false;
            m_referee.m_host.postGameOver();
        }
    }
    DaubScope(const DaubScope&) = delete;
    DaubScope& operator=(const DaubScope&) = delete;

private:
    RoundReferee& m_referee;
};

RoundReferee::RoundReferee(const RoundStage& stage, int cardCount, int blockPercent, RoundPlayerData& data,
                           RoundHost& host, bool diagnostics)
    : m_data(data), m_host(host), m_log_enabled(diagnostics) {
    ROUND_LOG("read block percent:%d", blockPercent);
    m_withhold_enabled = blockPercent != 0;
    // The three decimal digits say how many balls may be withheld per card before its second,
    // third and fourth bingo: 213 gives 2, 1 and 3. A value of 0 switches withholding off.
    int first = blockPercent / 100;
    int second = (blockPercent - 100 * first) / 10;
    int third = blockPercent - 100 * first - 10 * second;
    m_withhold[0] = first;
    m_withhold[1] = second;
    m_withhold[2] = third;

    m_stage_no = stage.m_stage_id;
    m_card_count = std::clamp(cardCount, 1, kMaxCards);
    m_stage = stage;

    m_current_ball = -1;
    m_show_round_over = true;
    m_input_enabled = true;
    m_charge_count = 0;
    m_time_offered = false;
    m_charged.clear();
    // With an empty inventory charging starts out switched off, and onPowerupCharging does not
    // leave NO_POWERUP again.
    m_charge_status = m_data.getPowerupCount() == 0 ? NO_POWERUP : CHARGING;

    // Comes last because dealing reads the stage, the card count and the withhold digits set
    // above.
    initGameData();
}

// Either view may be null: every use is guarded and the rules run on without it. The pointers are
// kept but not owned, so the views must stay alive as long as the referee may call them.
void RoundReferee::attachViews(RoundControlView* controlBar, BonusPoolView* bonusPool) {
    m_buttons = controlBar;
    m_bonus_pool_layer = bonusPool;
}

// Deals the round in a fixed order: balls, then each card's powerups and numbers, then the
// collection item and the diamond. All draws come from one generator, so moving a step changes the
// round that a given seed produces.
void RoundReferee::initGameData() {
    card_dealing::BallArray order;
    card_dealing::randBalls(order);
    m_balls.assign(order);

    for (int i = 0; i < m_card_count; ++i) {
        // Between 1 and the stage's value: a value of 3 gives 1, 2 or 3 powerups. A value of 0
        // still gives 1, because indexBelow(0) returns 0.
        int n = round_random::indexBelow(m_stage.m_credit_each_credit_powerup) + 1;
        StartingPowerups powerups = randDefaultPowerups(n);

        CardMetaEx card;
        card.m_index = i;
        card.m_block_2nd = m_withhold[0];
        card.m_block_3rd = m_withhold[1];
        card.m_block_4th = m_withhold[2];

        card_dealing::CardNumbers numbers;
        card_dealing::randACard(numbers);
        for (int j = 0; j < bingo_patterns::kCellsPerCard; ++j) {
            CellMetaEx cell;
            cell.m_number = numbers[static_cast<std::size_t>(j)];
            cell.m_card_index = i;
            cell.m_cell_index = j;
            cell.m_status = CELL_NORMAL;
            for (const PowerupEx& powerup : powerups)
                if (powerup.m_cell_index == j)
                    cell.m_cell_powerups.push_back(powerup);
            card.m_cells.push_back(cell);
        }
        m_cards.push_back(card);
    }

    if (round_random::percentRoll() <= kCollectionRollLimit) {
        RoundPlayerData::CollectionItems unowned;
        m_data.unownedCollectionItems(m_stage_no, unowned);
        // The card is drawn even when no item is left to hide, and before the item is; both draws
        // shift the ones that follow.
        int k = round_random::indexBelow(m_card_count);
        if (!unowned.empty()) {
            const CollectionItemEx& item =
                unowned[static_cast<std::size_t>(round_random::indexBelow(static_cast<int>(unowned.size())))];
            m_cards[static_cast<std::size_t>(k)].m_card_items.push_back(item);
        }
    }

    // Needs the finished cards, since it looks for cells without a powerup, and the shuffled
    // balls, since it may move one forward.
    checkAndPlaceBonusPoolPowerup();
}

// --- balls ---

void RoundReferee::onTapNextBall() {
    if (m_game_over_posted)
        return;
    m_host.playEffect("music/next_ball");
    // The request is refused while a card still in play has this number undaubed. Before the first
    // draw the ball is -1, which no count covers, so the first request goes through.
    if (_isContainUnmatched(m_current_ball)) {
        if (m_buttons)
            m_buttons->onNextBall0Error();
        return;
    }
    drawNextBall();
}

// Takes the front ball, then puts it back and takes another for as long as a card wants it
// withheld. The view hears only of the ball finally chosen.
void RoundReferee::drawNextBall() {
    // A round is limited by time, never by balls: after 75 draws the numbers start over.
    if (m_balls.empty()) {
        card_dealing::BallArray order;
        card_dealing::randBalls(order);
        m_balls.assign(order);
    }
    m_current_ball = m_balls.popFront();

    // Every withhold decrements a counter, so this ends.
    while (m_withhold_enabled) {
        bool withheld = false;
        // Stops at the first card that withholds the ball, so one refusal costs one counter on one
        // card. Cards that are blacked out or have no counter left are passed over before the
        // costlier check.
        for (const CardMetaEx& card : m_cards) {
            if (isBlackout(card) || (card.m_block_2nd == 0 && card.m_block_3rd == 0 && card.m_block_4th == 0))
                continue;
            if (needBlockBingo(card, m_current_ball)) {
                withheld = true;
                break;
            }
        }
        if (!withheld)
            break;
        // The ball goes to the end and two random swaps with the last place scatter it among the
        // remaining ones, so it can still come later. If it was the last ball it is drawn again at
        // once, and the loop ends when the counters are used up.
        m_balls.pushBack(m_current_ball);
        for (int swaps = 0; swaps < 2; ++swaps) {
            std::size_t size = m_balls.size();
            std::size_t i = static_cast<std::size_t>(round_random::indexBelow(static_cast<int>(size)));
            m_balls.swap(i, size - 1);
        }
        m_current_ball = m_balls.popFront();
    }

    ROUND_LOG("next ball:%d", m_current_ball);
    // Cell taps are ignored until this is set again. It is cleared before the view is told, so
    // that nothing set during the view's call is overwritten.
    m_input_enabled = false;
    if (m_buttons)
        m_buttons->onNextBall0(m_current_ball);
}

namespace {

// Guards the index into m_open_holders; the -1 that stands for no ball yet is rejected.
bool isBallNumber(int number) {
    return number >= 1 && number < static_cast<int>(RoundReferee::kNumberSlots);
}

}  // namespace

// Rebuilds every cache from the cards. In the masks bit j stands for cell j, and in the pattern
// sets a bit stands for a pattern. m_open_holders counts, per number, the undaubed cells on cards
// still in play; markMatched and noteBlackout must use the same conditions when they subtract from
// it.
void RoundReferee::refreshCaches() const {
    m_open_holders.fill(0);
    for (std::size_t i = 0; i < m_cards.size(); ++i) {
        const CardMetaEx& card = m_cards[i];
        unsigned powered = 0;
        for (std::size_t j = 0; j < card.m_cells.size(); ++j) {
            const CellMetaEx& cell = card.m_cells[j];
            if (!cell.m_cell_powerups.empty())
                powered |= 1u << j;
            if (!isBlackout(card) && !cell.isMatched() && isBallNumber(cell.m_number))
                ++m_open_holders[static_cast<std::size_t>(cell.m_number)];
        }
        m_matched_masks[i] = card.matchedMask();
        m_powered_masks[i] = powered;
        m_complete_patterns[i] = bingo_patterns::completeBits(m_matched_masks[i]);
        m_claimed_patterns[i] = card.m_patterns.bits();
    }
    m_caches_stale = false;
}

// Checks the step-by-step cache updates against a full rebuild. Stale caches pass, as they are
// rebuilt before use. The rebuilt values stay in place afterwards, so a difference shows up in one
// call and is gone in the next.
bool RoundReferee::cachesAgreeWithCards() const {
    if (m_caches_stale)
        return true;
    auto matched = m_matched_masks;
    auto powered = m_powered_masks;
    auto complete = m_complete_patterns;
    auto claimed = m_claimed_patterns;
    auto holders = m_open_holders;
    refreshCaches();
    return matched == m_matched_masks && powered == m_powered_masks && complete == m_complete_patterns &&
           claimed == m_claimed_patterns && holders == m_open_holders;
}

// An index out of range gives 0, the mask of a card with nothing daubed.
unsigned RoundReferee::matchedMaskOf(int card) const {
    if (card < 0 || card >= static_cast<int>(m_cards.size()))
        return 0;
    if (m_caches_stale)
        refreshCaches();
    return m_matched_masks[static_cast<std::size_t>(card)];
}

bool RoundReferee::hasUncalledPattern(int card) const {
    if (card < 0 || card >= static_cast<int>(m_cards.size()))
        return false;
    if (m_caches_stale)
        refreshCaches();
    const std::size_t slot = static_cast<std::size_t>(card);
    // Complete patterns minus claimed ones: with complete 0110 and claimed 0010, 0100 remains and
    // a call would succeed.
    return (m_complete_patterns[slot] & ~m_claimed_patterns[slot]) != 0;
}

// Compares addresses, not just indices: a copy of a card can carry the same index but different
// cells, and the caches describe only the cards held here.
bool RoundReferee::isOwnCard(const CardMetaEx& card) const {
    return card.m_index >= 0 && card.m_index < static_cast<int>(m_cards.size()) &&
           &card == &m_cards[static_cast<std::size_t>(card.m_index)];
}

// Sets the daubed state and keeps the caches in step, with no powerup, XP or view involved. Stale
// caches are left alone, since the later rebuild will see the new status.
void RoundReferee::markMatched(int card, int cell) {
    CardMetaEx& target = m_cards[static_cast<std::size_t>(card)];
    CellMetaEx& daubed = target.m_cells[static_cast<std::size_t>(cell)];
    bool wasMatched = daubed.isMatched();
    daubed.m_status = CELL_MATCHED;
    if (m_caches_stale)
        return;
    std::size_t slot = static_cast<std::size_t>(card);
    // completeBitsWith gets the mask without the new cell, just as in needBlockBingo, so the
    // cell's bit is added only afterwards.
    m_complete_patterns[slot] =
        bingo_patterns::completeBitsWith(m_complete_patterns[slot], m_matched_masks[slot], cell);
    m_matched_masks[slot] |= 1u << cell;
    // Subtracts only what refreshCaches would have counted. Daubing a cell twice, or one on a
    // blacked-out card, must not lower the count, or the next ball could come while another card
    // still needs the number.
    if (!wasMatched && !isBlackout(target) && isBallNumber(daubed.m_number))
        --m_open_holders[static_cast<std::size_t>(daubed.m_number)];
}

// Call after changing a cell's powerup list. claimAndPlacePowerup picks free cells from this mask,
// so an outdated bit would hide a free cell or offer a taken one.
void RoundReferee::notePowerups(int card, int cell) {
    if (m_caches_stale)
        return;
    unsigned& powered = m_powered_masks[static_cast<std::size_t>(card)];
    if (m_cards[static_cast<std::size_t>(card)]
            .m_cells[static_cast<std::size_t>(cell)]
            .m_cell_powerups.empty())
        powered &= ~(1u << cell);
    else
        powered |= 1u << cell;
}

// Takes the card's undaubed numbers out of the counts, so that a finished card no longer holds up
// the next ball. Call it once, at the moment the card blacks out; a second call would subtract the
// same cells again.
void RoundReferee::noteBlackout(int card) {
    if (m_caches_stale)
        return;
    for (const CellMetaEx& cell : m_cards[static_cast<std::size_t>(card)].m_cells)
        if (!cell.isMatched() && isBallNumber(cell.m_number))
            --m_open_holders[static_cast<std::size_t>(cell.m_number)];
}

// Decides whether drawing this number now would give the card a further bingo too early, and if so
// uses up one withhold. With one claimed pattern and a ball that completes a second, k is 2; a
// m_block_2nd of 2 drops to 1 and the ball is withheld. The answer is therefore not free of side
// effects: asking twice can cost two withholds.
bool RoundReferee::needBlockBingo(const CardMetaEx& card, int number) {
    // The card as it would be with `number` daubed; the real cells stay as they are.
    unsigned mask = 0;
    unsigned claimed = 0;
    unsigned complete = 0;
    if (isOwnCard(card)) {
        if (m_caches_stale)
            refreshCaches();
        std::size_t slot = static_cast<std::size_t>(card.m_index);
        mask = m_matched_masks[slot];
        claimed = m_claimed_patterns[slot];
        complete = m_complete_patterns[slot];
    } else {
        mask = card.matchedMask();
        claimed = card.m_patterns.bits();
        complete = bingo_patterns::completeBits(mask);
    }
    int cell = card.cellOfNumber(number);
    // A number that is not on the card, or is already daubed, leaves the complete patterns as they
    // are.
    if (cell >= 0 && (mask & (1u << cell)) == 0)
        complete = bingo_patterns::completeBitsWith(complete, mask, cell);

    // Patterns claimed earlier plus those complete with this ball, called yet or not.
    int k = std::min(bingo_patterns::countBits(claimed | complete), CardMetaEx::kMaxBingos);
    // The first bingo is not withheld, nor is a ball that leaves the card at the count it already
    // has.
    if (k <= 1 || k == card.m_bingos)
        return false;

    if (card.m_index < 0 || card.m_index >= static_cast<int>(m_cards.size()))
        return false;
    // The card passed in may be a copy, so the counter is taken from the referee's own card with
    // that index.
    CardMetaEx& real = m_cards[static_cast<std::size_t>(card.m_index)];
    int* counter = nullptr;
    if (k == 2)
        counter = &real.m_block_2nd;
    else if (k == 3)
        counter = &real.m_block_3rd;
    else
        counter = &real.m_block_4th;
    if (*counter > 0) {
        --*counter;
        return true;
    }
    return false;
}

// Answers from the holder counts instead of searching the cards. It guards both a request for the
// next ball and the automatic draw after a daub.
bool RoundReferee::_isContainUnmatched(int number) const {
    ROUND_LOG("_isContainUnmatched:%d", number);
    if (m_caches_stale)
        refreshCaches();
    if (isBallNumber(number) && m_open_holders[static_cast<std::size_t>(number)] > 0) {
        ROUND_LOG("_isContainUnmatched: true");
        return true;
    }
    ROUND_LOG("_isContainUnmatched: false");
    return false;
}

// --- taps and bingo calls ---

bool RoundReferee::validCell(int card, int cell) const {
    return card >= 0 && card < static_cast<int>(m_cards.size()) && cell >= 0 &&
           cell < bingo_patterns::kCellsPerCard;
}

// Uses the caller's table, else asks the control bar for it. The result can be null, so test it
// before use.
CardTableView* RoundReferee::tableOf(int card, CardTableView* given) const {
    if (given)
        return given;
    return m_buttons ? m_buttons->getTableLayerBy(card) : nullptr;
}

void RoundReferee::onTapCell(int card, int cell, CardTableView* table) {
    if (m_game_over_posted || !validCell(card, cell) || !m_input_enabled)
        return;
    CardMetaEx& target = m_cards[static_cast<std::size_t>(card)];
    CellMetaEx& tapped = target.m_cells[static_cast<std::size_t>(cell)];
    if (isBlackout(target) || tapped.isMatched())
        return;

    // The centre needs no ball. It is only marked: no charge, XP roll, bonus pool coin or next
    // ball follows from it.
    if (cell == kCentreCell) {
        markMatched(card, cell);
        return;
    }

    if (tapped.m_number == m_current_ball) {
        // Opened here as well as in _updateCell2Matched, so an end caused by the daub is announced
        // only after charging and the possible next ball are done.
        DaubScope daub(*this);
        _updateCell2Matched(card, cell);
        onPowerupCharging();
        // The last open cell with this number brings the next ball without a tap. The daub may
        // have ended the round through an instant win, in which case no ball is drawn.
        if (!m_game_over_posted && !_isContainUnmatched(m_current_ball))
            onTapNextBall();
        return;
    }

    tapped.m_status = CELL_INVALID;
    if (CardTableView* view = tableOf(card, table))
        view->onTapCellInvalid(card, cell);
}

// Daubs a cell with all its consequences: pool bonus, powerup, XP and the view's update. Taps,
// free powerups and instant wins all come through here, so it can run nested inside itself.
// Charging is left to onTapCell, so cells daubed by a powerup do not charge the next one.
void RoundReferee::_updateCell2Matched(int card, int cell) {
    if (!validCell(card, cell))
        return;
    DaubScope daub(*this);
    // The pool grows by one per daubed cell, but only once its first diamond has been claimed.
    if (m_data.getBonusPoolClaimedCount(m_stage_no) != 0) {
        m_data.addBonusPoolBonus(m_stage_no, 1);
        int32_t bonus = m_data.getBonusPoolBonus(m_stage_no);
        if (m_bonus_pool_layer)
            m_bonus_pool_layer->updateBonusCoins(bonus);
    }

    CardMetaEx& target = m_cards[static_cast<std::size_t>(card)];
    CellMetaEx& daubed = target.m_cells[static_cast<std::size_t>(cell)];
    // Must happen before the powerup acts. An instant win daubs the undaubed cells of its line,
    // and would daub this cell a second time if it were still open.
    markMatched(card, cell);

    if (!daubed.m_cell_powerups.empty()) {
        // Only the first powerup in the cell takes effect.
        PowerupEx first = daubed.m_cell_powerups.front();
        switch (first.type) {
            case POWERUP_TIMER:
                if (m_buttons)
                    m_buttons->addExtraTime(kTimerPowerupSeconds);
                break;
            case POWERUP_INSTANT_WIN:
                onInstantWin(card, cell);
                break;
            case POWERUP_DIAMOND: {
                CardTableView* view = tableOf(card, nullptr);
                onClaimedBonusPowerup(view ? view->getCellPos(card, cell) : engine::Vec2{});
                break;
            }
            // The remaining kinds do nothing at once; they are collected on the card.
            default:
                target.m_claimed_powerups.push_back(first);
                break;
        }
    }

    // Drawn after the powerup has acted, so the cells daubed by an instant win make their rolls
    // before this one. A roll of 70 still earns XP, 71 does not.
    bool showXp = round_random::percentRoll() <= kXpRollLimit;
    if (CardTableView* view = tableOf(card, nullptr))
        view->onTapCellMatched(card, cell, showXp);
    if (showXp)
        target.m_xp_won += m_stage.m_xp_each_cell;
}

// Claims every complete pattern not yet claimed, so a single call can raise the card's count by
// more than one. A call that finds nothing new is reported to the table as an error and changes
// nothing on the card.
void RoundReferee::onTapBingoBtn(int card, CardTableView* table) {
    if (m_game_over_posted || card < 0 || card >= static_cast<int>(m_cards.size()))
        return;
    CardMetaEx& called = m_cards[static_cast<std::size_t>(card)];
    if (isBlackout(called))
        return;

    FixedList<BingoPattern, bingo_patterns::kCount> fresh;
    unsigned mask = matchedMaskOf(card);
    for (const BingoPattern& pattern : bingo_patterns::kAll) {
        if (!called.m_patterns[pattern.id] && CardMetaEx::isComplete(pattern, mask)) {
            called.m_patterns[pattern.id] = true;
            fresh.push_back(pattern);
        }
    }
    // Only the claimed set changes here, so it is copied over without a rebuild.
    if (!m_caches_stale)
        m_claimed_patterns[static_cast<std::size_t>(card)] = called.m_patterns.bits();
    int claimed = called.m_patterns.countClaimed();

    CardTableView* view = tableOf(card, table);
    if (fresh.empty()) {
        if (view)
            view->onBingError(card);
        return;
    }
    bool wasBlackout = isBlackout(called);
    called.m_bingos = std::min(claimed, CardMetaEx::kMaxBingos);
    // The count is capped and may have just reached blackout. Testing for the change makes sure
    // the open numbers are subtracted once.
    if (!wasBlackout && isBlackout(called))
        noteBlackout(card);
    if (view)
        view->onBingo(card, fresh.span(), called.m_bingos);
    // At least one pattern is claimed at this point, so the index cannot fall below 0.
    m_host.eventLog(kBingoCountEvents[called.m_bingos - 1]);
    if (allBlackedOut())
        postGameOver();
}

bool RoundReferee::allBlackedOut() const {
    for (const CardMetaEx& card : m_cards)
        if (!isBlackout(card))
            return false;
    return true;
}

// --- clock, buy-time offer, pauses and the end ---

void RoundReferee::onNoTimeLeft() {
    if (m_game_over_posted)
        return;
    // Time is offered once per round; the next time the clock runs out, the round ends.
    if (m_time_offered) {
        postGameOver();
        return;
    }
    m_time_offered = true;
    pauseGame();
    m_host.stopAllEffects();
    m_host.showBuyTimeOffer();
}

// The seconds are added now, but the timer stays paused while the countdown is shown; prepareEnd()
// starts it again.
void RoundReferee::onBuyTimeSuccess() {
    if (m_game_over_posted)
        return;
    m_host.showBuyTimeReadyGo();
    if (m_buttons) {
        m_buttons->addTime(kBoughtSeconds);
        m_buttons->updateClockUI();
    }
}

void RoundReferee::prepareEnd() {
    if (m_game_over_posted)
        return;
    resumeGame();
    if (m_buttons) {
        m_buttons->replayLast10effect();
        m_buttons->replayCurrentBall(m_current_ball);
    }
}

void RoundReferee::onBuyTimeFail() {
    if (m_game_over_posted)
        return;
    // Handed on to showRoundOver, and tells a declined offer apart from the other endings.
    m_show_round_over = false;
    postGameOver();
}

void RoundReferee::resumeRound() {
    ROUND_LOG("bonus cmp call back");
    // A diamond's animation can outlive the round (its daub may have blacked out the last card):
    // the clock must not start again then.
    if (m_game_over_posted)
        return;
    if (m_buttons) {
        m_buttons->replayLast10effect();
        m_buttons->replayCurrentBall(m_current_ball);
    }
    resumeGame();
}

// Stops the timer and multi-touch together; resumeGame undoes both. Cell taps are not blocked
// here, as onTapCell looks at m_input_enabled instead.
void RoundReferee::pauseGame() {
    m_host.setMultiTouchEnable(false);
    if (m_buttons)
        m_buttons->pauseTimer();
}

void RoundReferee::resumeGame() {
    m_host.setMultiTouchEnable(true);
    if (m_buttons)
        m_buttons->resumeTimer();
}

void RoundReferee::postGameOver() {
    if (m_game_over_posted)
        return;
    // Set before anything is announced, so that taps, ball requests and clock calls are refused
    // from here on, even when the notification itself waits for the end of a daub.
    m_game_over_posted = true;
    if (m_daub_depth > 0)
        m_game_over_due = true;
    else
        m_host.postGameOver();
}

void RoundReferee::onGameOver() {
    // Scoring hands out the results, so a repeated notification must not run it again.
    if (m_scored)
        return;
    // Also set here, in case the end arrives without having gone through postGameOver.
    m_game_over_posted = true;
    m_scored = true;
    pauseGame();
    m_result = round_result::calcRoundResult(cards(), m_stage, m_data, m_log_enabled);
    m_host.showRoundOver(m_result, m_show_round_over);
}

// --- powerups ---

RoundReferee::StartingPowerups RoundReferee::randDefaultPowerups(int n) const {
    // Each position is removed once used, so no cell gets two starting powerups, and the loop
    // stops early if n exceeds the free cells. The centre is left out.
    FixedList<int, bingo_patterns::kCellsPerCard - 1> freePositions;
    for (int cell = 0; cell < bingo_patterns::kCellsPerCard; ++cell)
        if (cell != kCentreCell)
            freePositions.push_back(cell);

    StartingPowerups powerups;
    for (int i = 0; i < n && !freePositions.empty(); ++i) {
        int roll = round_random::percentRoll();
        // Rolls 0 to 29 give a chest, 30 to 99 a coin.
        POWERUP_ITEM_TYPE kind = roll < kStartingChestLimit ? POWERUP_CHEST : POWERUP_COIN;
        std::size_t at =
            static_cast<std::size_t>(round_random::indexBelow(static_cast<int>(freePositions.size())));
        powerups.push_back(PowerupEx(kind, freePositions[at]));
        freePositions.erase(at);
    }
    ROUND_LOG("rand default powerup size:%d", n);
    return powerups;
}

// Hides a diamond in a random cell of the first two cards, skipping the centre and cells that
// already hold a powerup. Nothing happens if the stage's pool does not allow one or no cell is
// free.
void RoundReferee::checkAndPlaceBonusPoolPowerup() {
    if (!m_data.canPlaceBonusPool(m_stage_no))
        return;

    FixedList<CellRef, kDiamondCards * bingo_patterns::kCellsPerCard> candidates;
    int cardsWithDiamond = std::min(kDiamondCards, static_cast<int>(m_cards.size()));
    for (int card = 0; card < cardsWithDiamond; ++card) {
        const CardMetaEx& candidateCard = m_cards[static_cast<std::size_t>(card)];
        for (int cell = 0; cell < bingo_patterns::kCellsPerCard; ++cell)
            if (cell != kCentreCell &&
                candidateCard.m_cells[static_cast<std::size_t>(cell)].m_cell_powerups.empty())
                candidates.push_back({static_cast<uint8_t>(card), static_cast<uint8_t>(cell)});
    }
    if (candidates.empty())
        return;

    CellRef chosen =
        candidates[static_cast<std::size_t>(round_random::indexBelow(static_cast<int>(candidates.size())))];
    CellMetaEx& diamondCell =
        m_cards[static_cast<std::size_t>(chosen.card)].m_cells[static_cast<std::size_t>(chosen.cell)];
    diamondCell.m_cell_powerups.push_back(PowerupEx(POWERUP_DIAMOND));
    notePowerups(chosen.card, chosen.cell);

    // The pool's first diamond must come early, or a new player would rarely see one.
    if (m_data.getBonusPoolClaimedCount(m_stage_no) == 0) {
        // Balls are taken from the front, so an index is a place in the drawing order. If the
        // diamond's number is at index 42 and r is 3, the swap makes it the fourth ball in line.
        // This works because no ball has been drawn yet.
        int j = m_balls.positionOf(diamondCell.m_number);
        int r = round_random::indexBelow(kDiamondEarlyBalls);
        if (j >= 0 && r < static_cast<int>(m_balls.size()))
            m_balls.swap(static_cast<std::size_t>(r), static_cast<std::size_t>(j));
    }
}

// Moves the charge on by one daub of the called number. CHARGING counts up to kChargeSteps and
// then picks a powerup, the next daub turns CHARGED into CHARGED_WAITING, and COOLDOWN counts back
// down to 0 before charging starts again. The bar is refreshed in every case, changed or not.
void RoundReferee::onPowerupCharging() {
    switch (m_charge_status) {
        case CHARGING:
            if (m_data.getPowerupCount() == 0) {
                m_charge_count = 0;
                m_charge_status = NO_POWERUP;
                break;
            }
            m_charge_count += 1;
            if (m_charge_count >= kChargeSteps) {
                m_charged.clear();
                // The kind is chosen now, but leaves the player's inventory only when it is used
                // in claimAndPlacePowerup. If none is available, charging ends for the round.
                int kind = m_data.getAvailiablePowerupFromUser();
                if (kind != POWERUP_NONE) {
                    m_charged.push_back(PowerupEx(static_cast<POWERUP_ITEM_TYPE>(kind)));
                    m_charge_status = CHARGED;
                } else {
                    m_charge_count = 0;
                    m_charge_status = NO_POWERUP;
                }
            }
            break;
        case CHARGED:
            m_charge_status = CHARGED_WAITING;
            break;
        case COOLDOWN:
            // onTapPowerup has already taken off one step: with a kChargeSteps of 3, the count
            // stands at 2 and two more daubs bring back CHARGING.
            m_charge_count -= 1;
            if (m_charge_count <= 0) {
                m_charge_count = 0;
                m_charge_status = CHARGING;
            }
            break;
        case CHARGED_WAITING:
        case NO_POWERUP:
            break;
    }
    showCharging();
}

void RoundReferee::showCharging() {
    if (m_buttons)
        m_buttons->updateCharging0(m_charge_status, m_charge_count, m_charged.span());
}

void RoundReferee::onTapPowerup() {
    // The button is only enabled while charged; anything else is an out-of-turn call.
    if (m_game_over_posted || m_charged.empty() ||
        (m_charge_status != CHARGED && m_charge_status != CHARGED_WAITING))
        return;
    // The used powerup stays in m_charged until the next charge replaces it; the bar only shows the
    // charged list while charged.
    claimAndPlacePowerup();
    // Cells daubed while placing the powerup do not go through onPowerupCharging, so the count is
    // still the one reached at full charge.
    m_charge_status = COOLDOWN;
    m_charge_count -= 1;
    if (m_buttons) {
        m_buttons->onTapBtnPowerup0();
        m_buttons->updateCharging0(COOLDOWN, m_charge_count, {});
    }
}

void RoundReferee::claimAndPlacePowerup() {
    if (m_charged.empty())
        return;
    PowerupEx powerup = m_charged.front();
    m_data.subPowerup(powerup);  // used up now, even if no cell can take it

    // The candidates, in card and cell order, as one bit set per card: cells without powerups and
    // not daubed, on cards still in play. The n-th candidate of the list is the n-th set bit.
    if (m_caches_stale)
        refreshCaches();
    constexpr unsigned kAllCells = (1u << bingo_patterns::kCellsPerCard) - 1;
    std::array<unsigned, kMaxCards> candidates{};
    int candidateCount = 0;
    for (std::size_t i = 0; i < m_cards.size(); ++i) {
        if (isBlackout(m_cards[i]))
            continue;
        // Bits set in either mask are excluded; kAllCells cuts off the high bits that the
        // inversion turns on.
        candidates[i] = ~(m_matched_masks[i] | m_powered_masks[i]) & kAllCells;
        candidateCount += bingo_patterns::countBits(candidates[i]);
    }

    int toPlace = cellsPlacedBy(powerup.type);
    for (int placed = 0; placed < toPlace && candidateCount > 0; ++placed) {
        // Picks evenly over all cards. With 3 candidates on the first card and 5 on the second, at
        // = 4 skips the first card and leaves 1, the second candidate of the second card.
        // candidateCount must equal the number of set bits, or the walk would run past the last
        // card.
        int at = round_random::indexBelow(candidateCount);
        std::size_t card = 0;
        while (bingo_patterns::countBits(candidates[card]) <= at) {
            at -= bingo_patterns::countBits(candidates[card]);
            ++card;
        }
        unsigned bits = candidates[card];
        // Each pass clears the lowest set bit, so the wanted candidate ends up lowest and
        // countr_zero gives its cell.
        for (int skipped = 0; skipped < at; ++skipped)
            bits &= bits - 1;
        int cell = std::countr_zero(bits);
        candidates[card] &= ~(1u << cell);
        --candidateCount;

        int cardIndex = static_cast<int>(card);
        // Stored before the daub below, because _updateCell2Matched reads the cell's powerup to
        // apply it.
        m_cards[card].m_cells[static_cast<std::size_t>(cell)].m_cell_powerups.push_back(powerup);
        notePowerups(cardIndex, cell);
        if (isFreePowerup(powerup.type))
            _updateCell2Matched(cardIndex, cell);
        if (m_buttons)
            m_buttons->placeCellPowerup(cardIndex, cell, powerup);
    }
}

// Completes the first unclaimed pattern that runs through the cell, in the order of kAll, and
// calls the bingo for the player. Cells daubed on the way set off their own powerups. One line is
// completed per instant win; if every pattern through the cell is claimed, nothing happens.
void RoundReferee::onInstantWin(int card, int cell) {
    if (!validCell(card, cell) || isBlackout(m_cards[static_cast<std::size_t>(card)]))
        return;
    for (const BingoPattern& pattern : bingo_patterns::kAll) {
        const CardMetaEx& target = m_cards[static_cast<std::size_t>(card)];
        if (target.m_patterns[pattern.id] || !isContainCellInLine(pattern.cells, cell))
            continue;
        // Other instant wins in the line are spent with it, so they cannot fire in turn.
        resetInstantWinPowerupInLine(pattern.cells, card);
        for (int lineCell : pattern.cells)
            if (!m_cards[static_cast<std::size_t>(card)]
                     .m_cells[static_cast<std::size_t>(lineCell)]
                     .isMatched())
                _updateCell2Matched(card, lineCell);
        // Goes through the ordinary call, so other patterns these daubs completed are claimed too,
        // and a last blackout ends the round.
        onTapBingoBtn(card, tableOf(card, nullptr));
        return;
    }
}

void RoundReferee::resetInstantWinPowerupInLine(std::span<const int> pattern, int card) {
    if (card < 0 || card >= static_cast<int>(m_cards.size()))
        return;
    CardMetaEx& target = m_cards[static_cast<std::size_t>(card)];
    for (int cell : pattern) {
        if (cell < 0 || cell >= bingo_patterns::kCellsPerCard)
            continue;
        CellMetaEx& lineCell = target.m_cells[static_cast<std::size_t>(cell)];
        // Daubed cells keep their powerup, among them the instant win that is firing now.
        if (!lineCell.m_cell_powerups.empty() && !lineCell.isMatched() &&
            lineCell.m_cell_powerups.front().type == POWERUP_INSTANT_WIN) {
            lineCell.m_cell_powerups.clear();
            notePowerups(card, cell);
        }
    }
}

void RoundReferee::onClaimedBonusPowerup(engine::Vec2 point) {
    m_host.stopAllEffects();
    // Counts the diamond being claimed: 0 earlier claims give 1, and 4 or more give 5.
    int n = std::min(m_data.getBonusPoolClaimedCount(m_stage_no) + 1, kMaxDiamondNumber);
    if (m_bonus_pool_layer)
        m_bonus_pool_layer->onClaimedDiamoind(point, n);
}
