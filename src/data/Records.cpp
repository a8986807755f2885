/*
 * Gives the saved records their starting values, comparison and copying. Pool comparison goes
 * through lookups that treat an absent stage as 0, because plain map equality would tell such maps
 * apart.
 */
#include "data/Records.h"

// Only the pot and its count get entries; the start times and claimed counts stay absent and read
// as 0.
BonusPoolInfo::BonusPoolInfo() {
    for (int stage = 1; stage <= 12; ++stage) {
        m_bonus[stage] = kStartingBonus;
        m_bonus_count[stage] = 0;
    }
}

namespace {

// Uses find because operator[] would insert the key and cannot be called on a const map.
int32_t valueAt(const std::map<int, int32_t>& values, int stage) {
    const auto found = values.find(stage);
    return found == values.end() ? 0 : found->second;
}

// A map without stage 5 equals one holding 0 there; keys outside 1 to 12 are ignored.
bool sameStages(const std::map<int, int32_t>& a, const std::map<int, int32_t>& b) {
    for (int stage = 1; stage <= 12; ++stage) {
        if (valueAt(a, stage) != valueAt(b, stage)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool BonusPoolInfo::operator==(const BonusPoolInfo& other) const {
    return sameStages(m_last_time, other.m_last_time) && sameStages(m_claimed_count, other.m_claimed_count) &&
           sameStages(m_bonus, other.m_bonus) && sameStages(m_bonus_count, other.m_bonus_count);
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
