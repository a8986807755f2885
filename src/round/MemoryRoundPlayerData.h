#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "round/RoundPlayerData.h"

// Player data held in memory, for tests, the round bot and the benchmark: nothing is saved.
// The random draws (owned-powerup choice, bonus pool decision) follow the data centre's rules on
// the same process-wide generator, so a seed replays the same round either way. Chests return
// what `chestDraw` returns (by default one fixed coin reward), since their tables are the data
// centre's.
class MemoryRoundPlayerData final : public RoundPlayerData {
public:
    static constexpr int kKinds = 11;   // inventory kinds 0..10
    static constexpr int kStages = 12;  // stage ids 1..12

    MemoryRoundPlayerData();

    int64_t getPowerupCount() override;
    int getAvailiablePowerupFromUser() override;
    void subPowerup(const PowerupEx& powerup) override;
    bool canPlaceBonusPool(int stageId) override;
    int32_t getBonusPoolClaimedCount(int stageId) override;
    void addBonusPoolBonus(int stageId, int32_t n) override;
    int32_t getBonusPoolBonus(int stageId) override;
    void unownedCollectionItems(int stageId, CollectionItems& out) override;
    std::string openChest(int stageId) override;

    // Test set-up and inspection.
    void setPowerupCount(POWERUP_ITEM_TYPE kind, int64_t count);
    int64_t powerupCount(POWERUP_ITEM_TYPE kind) const;
    void setBonusPoolClaimedCount(int stageId, int32_t count);
    // Forces the bonus pool decision instead of drawing it (no generator value is used then).
    void forceBonusPoolPlacement(bool place) { m_forced_placement = place ? 1 : 0; }
    void setCollectionOwned(int stageId, int itemId, bool owned);

    std::function<std::string(int stageId)> chestDraw;

private:
    static bool validStage(int stageId) { return stageId >= 1 && stageId <= kStages; }
    static std::size_t stageSlot(int stageId) { return static_cast<std::size_t>(stageId - 1); }

    std::array<int64_t, kKinds> m_counts{};
    std::array<int32_t, kStages> m_claimed{};
    std::array<int32_t, kStages> m_bonus{};
    std::array<int32_t, kStages> m_owned_flags{};
    int m_forced_placement = -1;  // -1 draw, 0 never, 1 always
};
