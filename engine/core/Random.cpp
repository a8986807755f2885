#include "engine/core/Random.h"

#include <utility>

namespace engine {

void Rand48::seed(long seedValue) {
    const uint64_t low32 = static_cast<uint64_t>(seedValue) & 0xFFFFFFFFULL;
    m_state = (low32 << 16) | 0x330E;
}

long Rand48::next() {
    if (m_override) {
        return m_override();
    }
    m_state = (kMultiplier * m_state + kIncrement) & kMask;
    return static_cast<long>(m_state >> 17);
}

void Rand48::setOverride(std::function<long()> source) {
    m_override = std::move(source);
}

Rand48& Rand48::shared() {
    // Never destroyed, so late users during shutdown still get a generator.
    static Rand48* generator = new Rand48();
    return *generator;
}

}  // namespace engine
