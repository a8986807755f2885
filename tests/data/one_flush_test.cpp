// Every player action is one flush of the save store, whatever number of records it saves.
#include <gtest/gtest.h>

#include "app/PlatformAPI.h"
#include "store/PurchaseBooking.h"
#include "support/DataCenterFixture.h"

namespace {

class OneFlushTest : public DataCenterFixture {};

TEST_F(OneFlushTest, ANewPlayersRecordsLandInOneFlush) {
    // The fixture's center has just written the first-run defaults over m_sync.
    EXPECT_EQ(m_sync.flushCount(), 1u);
    relaunchCenter();
    EXPECT_EQ(m_center->getCoinsCount(), 800);
    EXPECT_EQ(m_center->getPowerupCount(), 21);
    EXPECT_EQ(m_center->getBonusPoolBonus(12), 1000);
}

TEST_F(OneFlushTest, WalletOperations) {
    const struct {
        const char* name;
        std::function<void(DataCenterEx&)> action;
        uint64_t flushes;
    } cases[] = {
        {"addElitePowerup(35)", [](DataCenterEx& c) { c.addElitePowerup(35); }, 1},
        {"addNormalPowerup(7)", [](DataCenterEx& c) { c.addNormalPowerup(7); }, 1},
        {"addNormalPowerup(0)", [](DataCenterEx& c) { c.addNormalPowerup(0); }, 0},
        {"addCoins", [](DataCenterEx& c) { c.addCoins(5); }, 1},
        // A pool that is already as a reset leaves it changes nothing, so nothing is written.
        {"resetBonusPool (fresh)", [](DataCenterEx& c) { c.resetBonusPool(2); }, 0},
        {"addBonusPoolBonus", [](DataCenterEx& c) { c.addBonusPoolBonus(2, 10); }, 1},
        {"resetBonusPool", [](DataCenterEx& c) { c.resetBonusPool(2); }, 1},
        {"addBonusPoolBonus", [](DataCenterEx& c) { c.addBonusPoolBonus(3, 4); }, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(flushesOf([&] { c.action(*m_center); }), c.flushes) << c.name;
    }
    const int64_t powerups = m_center->getPowerupCount();
    relaunchCenter();
    EXPECT_EQ(m_center->getPowerupCount(), powerups);
    // Only the changed parts of the pool were written, and all of it reads back.
    EXPECT_EQ(m_center->getBonusPoolBonus(2), 1000);
    EXPECT_EQ(m_center->getBonusPoolBonus(3), 1004);
}

TEST_F(OneFlushTest, APurchaseGrantIsOneFlushAndDurableBeforeTheObserverHears) {
    struct DurableCheck : MPaymentObserver {
        void onBuyItemSuccess(int) override {
            storedPowerups = DataSync("356938035643809").getCommPowerupsInfo();
        }
        void onBuyItemFailded(int) override {}
        PowerupsInfo storedPowerups;
    } observer;
    // Index 222 buys 35 elite powerups.
    EXPECT_EQ(flushesOf([&] { PurchaseBooking::bookPurchase(*m_center, 222, &observer); }), 1u);
    EXPECT_EQ(observer.storedPowerups, m_center->m_powerups);
    EXPECT_EQ(m_center->getPowerupCount(), 21 + 35);
}

}  // namespace
