/*
 * Counts a round's time down by the whole seconds that passed between ticks and tells the screen
 * which warnings to sound. start() and resume() set the reference second and tick() moves it on,
 * so paused seconds are not charged. The played marks are shared by tick() and penalty(), so that
 * one does not repeat the other's warning.
 */
#include "round/RoundClock.h"

#include "engine/services/Clock.h"

void RoundClock::start() {
    m_last_tick = engine::clock().seconds();
    m_running = true;
}

void RoundClock::resume() {
    m_last_tick = engine::clock().seconds();
    m_running = true;
}

RoundClock::Cues RoundClock::tick() {
    Cues cues;
    if (!m_running)
        return cues;
    // Cues are judged on the time before this tick's deduction. Several ticks may see the same
    // value, which is why the marks are needed.
    float before = m_remaining;
    if (before > 10.0f) {
        m_last10_played = false;
        cues.stopLast10 = true;
    }
    if (before >= 10.0f && before < 10.1f && !m_last10_played) {
        m_last10_played = true;
        cues.playLast10 = true;
    }
    if (before >= 15.0f && before < 15.1f && !m_last15_played) {
        m_last15_played = true;
        cues.playLast15 = true;
    }
    int64_t now = engine::clock().seconds();
    bool wentBack = now < m_last_tick;
    m_remaining -= static_cast<float>(now - m_last_tick);
    if (m_remaining <= 0.0f || wentBack) {
        m_remaining = 0.0f;
        m_running = false;
        cues.stopLast10 = true;
        cues.ranOut = true;
    }
    m_last_tick = now;
    return cues;
}

void RoundClock::addTime(float seconds) {
    if (m_remaining < 0.0f)
        m_remaining = 0.0f;
    m_remaining += seconds;
}

RoundClock::Cues RoundClock::penalty() {
    Cues cues;
    float t = m_remaining;
    // From 12 the penalty lands on 9, past the window tick() looks at, so the cue is given here;
    // from 13 it lands on 10 and the next tick gives it.
    if (t > 10.0f && t - kPenaltySeconds < 10.0f && !m_last10_played) {
        m_last10_played = true;
        cues.playLast10 = true;
    }
    if (t >= 15.0f && t - kPenaltySeconds < 15.0f && !m_last15_played) {
        m_last15_played = true;
        cues.playLast15 = true;
    }
    m_remaining -= kPenaltySeconds;
    return cues;
}

bool RoundClock::replayLast10() {
    if (m_remaining <= 10.0f) {
        m_last10_played = true;
        return true;
    }
    return false;
}
