#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "data/Records.h"
#include "round/PowerupEx.h"

class SaveStore;

// The fixed tables and the player's records. Every change to the player's data goes through the
// operations below, each of which saves the record it changed before returning. Game thread only.
class DataCenterEx {
public:
    static DataCenterEx* sharedCenter();

    // Builds the tables and loads (or, on the first run, initialises) the player's data from `sync`
    // (not owned). The game uses sharedCenter(); tests and tools build their own over their own store.
    explicit DataCenterEx(SaveStore* sync);
    DataCenterEx(const DataCenterEx&) = delete;
    DataCenterEx& operator=(const DataCenterEx&) = delete;

    // --- loading ---
    void readUserData();
    void initUserData();

    // --- balances ---
    int64_t getXpCount() const;
    int64_t getCoinsCount() const;
    int64_t getCreditCount() const;
    void addXP(int64_t n);
    void addCoins(int64_t n);
    void addCredit(int64_t n);
    bool subCoins(int64_t n);
    bool subCredit(int64_t n);

    // --- powerups ---
    int64_t getPowerupXpCount() const;
    int64_t getPowerupCoinCount() const;
    int64_t getPowerupCreditCount() const;
    int64_t getPowerupChestCount() const;
    int64_t getPowerupPayout2Count() const;
    int64_t getPowerupFree1Count() const;
    int64_t getPowerupFree2Count() const;
    int64_t getPowerupFree3Count() const;
    int64_t getPowerupFree4Count() const;
    int64_t getPowerupInstantWinCount() const;
    int64_t getPowerupTimerCount() const;
    int64_t getPowerupCount() const;
    void addNormalPowerup(int64_t n);
    void addElitePowerup(int64_t n);
    int randPowerupNormal();
    int randPowerupElite();
    int randPowerup();
    void _updatePowerup(PowerupEx p, int64_t delta);
    void subPowerup(PowerupEx p);
    int getAvailiablePowerupFromUser();
    int randOnePowerupFromUser();

    // --- collections ---
    std::map<int, CollectionItemEx> getCollection(int stageId) const;
    void setCollectionClaimed(int stageId, int itemId);
    void setCollectionClaimedStatus(int stageId, int itemId, bool claimed);
    void setCollectionRewardClaimed(int stageId);
    int getCollectionRewardStatus(int stageId) const;

    // --- bonus time stamps (server-clock seconds; kept in the save store only) ---
    int32_t getLastBonusCollectTime();
    void setLastBonusCollectTime(int32_t t);
    int32_t getLastDailyBonusTime();
    void setLastDailyBonusTime(int32_t t);

    // --- bonus pool ---
    void setBonusPoolLastTime(int stageId, int32_t t);
    int32_t getBonusPoolLastTime(int stageId);
    void addBonusPoolBonus(int stageId, int32_t n);
    int32_t getBonusPoolBonus(int stageId);
    void setBonusPoolClaimedCount(int stageId, int32_t n);
    int32_t getBonusPoolClaimedCount(int stageId);
    bool canPlaceBonusPool(int stageId);
    void resetBonusPool(int stageId);

    // --- level tables ---
    int getLevel(int64_t xp) const;
    int getCreditForBounes(int level) const;
    int getCreditWhileLevelUp(int level) const;

    // --- chest and daily draws ---
    int getRewardWhenOpenChest(int stageId);
    int getRewardWhenOpenChest1();
    int getRewardWhenOpenChest2();
    int getRewardWhenOpenChest3();
    int getRewardWhenOpenChest4();
    int getRewardWhenOpenChest5();
    int getRewardWhenOpenChest6();
    int getRewardWhenOpenChest7();
    int getRewardWhenOpenChest8();
    int getRewardWhenOpenChest9();
    int getRewardWhenOpenChest10();
    int getRewardWhenOpenChest11();
    int getRewardWhenOpenChest12();
    std::vector<std::string> randDaliyBonus();

    // --- the server-based clock ---
    // currentNetworkTime + (device seconds now - currentOpenTime).
    static int32_t currentServerTime();
    // Records a fresh server time together with the device time it was fetched at.
    static void setNetworkTime(int32_t serverSeconds);
    // CHECK_TIME_URL = host (e.g. "http://127.0.0.1:18080") + "/bingo/android.conf".
    static void setConfigServerHost(const std::string& host);

    // --- members ---
    int32_t m_current_stage = 0;
    int32_t m_current_inner_level = 0;
    ProfileInfo m_profile;
    PowerupsInfo m_powerups;
    CollectionInfo m_collections;
    BonusPoolInfo m_bonus_pool;
    std::map<int, int64_t> m_xp_levels;
    std::map<int, REWARDS> m_reward_slots;
    int32_t m_max_level = 0;
    std::map<REWARDS, std::string> m_reward_keys;
    std::map<int, std::map<int, int32_t>> m_collection_prices;
    std::map<int, int32_t> m_collection_rewards;
    std::map<int, std::vector<int>> m_bingo_patterns;
    std::map<int, StageEx> m_stages;
    std::map<int, std::string> m_product_ids;
    std::vector<std::string> m_daily_bonus_pool;
    std::map<int, int32_t> m_bingo_credit_multipliers;
    std::map<int, int32_t> m_bingo_coins;
    SaveStore* m_sync = nullptr;

    // --- class-wide configuration (set by the configuration check) ---
    static std::string CHECK_TIME_URL;
    static int32_t need_rate;
    static int32_t show_tapjoy_version;
    static int32_t tapjoy_probability;
    static int32_t show_promo_offer_id;
    static int32_t show_ads;
    static int32_t tapjoy_min_level;
    static int32_t block_percent;
    static int32_t currentNetworkTime;
    static int32_t currentOpenTime;

    static constexpr const char* kDefaultConfigServerHost = "http://127.0.0.1:18080";
    static constexpr const char* kConfigPath = "/bingo/android.conf";

private:
    void buildTables();
    void buildDailyBonusPool();
    void buildProductIds();
    void buildBingoPayouts();
    void buildBingoPatterns();
    void buildXpLevels();
    void buildRewards();
    void buildCollections();
    void buildStages();

    int64_t* powerupCountFor(int kind);
    void saveProfile();
    void savePowerups();
    void saveCollections();
    void saveBonusPool();
    int drawChest(const int* upperBounds, const int* slots, int ranges);
};
