/*
 * Creates the shared data center, loads or initialises the player's records, and keeps a
 * server-based clock. Construction builds the tables and then reads the store, which on a first
 * run means writing the starting values instead. The save helpers each write one whole record from
 * memory to the store. The clock is static, so every instance shares it.
 */
#include "data/DataCenterEx.h"

#include "engine/services/Clock.h"
#include "engine/services/Log.h"
#include "persist/DataSync.h"

std::string DataCenterEx::CHECK_TIME_URL = std::string(DataCenterEx::kDefaultConfigServerHost) + kConfigPath;
int32_t DataCenterEx::need_rate = 0;
int32_t DataCenterEx::show_tapjoy_version = 0;
int32_t DataCenterEx::tapjoy_probability = 0;
int32_t DataCenterEx::show_promo_offer_id = 0;
int32_t DataCenterEx::show_ads = 0;
int32_t DataCenterEx::tapjoy_min_level = 0;
int32_t DataCenterEx::block_percent = 0;
int32_t DataCenterEx::currentNetworkTime = 0;
int32_t DataCenterEx::currentOpenTime = 0;

DataCenterEx* DataCenterEx::sharedCenter() {
    // Lives to the end of the process: scenes may still read it while the process shuts down.
    static DataCenterEx* center = new DataCenterEx(DataSync::shareSync());
    return center;
}

// sync is used right away and kept as a plain pointer, so it must not be null and must outlive
// this object.
DataCenterEx::DataCenterEx(SaveStore* sync) : m_sync(sync) {
    buildTables();
    readUserData();
}

void DataCenterEx::readUserData() {
    // On a first run there are no records to load; initUserData fills the members and saves them
    // itself.
    if (m_sync->isFirstRun()) {
        initUserData();
        return;
    }
    m_profile = m_sync->getCommBase();
    m_collections = m_sync->getCommCollectionInfo();
    m_powerups = m_sync->getCommPowerupsInfo();
    m_bonus_pool = m_sync->getBonusPoolInfo();
}

// Sets the starting balances and powerups in memory first and saves afterwards. The bonus pool is
// not assigned here; it is saved with the values it already holds, which are its defaults when the
// constructor leads here.
void DataCenterEx::initUserData() {
    m_profile = ProfileInfo{};
    m_profile.m_coin = 800;
    m_profile.m_credit = 20;

    m_powerups = PowerupsInfo{};
    m_powerups.powerup_xp = 1;
    m_powerups.powerup_coin = 1;
    m_powerups.powerup_credit = 1;
    m_powerups.powerup_chest = 1;
    m_powerups.powerup_payout2 = 1;
    m_powerups.powerup_free1 = 1;
    m_powerups.powerup_free2 = 2;
    m_powerups.powerup_free3 = 4;
    m_powerups.powerup_free4 = 4;
    m_powerups.powerup_instantwin = 4;
    m_powerups.powerup_timer = 1;

    for (int stage = 1; stage <= 12; ++stage) {
        m_collections.m_collection_flags[stage] = 0;
    }

    // A new player's records land together: a kill half-way must not leave some of them behind.
    SaveStore::SaveScope scope(m_sync);
    // These saves have to stay inside the lifetime of scope, which lasts until the function
    // returns.
    saveProfile();
    savePowerups();
    saveCollections();
    saveBonusPool();
    // Stores the last server time received, which starts at 0, and not the running value of
    // currentServerTime.
    m_sync->saveCommLastCollectBonusTime(currentNetworkTime);
}

void DataCenterEx::saveProfile() {
    m_sync->saveCommBase(m_profile);
}

void DataCenterEx::savePowerups() {
    m_sync->saveCommPowerups(m_powerups);
}

void DataCenterEx::saveCollections() {
    m_sync->saveCommCollections(m_collections);
}

void DataCenterEx::saveBonusPool() {
    m_sync->saveBonusPoolInfo(m_bonus_pool);
}

namespace {

int32_t clampToInt32(int64_t v) {
    if (v > INT32_MAX) {
        return INT32_MAX;
    }
    if (v < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(v);
}

}  // namespace

// Adds the device time elapsed since the last fetch: server time 1000 taken at device time 400
// reads as 1030 at 430. While both values are still 0, the result is the device clock itself. The
// sum is done in 64 bits and clamped, so it cannot wrap.
int32_t DataCenterEx::currentServerTime() {
    const int64_t now = engine::clock().seconds();
    return clampToInt32(int64_t{currentNetworkTime} + (now - int64_t{currentOpenTime}));
}

// The two values form one offset and must change together; updating only one would shift
// currentServerTime.
void DataCenterEx::setNetworkTime(int32_t serverSeconds) {
    currentNetworkTime = serverSeconds;
    currentOpenTime = clampToInt32(engine::clock().seconds());
}

// kConfigPath begins with a slash, so host must not end with one.
void DataCenterEx::setConfigServerHost(const std::string& host) {
    CHECK_TIME_URL = host + kConfigPath;
}
