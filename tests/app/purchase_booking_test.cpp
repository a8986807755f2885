/*
 * Checks what a purchase index or a free-credit amount adds to the balances and what the payment
 * observer is told. The fixture's tests book into a DataCenterEx of their own and compare it
 * before and after; the last test goes through PlatformAPI and the shared center instead. The
 * product ids are also held against the grant table, so that the two stay in step.
 */
#include "store/PurchaseBooking.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "app/PlatformAPI.h"
#include "data/DataCenterEx.h"
#include "persist/DataSync.h"
#include "store/PurchaseGrants.h"

namespace {

// Keeps the indexes in call order, so a test can check both which were reported and how often.
class RecordingObserver : public MPaymentObserver {
public:
    void onBuyItemSuccess(int index) override { successes.push_back(index); }
    void onBuyItemFailded(int index) override {
        ADD_FAILURE() << "no native code reports a failure: " << index;
    }
    std::vector<int> successes;
};

// Filled by position in balances(), so the order of the fields matters.
struct Balances {
    int64_t credit, coins, powerups;
};

class PurchaseBookingTest : public ::testing::Test {
protected:
    Balances balances() const {
        return {m_center.getCreditCount(), m_center.getCoinsCount(), m_center.getPowerupCount()};
    }

    // Declared before the center, which is given a pointer to it: members are built in this order
    // and destroyed in reverse.
    DataSync m_sync{"purchase-booking-test"};
    DataCenterEx m_center{&m_sync};
    RecordingObserver m_observer;
};

struct ProductCase {
    int index;
    int64_t credit, coins, powerups;
};

TEST_F(PurchaseBookingTest, EachProductBooksItsGrantAndTellsTheObserver) {
    const ProductCase cases[] = {
        {1, 30, 0, 0},     {2, 50, 0, 0},     {3, 110, 0, 0},     {4, 250, 0, 0},
        {5, 700, 0, 0},    {6, 2000, 0, 0},   {11, 0, 3000, 0},   {22, 0, 6400, 0},
        {33, 0, 16000, 0}, {44, 0, 40000, 0}, {55, 0, 160000, 0}, {66, 0, 400000, 0},
        {111, 0, 0, 15},   {222, 0, 0, 35},   {1111, 1600, 0, 0}, {1112, 420, 0, 0},
    };
    for (const auto& c : cases) {
        // The same center serves the whole loop and its balances pile up, so the differences are
        // compared.
        const Balances before = balances();
        m_observer.successes.clear();
        EXPECT_TRUE(PurchaseBooking::bookPurchase(m_center, c.index, &m_observer)) << c.index;
        const Balances after = balances();
        EXPECT_EQ(after.credit - before.credit, c.credit) << c.index;
        EXPECT_EQ(after.coins - before.coins, c.coins) << c.index;
        EXPECT_EQ(after.powerups - before.powerups, c.powerups) << c.index;
        EXPECT_EQ(m_observer.successes, std::vector<int>{c.index});
    }
}

TEST_F(PurchaseBookingTest, ElitePacksHoldOnlyEliteKinds) {
    const PowerupsInfo before = m_center.m_powerups;
    PurchaseBooking::bookPurchase(m_center, 111, nullptr);
    const PowerupsInfo& after = m_center.m_powerups;
    // The test above shows that index 111 adds 15 powerups in total. If these four kinds gain 15
    // between them, the other kinds gain none overall.
    const int64_t elite =
        (after.powerup_free2 - before.powerup_free2) + (after.powerup_free3 - before.powerup_free3) +
        (after.powerup_free4 - before.powerup_free4) + (after.powerup_instantwin - before.powerup_instantwin);
    EXPECT_EQ(elite, 15);
}

TEST_F(PurchaseBookingTest, UnknownIndexesBookNothingAndDoNotGrowTheTable) {
    // operator[] on a standard map inserts a missing key; an unchanged size shows that a failed
    // lookup leaves no entry behind.
    const size_t products = m_center.m_product_ids.size();
    // Neighbours of real indexes, such as 7 after 6 and 1110 before 1111, and the extremes of int.
    const int indexes[] = {0, 7, 12, 112, 1110, 1113, -1, INT_MIN, INT_MAX};
    for (int index : indexes) {
        const Balances before = balances();
        m_observer.successes.clear();
        EXPECT_FALSE(PurchaseBooking::bookPurchase(m_center, index, &m_observer));
        const Balances after = balances();
        EXPECT_EQ(after.credit, before.credit) << index;
        EXPECT_EQ(after.coins, before.coins) << index;
        EXPECT_EQ(after.powerups, before.powerups) << index;
        // The observer hears of an unknown index too, although bookPurchase returned false.
        EXPECT_EQ(m_observer.successes, std::vector<int>{index});
    }
    EXPECT_EQ(m_center.m_product_ids.size(), products);
}

TEST_F(PurchaseBookingTest, FreeCreditsReportMinusOneAndRefuseNegativeAmounts) {
    const int64_t start = m_center.getCreditCount();
    EXPECT_TRUE(PurchaseBooking::bookFreeCredits(m_center, 25, &m_observer));
    EXPECT_TRUE(PurchaseBooking::bookFreeCredits(m_center, 0, &m_observer));
    EXPECT_FALSE(PurchaseBooking::bookFreeCredits(m_center, -5, &m_observer));
    EXPECT_FALSE(PurchaseBooking::bookFreeCredits(m_center, INT_MIN, &m_observer));
    EXPECT_EQ(m_center.getCreditCount(), start + 25);
    // The accepted amounts 25 and 0 are both reported as -1; the two refused ones are not
    // reported.
    EXPECT_EQ(m_observer.successes, (std::vector<int>{-1, -1}));
}

TEST_F(PurchaseBookingTest, TheGrantTableMatchesTheProductIds) {
    // Every sold product id resolves to a grant, so no purchase the store offers books nothing.
    int sold = 0;
    for (const auto& [index, productId] : m_center.m_product_ids) {
        EXPECT_NE(findPurchaseGrant(productId), nullptr) << index << " " << productId;
        ++sold;
    }
    // Equal counts catch the reverse case, a grant without a product on sale.
    EXPECT_EQ(sold, static_cast<int>(purchaseGrants().size()));
    EXPECT_EQ(findPurchaseGrant(""), nullptr);
}

TEST(PlatformPurchaseTest, BookingWithoutAnObserverStillBooks) {
    PlatformAPI::setPaymentObserver(nullptr);
    DataCenterEx& center = *DataCenterEx::sharedCenter();
    const int64_t credits = center.getCreditCount();
    PlatformAPI::paymentFinish(3);
    PlatformAPI::freeCreditFinish(7);
    // 110 credits for index 3 plus 7 free ones.
    EXPECT_EQ(center.getCreditCount(), credits + 117);

    RecordingObserver observer;
    PlatformAPI::setPaymentObserver(&observer);
    PlatformAPI::paymentFinish(7);
    // Removed before the local observer goes out of scope, since the setter was given its bare
    // address.
    PlatformAPI::setPaymentObserver(nullptr);
    EXPECT_EQ(center.getCreditCount(), credits + 117);
    EXPECT_EQ(observer.successes, std::vector<int>{7});
}

}  // namespace
