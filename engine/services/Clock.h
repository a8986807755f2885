#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

namespace engine {

// Every read of time in the engine and the game goes through the installed clock,
// so that the headless backend can run on virtual time.
class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since the Unix epoch, with sub-second precision.
    virtual double now() const = 0;
    // Whole seconds since the Unix epoch, as time() gives them.
    int64_t seconds() const;
};

// The process's clock: the system clock unless a backend or a test installed another.
Clock& clock();
// Installs `replacement` (not owned) or, with nullptr, the system clock again.
void setClock(Clock* replacement);

// Installs a clock for its lifetime and puts the previous one back.
class ClockScope {
public:
    explicit ClockScope(Clock& replacement) : m_previous(&clock()) { setClock(&replacement); }
    ~ClockScope() { setClock(m_previous); }
    ClockScope(const ClockScope&) = delete;
    ClockScope& operator=(const ClockScope&) = delete;

private:
    Clock* m_previous;
};

class SystemClock final : public Clock {
public:
    double now() const override;
};

// A clock that only moves when told to. Safe to read from any thread.
class ManualClock final : public Clock {
public:
    explicit ManualClock(double start = 1'800'000'000.0);
    double now() const override;
    void advance(double seconds);
    void set(double secondsSinceEpoch);

private:
    // Whole microseconds, so that reads from other threads are exact and lock-free.
    std::atomic<long long> m_micros;
    // What the advances so far fell short of a whole microsecond (or overshot it), carried into the next
    // advance: frames of 1/60 s would otherwise gain a third of a microsecond each, and the clock would
    // drift ahead of the time the frames were given.
    std::mutex m_advanceMutex;
    double m_residualMicros = 0;
};

}  // namespace engine
