#pragma once

#include <cstdint>
#include <functional>

namespace engine {

// A 48-bit linear congruential generator with exactly the C library's srand48/lrand48 semantics,
// so that a seed gives the same sequence on every platform. Not thread-safe: game thread only.
class Rand48 {
public:
    // The state lrand48 starts from when srand48 was never called.
    static constexpr uint64_t kUnseededState = 0x1234ABCD330EULL;

    Rand48() = default;
    explicit Rand48(long seedValue) { seed(seedValue); }

    // srand48: the low 32 bits of the seed become the high 32 bits of the state.
    void seed(long seedValue);
    // lrand48: the next value, in [0, 2^31).
    long next();

    uint64_t state() const { return m_state; }
    void setState(uint64_t state) { m_state = state & kMask; }

    // Tests can replace the sequence (e.g. a generator that always returns 0); nullptr restores it.
    // While an override is set, the state does not move.
    void setOverride(std::function<long()> source);

    // The process-wide generator every random choice goes through.
    static Rand48& shared();

private:
    static constexpr uint64_t kMultiplier = 0x5DEECE66DULL;
    static constexpr uint64_t kIncrement = 0xB;
    static constexpr uint64_t kMask = (1ULL << 48) - 1;

    uint64_t m_state = kUnseededState;
    std::function<long()> m_override;
};

}  // namespace engine
