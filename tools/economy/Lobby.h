#pragma once

#include <cstdint>

#include "round/RoundViews.h"

#include "PlayerTrace.h"
#include "Policy.h"

class DataCenterEx;
class MemorySaveStore;

namespace economy {

// A fresh install on the process's data centre: its save emptied (`save`, or the settings store under
// the encrypted one when null), the records as a new process has them, the player's data loaded (first
// run), then the configuration's arrival: the server time and the generator's seed.
void freshInstall(DataCenterEx& center, MemorySaveStore* save, long seed);

// What a player does in the lobby between rounds, on the network clock: expired bonus pools are
// reset, the timed collect bonus and the daily bonus are taken when ready, collection items are bought
// and completed collections cashed in. Every amount goes into the trace's ledger.
class Lobby {
public:
    Lobby(DataCenterEx& center, PlayerTrace& trace) : m_center(center), m_trace(trace) {}
    void visit(const Policy& policy);

private:
    void expirePools();
    void takeCollectBonus();
    void takeDailyBonus();
    void shopCollections(const Policy& policy);

    DataCenterEx& m_center;
    PlayerTrace& m_trace;
};

// The round's bonus pool: keeps the stage's diamonds and pays the pot at the fifth, as the pool layer
// does once its animations end (here at once: the bot does not wait for animations).
class BonusPoolKeeper final : public BonusPoolView {
public:
    BonusPoolKeeper(DataCenterEx& center, int stageId, int32_t now)
        : m_center(center), m_stage(stageId), m_now(now) {}
    void updateBonusCoins(int) override {}
    void onClaimedDiamoind(engine::Vec2 point, int n) override;
    // Moves what the round won into the trace.
    void settle(PlayerTrace& trace);

private:
    DataCenterEx& m_center;
    int m_stage;
    int32_t m_now;
    int64_t m_won = 0;
    int64_t m_pools = 0;
};

}  // namespace economy
