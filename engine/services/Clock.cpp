/*
 * Supplies the time through one process-wide atomic pointer, where null selects the system clock.
 * The manual clock counts in integer microseconds, and its writers share a mutex while readers
 * need only the atomic.
 */
#include "engine/services/Clock.h"

#include <atomic>
#include <chrono>
#include <cmath>

namespace engine {
namespace {

SystemClock& systemClock() {
    static SystemClock instance;
    return instance;
}

std::atomic<Clock*>& installedClock() {
    static std::atomic<Clock*> installed{nullptr};
    return installed;
}

long long toMicros(double seconds) {
    return std::llround(seconds * 1e6);
}

}  // namespace

int64_t Clock::seconds() const {
    // Floor, not a plain cast, so times before the epoch round down too: -0.5 gives -1, not 0.
    return static_cast<int64_t>(std::floor(now()));
}

Clock& clock() {
    Clock* installed = installedClock().load(std::memory_order_acquire);
    return installed ? *installed : systemClock();
}

void setClock(Clock* replacement) {
    installedClock().store(replacement, std::memory_order_release);
}

double SystemClock::now() const {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since).count();
}

ManualClock::ManualClock(double start) : m_micros(toMicros(start)) {}

double ManualClock::now() const {
    return static_cast<double>(m_micros.load()) / 1e6;
}

void ManualClock::advance(double seconds) {
    std::lock_guard lock(m_advanceMutex);
    const double exact = seconds * 1e6 + m_residualMicros;
    const long long whole = std::llround(exact);
    // Three advances of 1/60 s add 16667, 16666 and 16667, exactly 50000; the remainders are about
    // -0.33, +0.33 and 0.
    m_residualMicros = exact - static_cast<double>(whole);
    m_micros.fetch_add(whole);
}

void ManualClock::set(double secondsSinceEpoch) {
    std::lock_guard lock(m_advanceMutex);
    // The remainder belongs to the time being replaced.
    m_residualMicros = 0;
    m_micros.store(toMicros(secondsSinceEpoch));
}

}  // namespace engine
