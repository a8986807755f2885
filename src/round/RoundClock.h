#pragma once

#include <cstdint>

// The round clock: remaining seconds, counted down in whole wall-clock seconds (engine::clock())
// at each tick, so time in the background counts too; only pause() stops it. It also keeps the
// "last 15 / last 10 seconds" warning marks so every screen that shows the clock warns alike.
class RoundClock {
public:
    static constexpr float kPenaltySeconds = 3.0f;
    static constexpr float kTickInterval = 0.5f;

    // What a tick or a penalty asks the screen to do.
    struct Cues {
        bool playLast10 = false;
        bool playLast15 = false;
        bool stopLast10 = false;
        bool ranOut = false;  // the time is up: the clock has stopped at 0
    };

    explicit RoundClock(float durationSeconds = 0.0f) : m_remaining(durationSeconds) {}

    // Starts counting from now.
    void start();
    // One tick (every 0.5 s while running). A wall clock that went backwards ends the time.
    Cues tick();
    void pause() { m_running = false; }
    void resume();
    // A negative remaining time is first set to 0.
    void addTime(float seconds);
    // The 3-second penalty (false bingo, refused next ball); the time may go below 0, and the
    // next tick ends it then.
    Cues penalty();
    // Whether the last-10 warning should sound again after a pause (10 s or less left).
    bool replayLast10();

    float remaining() const { return m_remaining; }
    bool running() const { return m_running; }

private:
    float m_remaining = 0.0f;
    int64_t m_last_tick = 0;
    bool m_running = false;
    bool m_last10_played = false;
    bool m_last15_played = false;
};
