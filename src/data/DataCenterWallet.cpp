// Balances and the powerup inventory.
#include <limits>

#include "app/Util.h"
#include "data/DataCenterEx.h"
#include "engine/services/Log.h"
#include "persist/SaveStore.h"

namespace {

// Amounts come from tables and purchases, but a 64-bit wrap would turn a rich player poor:
// saturate instead of overflowing.
int64_t saturatingAdd(int64_t a, int64_t b) {
    // The builtin stores the wrapped result in sum and returns true on overflow. A sum can only
    // overflow when both operands share a sign, so the sign of b alone tells which limit was
    // passed: the maximum plus 1 stays at the maximum, the minimum plus -1 at the minimum.
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    }
    return sum;
}

// Subtraction turns the test round: only taking away a negative b can pass the maximum, and only a
// positive b can pass the minimum.
int64_t saturatingSub(int64_t a, int64_t b) {
    int64_t difference = 0;
    if (__builtin_sub_overflow(a, b, &difference)) {
        return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    }
    return difference;
}

}  // namespace

int64_t DataCenterEx::getXpCount() const {
    return m_profile.m_xp;
}
int64_t DataCenterEx::getCoinsCount() const {
    return m_profile.m_coin;
}
int64_t DataCenterEx::getCreditCount() const {
    return m_profile.m_credit;
}

void DataCenterEx::addXP(int64_t n) {
    m_profile.m_xp = saturatingAdd(m_profile.m_xp, n);
    saveProfile();
}

void DataCenterEx::addCoins(int64_t n) {
    engine::log("add coins:%lld", static_cast<long long>(n));
    m_profile.m_coin = saturatingAdd(m_profile.m_coin, n);
    saveProfile();
}

void DataCenterEx::addCredit(int64_t n) {
    engine::log("add credits:%lld", static_cast<long long>(n));
    m_profile.m_credit = saturatingAdd(m_profile.m_credit, n);
    saveProfile();
}

// Spends coins only when the balance covers the whole amount. With 100 coins, 100 succeeds and
// leaves 0, while 101 returns false with neither the balance nor the save touched. Callers must
// look at the result, or check the balance first.
bool DataCenterEx::subCoins(int64_t n) {
    engine::log("sub coins count:%lld", static_cast<long long>(n));
    if (m_profile.m_coin < n) {
        return false;
    }
    m_profile.m_coin = saturatingSub(m_profile.m_coin, n);
    saveProfile();
    return true;
}

// Follows the same all-or-nothing rule as subCoins, on the credit balance.
bool DataCenterEx::subCredit(int64_t n) {
    if (m_profile.m_credit < n) {
        return false;
    }
    m_profile.m_credit = saturatingSub(m_profile.m_credit, n);
    saveProfile();
    return true;
}

int64_t DataCenterEx::getPowerupXpCount() const {
    return m_powerups.powerup_xp;
}
int64_t DataCenterEx::getPowerupCoinCount() const {
    return m_powerups.powerup_coin;
}
int64_t DataCenterEx::getPowerupCreditCount() const {
    return m_powerups.powerup_credit;
}
int64_t DataCenterEx::getPowerupChestCount() const {
    return m_powerups.powerup_chest;
}
int64_t DataCenterEx::getPowerupPayout2Count() const {
    return m_powerups.powerup_payout2;
}
int64_t DataCenterEx::getPowerupFree1Count() const {
    return m_powerups.powerup_free1;
}
int64_t DataCenterEx::getPowerupFree2Count() const {
    return m_powerups.powerup_free2;
}
int64_t DataCenterEx::getPowerupFree3Count() const {
    return m_powerups.powerup_free3;
}
int64_t DataCenterEx::getPowerupFree4Count() const {
    return m_powerups.powerup_free4;
}
int64_t DataCenterEx::getPowerupInstantWinCount() const {
    return m_powerups.powerup_instantwin;
}
int64_t DataCenterEx::getPowerupTimerCount() const {
    return m_powerups.powerup_timer;
}

// Adds up the count of every kind, so three of one kind and two of another give 5. The list is
// written out by hand: a new field in PowerupsInfo is missed here until it is added.
int64_t DataCenterEx::getPowerupCount() const {
    const PowerupsInfo& p = m_powerups;
    const int64_t counts[] = {p.powerup_xp,      p.powerup_coin,       p.powerup_credit, p.powerup_chest,
                              p.powerup_payout2, p.powerup_free1,      p.powerup_free2,  p.powerup_free3,
                              p.powerup_free4,   p.powerup_instantwin, p.powerup_timer};
    int64_t total = 0;
    for (int64_t count : counts) {
        total = saturatingAdd(total, count);
    }
    return total;
}

// Makes n independent draws, so the same kind can come up more than once. Each draw adds one
// through _updatePowerup; an n of 0 or less draws nothing.
void DataCenterEx::addNormalPowerup(int64_t n) {
    engine::log("add normal powerup:%lld", static_cast<long long>(n));
    SaveStore::SaveScope scope(m_sync);  // n saves of the counts, one flush
    for (int64_t i = 0; i < n; ++i) {
        _updatePowerup(PowerupEx(static_cast<POWERUP_ITEM_TYPE>(randPowerupNormal())), 1);
    }
}

