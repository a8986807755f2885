#include "PlayerSim.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "data/DataCenterEx.h"
#include "data/RewardKey.h"
#include "engine/core/Random.h"
#include "engine/services/Clock.h"
#include "lobby/SelectLevelSceneLayer.h"
#include "persist/MemorySaveStore.h"
#include "results/ResultBooking.h"
#include "round/DataCenterRoundData.h"
#include "round/MemoryRoundPlayerData.h"
#include "round/RoundBot.h"

#include "Lobby.h"

namespace economy {
namespace {

// Midnight of the first simulated day.
constexpr int64_t kFirstDay = 1'800'000'000 - 1'800'000'000 % 86400;
// What a round costs in time besides its play: the countdown, the result sequence, the card selection.
constexpr double kAroundRoundSeconds = 20.0;
// The time offer's price (the buy-time dialog's).
constexpr int64_t kBuyTimeCoins = 100;
// The withholding sweep's pace.
constexpr double kSweepSecondsPerBall = 2.5;
// A player who can never pay again stops after this many days (a guard for --rounds runs).
constexpr int kMaxDays = 3650;

uint64_t mix(uint64_t x) {
    // splitmix64's finaliser: neighbouring inputs give unrelated outputs.
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

long seedFrom(uint64_t value) {
    // srand48 keeps the low 32 bits.
    return static_cast<long>(mix(value) & 0x7FFFFFFFULL);
}

int policyIndex(const Policy& policy) {
    const auto& names = policyNames();
    return static_cast<int>(std::find(names.begin(), names.end(), policy.name) - names.begin());
}

// The round's player data, counting the owned powerups the round places on cards.
class CountingRoundData final : public RoundPlayerData {
public:
    explicit CountingRoundData(DataCenterEx& center) : m_data(center) {}

    int64_t getPowerupCount() override { return m_data.getPowerupCount(); }
    int getAvailiablePowerupFromUser() override { return m_data.getAvailiablePowerupFromUser(); }
    void subPowerup(const PowerupEx& powerup) override {
        if (powerup.type >= POWERUP_INSTANT_WIN && powerup.type <= POWERUP_FREE1) {
            ++placed;
        }
        m_data.subPowerup(powerup);
    }
    bool canPlaceBonusPool(int stageId) override { return m_data.canPlaceBonusPool(stageId); }
    int32_t getBonusPoolClaimedCount(int stageId) override {
        return m_data.getBonusPoolClaimedCount(stageId);
    }
    void addBonusPoolBonus(int stageId, int32_t n) override { m_data.addBonusPoolBonus(stageId, n); }
    int32_t getBonusPoolBonus(int stageId) override { return m_data.getBonusPoolBonus(stageId); }
    void unownedCollectionItems(int stageId, CollectionItems& out) override {
        m_data.unownedCollectionItems(stageId, out);
    }
    std::string openChest(int stageId) override { return m_data.openChest(stageId); }

    int64_t placed = 0;

private:
    DataCenterRoundData m_data;
};

class PlayerRun {
public:
    PlayerRun(const SimConfig& config, const Policy& policy, int player, engine::ManualClock& clock,
              MemorySaveStore* save)
        : m_config(config),
          m_policy(policy),
          m_center(*DataCenterEx::sharedCenter()),
          m_clock(clock),
          m_save(save),
          m_choices(seedFrom(static_cast<uint64_t>(playerSeed(config.seed, player, policy)) ^ 0xC401CE5ULL)) {
        m_trace.player = player;
        m_trace.policy = policy.name;
        m_seed = playerSeed(config.seed, player, policy);
    }

    PlayerTrace run() {
        m_clock.set(static_cast<double>(kFirstDay + 9 * 3600));
        freshInstall(m_center, m_save, m_seed);
        Ledger& ledger = m_trace.ledger;
        ledger.start = wallet();
        m_lobby = std::make_unique<Lobby>(m_center, m_trace);

        for (int day = 0; !finished(day); ++day) {
            playDay(day);
            m_trace.days = day + 1;
            Sample sample = sampleNow(day + 1);
            sample.outOfCredits = m_stuckToday ? 1 : 0;
            m_trace.daySamples.push_back(sample);
        }
        ledger.end = wallet();
        return std::move(m_trace);
    }

private:
    bool finished(int day) const {
        if (day >= kMaxDays) {
            return true;
        }
        if (m_config.rounds > 0) {
            return m_trace.rounds >= m_config.rounds;
        }
        return day >= m_config.days;
    }

    bool roundsDone() const { return m_config.rounds > 0 && m_trace.rounds >= m_config.rounds; }

    void playDay(int day) {
        m_stuckToday = false;
        const int sessions = std::max(1, m_config.sessionsPerDay);
        for (int s = 0; s < sessions && !roundsDone(); ++s) {
            // Sessions spread over the waking hours, each starting within its hour at random.
            const int hour = 8 + (14 * s) / sessions;
            const int64_t start = kFirstDay + int64_t{day} * 86400 + hour * 3600 + (m_choices.next() % 3600);
            if (static_cast<double>(start) > m_clock.now()) {
                m_clock.set(static_cast<double>(start));
            }
            m_lobby->visit(m_policy);
            for (int r = 0; r < m_config.roundsPerSession && !roundsDone(); ++r) {
                if (!playRound()) {
                    break;  // out of credits: the player leaves until the next session
                }
                m_lobby->visit(m_policy);
            }
        }
        m_clock.set(static_cast<double>(kFirstDay + int64_t{day + 1} * 86400 - 1));
        m_lobby->visit(m_policy);
    }

    // The lobby's choice: the highest unlocked stage whose one card is affordable, as many cards as
    // the credits cover. False when no stage is affordable.
    bool chooseRound(int& stageId, int& cards) const {
        const int64_t credits = m_center.getCreditCount();
        for (int s = kStages; s >= 1; --s) {
            if (!SelectLevelSceneLayer::isStageUnlocked(s, m_center.getXpCount())) {
                continue;
            }
            const StageEx& stage = m_center.m_stages.at(s);
            for (int k = 6; k >= 1; --k) {
                if (stage.m_inner_levels.at(k).m_credits_need <= credits) {
                    stageId = s;
                    cards = k;
                    return true;
                }
            }
        }
        return false;
    }

    bool playRound() {
        int stageId = 0;
        int cards = 0;
        if (!chooseRound(stageId, cards)) {
            m_stuckToday = true;
            return false;
        }
        Ledger& ledger = m_trace.ledger;
        StageTally& tally = m_trace.stages[static_cast<std::size_t>(stageId - 1)];
        const StageEx& stage = m_center.m_stages.at(stageId);
        const int64_t price = stage.m_inner_levels.at(cards).m_credits_need;

        // The card selection pays and starts the round.
        m_center.m_current_stage = stageId;
        m_center.m_current_inner_level = cards;
        m_center.subCredit(price);
        ledger.add(Currency::Credits, Flow::Cards, price);
        tally.creditsSpent += price;

        CountingRoundData data(m_center);
        BonusPoolKeeper pool(m_center, stageId, DataCenterEx::currentServerTime());
        RoundBotOptions options;
        options.seed =
            seedFrom(static_cast<uint64_t>(m_seed) * 1'000'003ULL + static_cast<uint64_t>(m_trace.rounds));
        options.cardCount = cards;
        options.blockPercent = m_config.blockPercent;
        options.buyTime = m_policy.buyTime && m_center.getCoinsCount() >= kBuyTimeCoins;
        options.secondsPerStep = m_policy.secondsPerStep;
        options.usePowerups = m_policy.usePowerups;
        options.missPercent = m_policy.missPercent;
        options.bonusPool = &pool;
        const RoundBotReport report = RoundBot(RoundStage::from(stage, cards), data, options).play();
        m_clock.advance(report.roundSeconds + kAroundRoundSeconds);

        ledger.add(Currency::Powerups, Flow::PowerupPlaced, data.placed);
        pool.settle(m_trace);
        if (report.timeBought > 0) {
            // The offer dialog takes its coins when the player accepts.
            const int64_t coins = kBuyTimeCoins * report.timeBought;
            m_center.subCoins(coins);
            ledger.add(Currency::Coins, Flow::BuyTime, coins);
            m_trace.timeBought += report.timeBought;
        }
        m_trace.ballsMissed += report.ballsMissed;

        bookResult(report.result, stageId, tally);
        tally.rounds += 1;
        tally.cards += cards;
        tally.bingos += report.result.m_bingo_count;
        ++m_trace.rounds;
        afterRound();
        return true;
    }

    void bookResult(ResultMetaEx result, int stageId, StageTally& tally) {
        Ledger& ledger = m_trace.ledger;
        ledger.add(Currency::Coins, Flow::RoundWin, result.m_coins);
        ledger.add(Currency::Credits, Flow::RoundWin, result.m_credits);
        ledger.add(Currency::Xp, Flow::RoundWin, result.m_xp);
        tally.creditsWon += result.m_credits;
        tally.coinsWon += result.m_coins;

        // The result sequence's level check adds the final level's level-up credits to its copy of
        // the result before it books it.
        if (const std::optional<int> credits = ResultBooking::levelUpCredits(m_center, result.m_xp)) {
            result.m_credits += *credits;
            ledger.add(Currency::Credits, Flow::LevelUp, *credits);
        }

        auto& chests = m_trace.chests[static_cast<std::size_t>(stageId - 1)];
        for (const std::string& key : result.m_chest_rewards) {
            ++chests[key];
            const RewardKey reward = RewardKey::parse(key);
            if (reward.kind == "POWERUP") {
                ledger.add(Currency::Powerups, Flow::Chest, reward.amount);
            } else if (reward.kind == "COINS") {
                ledger.add(Currency::Coins, Flow::Chest, reward.amount);
                tally.coinsWon += reward.amount;
            } else if (reward.kind == "CREDIT") {
                ledger.add(Currency::Credits, Flow::Chest, reward.amount);
                tally.creditsWon += reward.amount;
            }
        }
        m_trace.itemsFound += result.m_collection_items.empty() ? 0 : 1;
        ResultBooking::book(m_center, result);
    }

    void afterRound() {
        const Sample now = sampleNow(static_cast<int32_t>(m_trace.rounds));
        if (m_trace.roundsToLevel10 < 0 && now.level >= 10) {
            m_trace.roundsToLevel10 = static_cast<int32_t>(m_trace.rounds);
        }
        if (m_trace.roundsToStage5 < 0 && now.bestStage >= 5) {
            m_trace.roundsToStage5 = static_cast<int32_t>(m_trace.rounds);
        }
        if (isRoundCheckpoint(m_trace.rounds)) {
            m_trace.roundSamples.push_back(now);
        }
    }

    Sample sampleNow(int32_t index) {
        Sample s;
        s.index = index;
        s.coins = m_center.getCoinsCount();
        s.credits = m_center.getCreditCount();
        s.xp = m_center.getXpCount();
        const int level = m_center.getLevel(s.xp);
        m_trace.highestLevel = std::max(m_trace.highestLevel, level);
        s.level = level + 1;
        for (int st = 1; st <= kStages; ++st) {
            if (SelectLevelSceneLayer::isStageUnlocked(st, s.xp)) {
                s.bestStage = st;
            }
        }
        int stageId = 0;
        int cards = 0;
        s.outOfCredits = chooseRound(stageId, cards) ? 0 : 1;
        if (s.coins < 0 || s.credits < 0) {
            m_trace.negativeBalance = true;
        }
        return s;
    }

    std::array<int64_t, kCurrencies> wallet() const {
        return {m_center.getCoinsCount(), m_center.getCreditCount(), m_center.getXpCount(),
                m_center.getPowerupCount()};
    }

    const SimConfig& m_config;
    const Policy& m_policy;
    DataCenterEx& m_center;
    engine::ManualClock& m_clock;
    MemorySaveStore* m_save;   // null: the encrypted store
    engine::Rand48 m_choices;  // the player's own choices (session times), apart from the game's draws
    long m_seed = 0;
    bool m_stuckToday = false;  // a session of the day ended for want of credits
    PlayerTrace m_trace;
    std::unique_ptr<Lobby> m_lobby;
};

// Points the data centre's saves at a store for a scope and puts the previous one back.
class SaveStoreScope {
public:
    SaveStoreScope(DataCenterEx& center, SaveStore& store) : m_center(center), m_previous(center.m_sync) {
        m_center.m_sync = &store;
    }
    ~SaveStoreScope() { m_center.m_sync = m_previous; }
    SaveStoreScope(const SaveStoreScope&) = delete;
    SaveStoreScope& operator=(const SaveStoreScope&) = delete;

private:
    DataCenterEx& m_center;
    SaveStore* m_previous;
};

}  // namespace

long playerSeed(long seed, int player, const Policy& policy) {
    return seedFrom(mix(static_cast<uint64_t>(seed)) ^ (static_cast<uint64_t>(player) << 8) ^
                    static_cast<uint64_t>(policyIndex(policy)));
}

PlayerTrace simulatePlayer(const SimConfig& config, const Policy& policy, int player) {
    engine::ManualClock clock;
    engine::ClockScope scope(clock);
    if (config.sealedSaves) {
        return PlayerRun(config, policy, player, clock, nullptr).run();
    }
    // Nothing is written: the player's save lives in memory and ends with the player.
    MemorySaveStore save;
    SaveStoreScope saving(*DataCenterEx::sharedCenter(), save);
    return PlayerRun(config, policy, player, clock, &save).run();
}

SweepPoint sweepBlockPercent(const SimConfig& config, int blockPercent) {
    SweepPoint point;
    point.blockPercent = blockPercent;
    DataCenterEx& center = *DataCenterEx::sharedCenter();
    const StageEx& stage = center.m_stages.at(1);
    constexpr int kCards = 4;
    for (int r = 0; r < config.sweepRounds; ++r) {
        // Every round starts from the same inventory, so only the withholding differs between points.
        MemoryRoundPlayerData data;
        for (int kind = 0; kind < MemoryRoundPlayerData::kKinds; ++kind) {
            data.setPowerupCount(static_cast<POWERUP_ITEM_TYPE>(kind), 2);
        }
        RoundBotOptions options;
        options.seed = seedFrom(static_cast<uint64_t>(config.seed) * 7919ULL + static_cast<uint64_t>(r));
        options.cardCount = kCards;
        options.blockPercent = blockPercent;
        // A person's pace: a player who asks for every ball at once sees all of them before the time
        // is up, and withholding only delays a blackout that comes anyway.
        options.secondsPerStep = kSweepSecondsPerBall;
        const RoundBotReport report = RoundBot(RoundStage::from(stage, kCards), data, options).play();
        point.rounds += 1;
        point.cards += kCards;
        point.bingos += report.result.m_bingo_count;
    }
    return point;
}

}  // namespace economy
