/*
 * Answers the round's player-data calls from small arrays, indexed by powerup kind or by stage id
 * minus one. A count asked for an unknown kind or stage is zero, and a change to one is dropped.
 * The random choices draw from round_random, so a seed replays only if the number and order of
 * draws stay the same.
 */
#include "round/MemoryRoundPlayerData.h"

#include "round/RoundRandom.h"

namespace {

// The order in which the data centre lists owned kinds before picking one at random.
constexpr POWERUP_ITEM_TYPE kOwnedKindOrder[] = {
    POWERUP_TIMER, POWERUP_XP,    POWERUP_PAYOUT2, POWERUP_INSTANT_WIN, POWERUP_FREE4,  POWERUP_FREE3,
    POWERUP_FREE2, POWERUP_FREE1, POWERUP_COIN,    POWERUP_CHEST,       POWERUP_CREDIT,
};

// Refuses POWERUP_NONE (-1) and POWERUP_DIAMOND (11), which have no slot in m_counts.
bool isInventoryKind(int kind) {
    return kind >= 0 && kind < MemoryRoundPlayerData::kKinds;
}

}  // namespace

MemoryRoundPlayerData::MemoryRoundPlayerData() {
    m_bonus.fill(1000);
    chestDraw = [](int) { return std::string("COINS_10"); };
}

int64_t MemoryRoundPlayerData::getPowerupCount() {
    int64_t total = 0;
    for (int64_t count : m_counts)
        total += count;
    return total;
}

int MemoryRoundPlayerData::getAvailiablePowerupFromUser() {
    POWERUP_ITEM_TYPE owned[kKinds];
    int ownedCount = 0;
    // A kind is listed once however many are owned: five XP and one COIN give two entries, not
    // six.
    for (POWERUP_ITEM_TYPE kind : kOwnedKindOrder)
        if (m_counts[static_cast<std::size_t>(kind)] != 0)
            owned[ownedCount++] = kind;
    // Returns before the draw, so owning nothing uses no generator value.
    if (ownedCount == 0)
        return POWERUP_NONE;
    return owned[round_random::indexBelow(ownedCount)];
}

void MemoryRoundPlayerData::subPowerup(const PowerupEx& powerup) {
    if (isInventoryKind(powerup.type))
        --m_counts[static_cast<std::size_t>(powerup.type)];
}

bool MemoryRoundPlayerData::canPlaceBonusPool(int stageId) {
    if (m_forced_placement >= 0)
        return m_forced_placement == 1;
    int32_t claimed = getBonusPoolClaimedCount(stageId);
    // Four claims finish the pool for this stage, again without a draw.
    if (claimed == 4)
        return false;
    // Kept only for a claimed count outside 0..4, which the setter allows.
    int odds = 3;
    switch (claimed) {
        case 0:
            odds = 2;
            break;
        case 1:
            odds = 9;
            break;
        case 2:
            odds = 27;
            break;
        case 3:
            odds = 81;
            break;
        default:
            break;
    }
    // Only the highest index places the pool: with one claim odds is 9, so index 8 passes and 0 to
    // 7 do not.
    return round_random::indexBelow(odds) + 1 == odds;
}

int32_t MemoryRoundPlayerData::getBonusPoolClaimedCount(int stageId) {
    return validStage(stageId) ? m_claimed[stageSlot(stageId)] : 0;
}

void MemoryRoundPlayerData::addBonusPoolBonus(int stageId, int32_t n) {
    if (validStage(stageId))
        m_bonus[stageSlot(stageId)] += n;
}

int32_t MemoryRoundPlayerData::getBonusPoolBonus(int stageId) {
    return validStage(stageId) ? m_bonus[stageSlot(stageId)] : 0;
}

void MemoryRoundPlayerData::unownedCollectionItems(int stageId, CollectionItems& out) {
    out.clear();
    if (!validStage(stageId))
        return;
    for (int itemId = 1; itemId <= static_cast<int>(kItemsPerCollection); ++itemId) {
        // The item id is the bit number, so item 3 is tested with mask 8 and bit 0 stays unused.
        if (m_owned_flags[stageSlot(stageId)] & (1 << itemId))
            continue;
        CollectionItemEx item;
        item.m_claimed = false;
        item.m_price = -1;
        item.m_item_id = itemId;
        item.m_stage_id = stageId;
        out.push_back(item);
    }
}

std::string MemoryRoundPlayerData::openChest(int stageId) {
    // Calling an empty std::function throws, so a cleared chestDraw gives an empty string instead.
    return chestDraw ? chestDraw(stageId) : std::string();
}

void MemoryRoundPlayerData::setPowerupCount(POWERUP_ITEM_TYPE kind, int64_t count) {
    if (isInventoryKind(kind))
        m_counts[static_cast<std::size_t>(kind)] = count;
}

int64_t MemoryRoundPlayerData::powerupCount(POWERUP_ITEM_TYPE kind) const {
    return isInventoryKind(kind) ? m_counts[static_cast<std::size_t>(kind)] : 0;
}

void MemoryRoundPlayerData::setBonusPoolClaimedCount(int stageId, int32_t count) {
    if (validStage(stageId))
        m_claimed[stageSlot(stageId)] = count;
}

void MemoryRoundPlayerData::setCollectionOwned(int stageId, int itemId, bool owned) {
    // The id is checked before it is used as a shift count, which keeps the shift within the flag
    // word.
    if (!validStage(stageId) || itemId < 1 || itemId > static_cast<int>(kItemsPerCollection))
        return;
    if (owned)
        m_owned_flags[stageSlot(stageId)] |= 1 << itemId;
    else
        m_owned_flags[stageSlot(stageId)] &= ~(1 << itemId);
}
