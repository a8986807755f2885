#include "data/Records.h"

BonusPoolInfo::BonusPoolInfo() {
    for (int stage = 1; stage <= 12; ++stage) {
        m_bonus[stage] = kStartingBonus;
        m_bonus_count[stage] = 0;
    }
}

InnerLevelEx::InnerLevelEx(int32_t creditsNeed, float duration, int32_t innerId)
    : m_credits_need(creditsNeed), m_duration(duration), m_inner_id(innerId) {}

InnerLevelEx::InnerLevelEx(const InnerLevelEx& other)
    : engine::Ref(),
      m_credits_need(other.m_credits_need),
      m_duration(other.m_duration),
      m_inner_id(other.m_inner_id) {}

InnerLevelEx& InnerLevelEx::operator=(const InnerLevelEx& other) {
    // The reference count belongs to this object's owners, not to its value.
    m_credits_need = other.m_credits_need;
    m_duration = other.m_duration;
    m_inner_id = other.m_inner_id;
    return *this;
}
