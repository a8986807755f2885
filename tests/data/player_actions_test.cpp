// The rewards and purchases the lobby's and the round's screens book: what each grants, what it refuses,
// and that each lands in one flush.
#include <gtest/gtest.h>

#include "data/PlayerActions.h"
#include "support/DataCenterFixture.h"

namespace {

class PlayerActionsTest : public DataCenterFixture {
protected:
    // Coins, or -1 for an item only found in rounds.
    int priceOf(int stage, int item) { return m_center->m_collection_prices.at(stage).at(item); }
};

// The 5 yields 4 credits, the figure the level tables give as the lobby bonus at level 5.
TEST_F(PlayerActionsTest, CollectBonusAndDailyPrizeLandWithTheirTimes) {
    int credits = 0;
    EXPECT_EQ(flushesOf([&] { credits = PlayerActions::collectBonus(*m_center, 5, 4000); }), 1u);
    EXPECT_EQ(credits, 4);

    const struct {
        const char* key;
        int64_t coins, credits, powerups;
    } prizes[] = {
        {"CREDIT_2", 0, 2, 0},       {"COIN_100", 100, 0, 0}, {"POWERUP_3", 0, 0, 3},
        {"POWERUPELITE_1", 0, 0, 1}, {"JEWEL_9", 0, 0, 0},  // an unknown kind grants nothing
    };
    // Incremented before each booking, so the five prizes carry times 90001 to 90005 and a stale
    // time can't pass. The unknown kind still costs one flush, since its time is stored although
    // nothing is granted.
    int32_t now = 90000;
    for (const auto& p : prizes) {
        SCOPED_TRACE(p.key);
        const int64_t coins = m_center->getCoinsCount();
        const int64_t creditsBefore = m_center->getCreditCount();
        const int64_t powerups = m_center->getPowerupCount();
        EXPECT_EQ(flushesOf([&] { PlayerActions::bookDailyPrize(*m_center, p.key, ++now); }), 1u);
        EXPECT_EQ(m_center->getCoinsCount() - coins, p.coins);
        EXPECT_EQ(m_center->getCreditCount() - creditsBefore, p.credits);
        EXPECT_EQ(m_center->getPowerupCount() - powerups, p.powerups);
        EXPECT_EQ(m_center->getLastDailyBonusTime(), now);
    }

    // The relaunch comes last because flushesOf counts on m_sync, while the relaunched center
    // writes through m_sync2.
    const int64_t creditsNow = m_center->getCreditCount();
    relaunchCenter();
    EXPECT_EQ(m_center->getCreditCount(), creditsNow);
    EXPECT_EQ(m_center->getLastBonusCollectTime(), 4000);
    EXPECT_EQ(m_center->getLastDailyBonusTime(), now);
}

TEST_F(PlayerActionsTest, CollectionItemsAndTheRewardAreBookedOnceEach) {
    using PlayerActions::ItemPurchase;
    const int stage = 2;
    // Spending the whole balance leaves 0 coins, so the refusal below is about money, and the item
    // must stay unclaimed after it.
    ASSERT_TRUE(m_center->subCoins(m_center->getCoinsCount()));
    EXPECT_EQ(PlayerActions::buyCollectionItem(*m_center, stage, 1), ItemPurchase::TooFewCoins);
    EXPECT_FALSE(m_center->getCollection(stage).at(1).m_claimed);

    // Enough that no later refusal can be blamed on the balance.
    m_center->addCoins(1'000'000);
    for (int item = 1; item <= 10; ++item) {
        SCOPED_TRACE(item);
        // Tried before each of the ten items, so the reward is refused with 0 to 9 items owned,
        // including when just one is missing.
        EXPECT_FALSE(PlayerActions::claimCollectionReward(*m_center, stage))
            << "the collection is not complete";
        // A negative price is refused even with a full wallet. The item is then flagged directly,
        // as otherwise the collection could never be completed and the reward below would stay out
        // of reach.
        if (priceOf(stage, item) < 0) {
            EXPECT_EQ(PlayerActions::buyCollectionItem(*m_center, stage, item), ItemPurchase::NotForSale);
            m_center->setCollectionClaimed(stage, item);  // found in a round
            continue;
        }
        const int64_t coins = m_center->getCoinsCount();
        // One flush has to cover both the price taken and the item gained, so the store can't hold
        // one without the other.
        EXPECT_EQ(flushesOf([&] {
                      EXPECT_EQ(PlayerActions::buyCollectionItem(*m_center, stage, item),
                                ItemPurchase::Bought);
                  }),
                  1u);
        EXPECT_EQ(coins - m_center->getCoinsCount(), priceOf(stage, item));
        EXPECT_EQ(PlayerActions::buyCollectionItem(*m_center, stage, item), ItemPurchase::NotForSale)
            << "an owned item is not sold twice";
    }
    const int64_t credits = m_center->getCreditCount();
    std::optional<int64_t> reward;
    EXPECT_EQ(flushesOf([&] { reward = PlayerActions::claimCollectionReward(*m_center, stage); }), 1u);
    // Stage 2 pays 25 * 2 = 50 credits. An empty optional, not 0, signals that there is nothing to
    // claim.
    EXPECT_EQ(reward, 50);
    EXPECT_EQ(m_center->getCreditCount() - credits, 50);
    EXPECT_FALSE(PlayerActions::claimCollectionReward(*m_center, stage)) << "the reward is paid once";
}

TEST_F(PlayerActionsTest, ThePoolsDiamondsAndPayout) {
    m_center->setBonusPoolClaimedCount(4, 0);
    m_center->addBonusPoolBonus(4, 37);
    // The diamonds arrive at times 1001 to 1005. Each raises the claimed count by one, but only
    // the first sets the pool's time, which is why 1001 is expected after all five.
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(flushesOf([&] { PlayerActions::claimPoolDiamond(*m_center, 4, n, 1000 + n); }), 1u);
        EXPECT_EQ(m_center->getBonusPoolClaimedCount(4), n);
    }
    EXPECT_EQ(m_center->getBonusPoolLastTime(4), 1001) << "the pool's time is the first diamond's";
    const int64_t coins = m_center->getCoinsCount();
    int32_t pot = 0;
    // The pot is the default 1000 plus the 37 added above. One flush pays it into the coins, puts
    // the bonus back to 1000 and clears the claimed count, so a payout can't be stored with the
    // pool still full.
    EXPECT_EQ(flushesOf([&] { pot = PlayerActions::payOutFullPool(*m_center, 4); }), 1u);
    EXPECT_EQ(pot, 1037);
    EXPECT_EQ(m_center->getCoinsCount() - coins, 1037);
    EXPECT_EQ(m_center->getBonusPoolBonus(4), 1000);
    EXPECT_EQ(m_center->getBonusPoolClaimedCount(4), 0);
}

}  // namespace