// Works like addNormalPowerup but draws from the elite table.
void DataCenterEx::addElitePowerup(int64_t n) {
    engine::log("add elite powerup:%lld", static_cast<long long>(n));
    SaveStore::SaveScope scope(m_sync);  // n saves of the counts, one flush
    for (int64_t i = 0; i < n; ++i) {
        _updatePowerup(PowerupEx(static_cast<POWERUP_ITEM_TYPE>(randPowerupElite())), 1);
    }
}

// The cutoffs are cumulative, and each test sees only the rolls the earlier ones let through, so
// their ascending order matters. A kind's share is the gap to the cutoff before it: POWERUP_COIN
// takes 18 to 35, which is 18 values, and POWERUP_CREDIT takes 54 to 65, which is 12. Moving one
// cutoff changes the share of the kind after it too.
int DataCenterEx::randPowerupNormal() {
    const int r = Util::percentRoll();
    if (r <= 17) {
        return POWERUP_FREE1;
    }
    if (r <= 35) {
        return POWERUP_COIN;
    }
    if (r <= 53) {
        return POWERUP_CHEST;
    }
    if (r <= 65) {
        return POWERUP_CREDIT;
    }
    if (r <= 81) {
        return POWERUP_TIMER;
    }
    if (r <= 91) {
        return POWERUP_XP;
    }
    return POWERUP_PAYOUT2;
}

// Uses the same cumulative scheme: 30 to 59 gives POWERUP_FREE3, 60 to 89 gives POWERUP_FREE4, and
// only a roll above 89 reaches the instant win.
int DataCenterEx::randPowerupElite() {
    const int r = Util::percentRoll();
    if (r <= 29) {
        return POWERUP_FREE2;
    }
    if (r <= 59) {
        return POWERUP_FREE3;
    }
    if (r <= 89) {
        return POWERUP_FREE4;
    }
    return POWERUP_INSTANT_WIN;
}

// Rolls twice: the first roll picks the table, elite from 65 up, and the chosen function rolls
// afresh for the kind. Reusing the first roll would cut off part of each table.
int DataCenterEx::randPowerup() {
    if (Util::percentRoll() > 64) {
        return randPowerupElite();
    }
    return randPowerupNormal();
}

// Maps a kind to its counter inside m_powerups. The pointer refers to the live field, so writing
// through it changes the inventory, but nothing is saved until savePowerups runs. A kind without a
// case gives null.
int64_t* DataCenterEx::powerupCountFor(int kind) {
    switch (kind) {
        case POWERUP_INSTANT_WIN:
            return &m_powerups.powerup_instantwin;
        case POWERUP_FREE3:
            return &m_powerups.powerup_free3;
        case POWERUP_FREE4:
            return &m_powerups.powerup_free4;
        case POWERUP_FREE2:
            return &m_powerups.powerup_free2;
        case POWERUP_XP:
            return &m_powerups.powerup_xp;
        case POWERUP_PAYOUT2:
            return &m_powerups.powerup_payout2;
        case POWERUP_CHEST:
            return &m_powerups.powerup_chest;
        case POWERUP_CREDIT:
            return &m_powerups.powerup_credit;
        case POWERUP_COIN:
            return &m_powerups.powerup_coin;
        case POWERUP_TIMER:
            return &m_powerups.powerup_timer;
        case POWERUP_FREE1:
            return &m_powerups.powerup_free1;
        default:
            return nullptr;
    }
}

// Single path for gains and uses alike, with the sign of delta telling them apart. A kind without
// a counter changes nothing, though the counts are still saved.
void DataCenterEx::_updatePowerup(PowerupEx p, int64_t delta) {
    if (int64_t* count = powerupCountFor(p.type)) {
        *count = saturatingAdd(*count, delta);
    }
    savePowerups();
}

void DataCenterEx::subPowerup(PowerupEx p) {
    _updatePowerup(p, -1);
}

int DataCenterEx::getAvailiablePowerupFromUser() {
    return randOnePowerupFromUser();
}

// Picks among the kinds the player holds, not among single powerups: 50 of one kind and 1 of
// another make a list of two entries. Nothing is used up here; that is left to subPowerup.
int DataCenterEx::randOnePowerupFromUser() {
    static constexpr int kOrder[] = {POWERUP_TIMER, POWERUP_XP,    POWERUP_PAYOUT2, POWERUP_INSTANT_WIN,
                                     POWERUP_FREE4, POWERUP_FREE3, POWERUP_FREE2,   POWERUP_FREE1,
                                     POWERUP_COIN,  POWERUP_CHEST, POWERUP_CREDIT};
    std::vector<int> owned;
    for (int kind : kOrder) {
        // The dereference relies on every kind in kOrder having a case in powerupCountFor. A kind
        // added here without one would dereference null.
        if (*powerupCountFor(kind) != 0) {
            owned.push_back(kind);
        }
    }
    // With nothing owned there is no entry to index, so this return has to come before the random
    // pick.
    if (owned.empty()) {
        return POWERUP_NONE;
    }
    return owned[Util::randomIndex(owned.size())];
}
