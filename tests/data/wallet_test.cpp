/*
 * Checks the player's economy end to end: balances, powerup counts, collection flags, the bonus
 * pool, time stamps and the network clock. The tests drive the fixture's m_center, which has to
 * start as a new player, and compare its fields in memory with exact values. Saving is checked
 * separately, by relaunching, by opening a second DataSync on the same identifier or by reading
 * the stored records. Random choices are fed from ScriptedRandom lists, so draws and odds are
 * counted exactly instead of estimated.
 */
#include <gtest/gtest.h>

#include <climits>

#include "engine/services/Clock.h"
#include "support/DataCenterFixture.h"

namespace {

class WalletTest : public DataCenterFixture {};

TEST_F(WalletTest, ANewPlayersDefaults) {
    EXPECT_EQ(m_center->getXpCount(), 0);
    EXPECT_EQ(m_center->getCoinsCount(), 800);
    EXPECT_EQ(m_center->getCreditCount(), 20);
    EXPECT_EQ(m_center->getPowerupCount(), 21);
    const int64_t counts[] = {m_center->getPowerupXpCount(),      m_center->getPowerupCoinCount(),
                              m_center->getPowerupCreditCount(),  m_center->getPowerupChestCount(),
                              m_center->getPowerupPayout2Count(), m_center->getPowerupFree1Count(),
                              m_center->getPowerupFree2Count(),   m_center->getPowerupFree3Count(),
                              m_center->getPowerupFree4Count(),   m_center->getPowerupInstantWinCount(),
                              m_center->getPowerupTimerCount()};
    // Same order as the getters above. The eleven counts add up to the 21 that getPowerupCount()
    // gives: six kinds with 1, then 2, three kinds with 4, and 1 for the timer.
    const int64_t expected[] = {1, 1, 1, 1, 1, 1, 2, 4, 4, 4, 1};
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(counts[i], expected[i]) << i;
    }
    // Collections and pools are numbered from 1 to 12, not from 0.
    for (int s = 1; s <= 12; ++s) {
        EXPECT_EQ(m_center->m_collections.m_collection_flags.at(s), 0);
        EXPECT_EQ(m_center->getBonusPoolBonus(s), 1000);
        EXPECT_EQ(m_center->getBonusPoolClaimedCount(s), 0);
        EXPECT_EQ(m_center->getBonusPoolLastTime(s), 0);
    }
    EXPECT_EQ(m_center->getLastBonusCollectTime(), 0);
}

TEST_F(WalletTest, TheFirstRunStampsTheLobbyBonusWithTheNetworkTime) {
    m_center.reset();
    relaunch();
    // The flag and the static network time must both be set before the center is constructed,
    // because the stamp is expected as soon as the constructor returns.
    engine::Settings::shared().setBool("fist_run", true);
    DataCenterEx::currentNetworkTime = 1'700'000'123;
    // Declared before the center that holds a pointer to it, so it is destroyed after that center.
    DataSync sync(kIdentifier);
    DataCenterEx center(&sync);
    EXPECT_EQ(center.getLastBonusCollectTime(), 1'700'000'123);
}

TEST_F(WalletTest, ALaterLaunchLoadsWhatWasSaved) {
    // This amount and the coins below do not fit in 32 bits, so a balance narrowed anywhere on the
    // way to the store and back would come out different.
    m_center->addXP(5'000'000'000LL);
    m_center->addCoins(4'294'967'296LL);
    // Takes exactly the 20 credits a new player has: an amount equal to the balance is accepted
    // and leaves zero.
    ASSERT_TRUE(m_center->subCredit(20));
    m_center->subPowerup(PowerupEx(POWERUP_FREE4));
    m_center->setCollectionClaimed(3, 7);
    m_center->setCollectionRewardClaimed(3);
    m_center->addBonusPoolBonus(5, 250);
    m_center->setBonusPoolClaimedCount(5, 2);
    m_center->setBonusPoolLastTime(5, -42);
    m_center->setLastDailyBonusTime(-7);
    // Copies by value, so the expected state stays fixed whatever the relaunch does to the center.
    const ProfileInfo profile = m_center->m_profile;
    const PowerupsInfo powerups = m_center->m_powerups;
    const CollectionInfo collections = m_center->m_collections;
    const BonusPoolInfo pool = m_center->m_bonus_pool;

    relaunchCenter();
    EXPECT_EQ(m_center->m_profile, profile);
    // 800 to begin with plus 4294967296 (2^32). A 32-bit count would have come back as 800.
    EXPECT_EQ(m_center->getCoinsCount(), 4'294'968'096LL);
    EXPECT_EQ(m_center->m_powerups, powerups);
    EXPECT_EQ(m_center->m_collections, collections);
    EXPECT_EQ(m_center->m_bonus_pool, pool);
    EXPECT_EQ(m_center->getLastDailyBonusTime(), -7);
    // A launch without the first-run flag does not stamp the lobby bonus, unlike the test above.
    EXPECT_EQ(m_center->getLastBonusCollectTime(), 0);
}

TEST_F(WalletTest, BalancesChangeAndAreSavedAtOnce) {
    // The steps run in order on one center, so an expected profile (xp, coins, credits) includes
    // the effect of the steps before it. Inserting or moving a step means recomputing those that
    // follow.
    struct Step {
        const char* name;
        std::function<bool(DataCenterEx&)> op;
        bool result;
        ProfileInfo after;
    };
    const Step steps[] = {
        {"add xp",
         [](DataCenterEx& c) {
             c.addXP(69);
             return true;
         },
         true,
         {69, 800, 20}},
        {"sub all coins", [](DataCenterEx& c) { return c.subCoins(800); }, true, {69, 0, 20}},
        {"sub one more coin", [](DataCenterEx& c) { return c.subCoins(1); }, false, {69, 0, 20}},
        {"add coins past 2^32",
         [](DataCenterEx& c) {
             c.addCoins(5'000'000'000LL);
             return true;
         },
         true,
         {69, 5'000'000'000LL, 20}},
        {"sub too many credits",
         [](DataCenterEx& c) { return c.subCredit(21); },
         false,
         {69, 5'000'000'000LL, 20}},
        {"sub credits", [](DataCenterEx& c) { return c.subCredit(20); }, true, {69, 5'000'000'000LL, 0}},
        {"add credits",
         [](DataCenterEx& c) {
             c.addCredit(7);
             return true;
         },
         true,
         {69, 5'000'000'000LL, 7}},
        {"coins saturate",
         [](DataCenterEx& c) {
             // 5000000000 + INT64_MAX does not fit in 64 bits, so the balance stops at INT64_MAX.
             c.addCoins(INT64_MAX);
             return true;
         },
         true,
         {69, INT64_MAX, 7}},
        {"a negative amount is taken as given, saturating",
         [](DataCenterEx& c) { return c.subCredit(INT64_MIN); },
         true,
         {69, INT64_MAX, INT64_MAX}},
    };
    // A refused subtraction returns false and must leave memory and store as they were. In the
    // last step 7 - INT64_MIN is above the 64-bit range, so credits end at INT64_MAX, and the call
    // still reports success.
    for (const Step& step : steps) {
        EXPECT_EQ(step.op(*m_center), step.result) << step.name;
        EXPECT_EQ(m_center->m_profile, step.after) << step.name;
        EXPECT_EQ(storedProfile(), step.after) << step.name;
    }
    EXPECT_EQ(logLinesContaining("add coins:5000000000"), 1);
    // This line belongs to the refused step: the request is logged even when the balance does not
    // cover it.
    EXPECT_EQ(logLinesContaining("sub coins count:1"), 1);
    EXPECT_EQ(logLinesContaining("add credits:7"), 1);
}

TEST_F(WalletTest, EachPowerupKindUpdatesItsOwnCountAndSaves) {
    // Pairs a kind with a pointer to the one field it may change, so a single loop body can test
    // them all.
    const std::pair<POWERUP_ITEM_TYPE, int64_t PowerupsInfo::*> kinds[] = {
        {POWERUP_INSTANT_WIN, &PowerupsInfo::powerup_instantwin},
        {POWERUP_FREE3, &PowerupsInfo::powerup_free3},
        {POWERUP_FREE4, &PowerupsInfo::powerup_free4},
        {POWERUP_FREE2, &PowerupsInfo::powerup_free2},
        {POWERUP_XP, &PowerupsInfo::powerup_xp},
        {POWERUP_PAYOUT2, &PowerupsInfo::powerup_payout2},
        {POWERUP_CHEST, &PowerupsInfo::powerup_chest},
        {POWERUP_CREDIT, &PowerupsInfo::powerup_credit},
        {POWERUP_COIN, &PowerupsInfo::powerup_coin},
        {POWERUP_TIMER, &PowerupsInfo::powerup_timer},
        {POWERUP_FREE1, &PowerupsInfo::powerup_free1},
    };
    for (const auto& [kind, field] : kinds) {
        // One count at a time above 2^32, then back: all eleven that wide would not fit one block.
        for (const int64_t delta : {5'000'000'000LL, -5'000'000'000LL + 3}) {
            // Comparing the whole struct also catches a change to a neighbouring count. The two
            // deltas leave a kind 3 above its start: the timer goes from 1 to 4, and the three
            // subtractions after the loop bring it back to 1.
            PowerupsInfo expected = m_center->m_powerups;
            expected.*field += delta;
            m_center->_updatePowerup(PowerupEx(kind), delta);
            EXPECT_EQ(m_center->m_powerups, expected) << kind;
            EXPECT_EQ(storedPowerups(), expected) << kind;
        }
    }
    // Nothing keeps a count from going below zero.
    for (int i = 0; i < 3; ++i) {
        m_center->subPowerup(PowerupEx(POWERUP_TIMER));
    }
    EXPECT_EQ(m_center->getPowerupTimerCount(), 1);
}

TEST_F(WalletTest, KindsWithoutACountChangeNothingButStillSave) {
    for (POWERUP_ITEM_TYPE kind : {POWERUP_NONE, POWERUP_DIAMOND, static_cast<POWERUP_ITEM_TYPE>(42)}) {
        const PowerupsInfo before = m_center->m_powerups;
        // With the old record gone, the counts read back below can only come from the save made by
        // this subPowerup call.
        forget("k2");
        m_center->subPowerup(PowerupEx(kind));
        EXPECT_EQ(m_center->m_powerups, before);
        EXPECT_EQ(storedPowerups(), before) << kind;
    }
}

TEST_F(WalletTest, AddingPowerupsDrawsOneKindEach) {
    forget("k2");
    m_center->addNormalPowerup(0);
    EXPECT_EQ(stored("k2"), "");  // nothing added, nothing saved
    EXPECT_EQ(logLinesContaining("add normal powerup:0"), 1);

    const PowerupsInfo before = m_center->m_powerups;
    {
        // These are the lowest rolls of the seven bands, in the order FREE1, COIN, CHEST, CREDIT,
        // TIMER, XP, PAYOUT2. A band edge that moved up by one would change the counts.
        ScriptedRandom random({0, 18, 36, 54, 66, 82, 92});  // one of each normal kind
        m_center->addNormalPowerup(7);
    }
    {
        // Rolls on both sides of a band edge: 29 is the last FREE2 and 30 the first FREE3, 89 the
        // last FREE4 and 90 the first INSTANT_WIN.
        ScriptedRandom random({29, 30, 89, 90, 190});  // FREE2, FREE3, FREE4, INSTANT_WIN twice (190 % 100)
        m_center->addElitePowerup(5);
    }
    PowerupsInfo expected = before;
    // Twelve entries for the 7 + 5 draws; the instant win is listed twice because two rolls hit
    // it.
    for (int64_t PowerupsInfo::*field :
         {&PowerupsInfo::powerup_free1, &PowerupsInfo::powerup_coin, &PowerupsInfo::powerup_chest,
          &PowerupsInfo::powerup_credit, &PowerupsInfo::powerup_timer, &PowerupsInfo::powerup_xp,
          &PowerupsInfo::powerup_payout2, &PowerupsInfo::powerup_free2, &PowerupsInfo::powerup_free3,
          &PowerupsInfo::powerup_free4, &PowerupsInfo::powerup_instantwin,
          &PowerupsInfo::powerup_instantwin}) {
        expected.*field += 1;
    }
    EXPECT_EQ(m_center->m_powerups, expected);
    EXPECT_EQ(storedPowerups(), expected);
    EXPECT_EQ(logLinesContaining("add elite powerup:5"), 1);
}

TEST_F(WalletTest, PowerupDrawTables) {
    // r -> kind, over every r once.
    std::map<int, int> normal, elite, mixed;
    {
        // One list of 100 values serves both loops, so the elite loop depends on the list starting
        // over once it is used up.
        ScriptedRandom random(everyValueBelow(100));
        for (int i = 0; i < 100; ++i) {
            ++normal[m_center->randPowerupNormal()];
        }
        for (int i = 0; i < 100; ++i) {
            ++elite[m_center->randPowerupElite()];
        }
    }
    // The widths add up to 100, so a count here is also the kind's chance in percent.
    const std::map<int, int> normalExpected = {{POWERUP_FREE1, 18},  {POWERUP_COIN, 18},  {POWERUP_CHEST, 18},
                                               {POWERUP_CREDIT, 12}, {POWERUP_TIMER, 16}, {POWERUP_XP, 10},
                                               {POWERUP_PAYOUT2, 8}};
    const std::map<int, int> eliteExpected = {
        {POWERUP_FREE2, 30}, {POWERUP_FREE3, 30}, {POWERUP_FREE4, 30}, {POWERUP_INSTANT_WIN, 10}};
    EXPECT_EQ(normal, normalExpected);
    EXPECT_EQ(elite, eliteExpected);

    // randPowerup: the first roll picks the table (above 64 = elite), the second the kind.
    const std::pair<std::vector<long>, int> cases[] = {{{64, 0}, POWERUP_FREE1},
                                                       {{65, 0}, POWERUP_FREE2},
                                                       {{99, 95}, POWERUP_INSTANT_WIN},
                                                       {{0, 95}, POWERUP_PAYOUT2}};
    // For example {0, 95}: 0 is not above 64, so the normal table is used, where 92 to 99 is
    // PAYOUT2. With {99, 95} the same second roll falls in the elite band from 90 to 99,
    // INSTANT_WIN.
    for (const auto& [values, kind] : cases) {
        ScriptedRandom random(values);
        EXPECT_EQ(m_center->randPowerup(), kind);
    }
}

TEST_F(WalletTest, OneOwnedPowerupIsPickedAmongTheOwnedKinds) {
    // A new player owns some of every kind, so the counts are cleared first. With nothing owned
    // there is no list to pick from, and both methods answer POWERUP_NONE.
    m_center->m_powerups = PowerupsInfo{};
    EXPECT_EQ(m_center->randOnePowerupFromUser(), POWERUP_NONE);
    EXPECT_EQ(m_center->getAvailiablePowerupFromUser(), POWERUP_NONE);

    m_center->m_powerups.powerup_timer = 7;
    for (long seed = 0; seed < 20; ++seed) {
        ScriptedRandom random({seed * 7919});
        EXPECT_EQ(m_center->randOnePowerupFromUser(), POWERUP_TIMER);
    }

    // Owned: timer, instant win (negative still counts as non-zero), credit. Listed in that order.
    m_center->m_powerups.powerup_instantwin = -1;
    m_center->m_powerups.powerup_credit = 1;
    const std::pair<long, int> picks[] = {{0, POWERUP_TIMER},
                                          {1, POWERUP_INSTANT_WIN},
                                          {2, POWERUP_CREDIT},
                                          {5, POWERUP_CREDIT},
                                          {2147483647, POWERUP_INSTANT_WIN}};
    // The pick is the roll modulo the three owned kinds: 5 % 3 = 2 gives the credit, and
    // 2147483647 % 3 = 1 gives the instant win.
    for (const auto& [r, kind] : picks) {
        ScriptedRandom random({r});
        EXPECT_EQ(m_center->getAvailiablePowerupFromUser(), kind) << r;
    }
}

TEST_F(WalletTest, CollectionsFlagsAndPrices) {
    m_center->setCollectionClaimed(5, 1);
    m_center->setCollectionClaimedStatus(5, 2, true);
    m_center->setCollectionClaimed(5, 2);  // owning twice changes nothing
    m_center->setCollectionClaimed(5, 0);  // not an item id: ignored, the reward bit is untouched too
    // Item n owns bit n and the reward owns bit 11, so accepting 11 as an item id would mark the
    // reward as claimed.
    m_center->setCollectionClaimed(5, 11);
    m_center->setCollectionClaimed(5, 40);
    // Bits 1 and 2, for items 1 and 2.
    EXPECT_EQ(m_center->m_collections.m_collection_flags.at(5), 2 + 4);
    EXPECT_EQ(m_center->getCollectionRewardStatus(5), 0);

    const std::map<int, CollectionItemEx> items = m_center->getCollection(5);
    ASSERT_EQ(items.size(), 10u);
    // The fields are owned, price, item id and collection id.
    EXPECT_EQ(items.at(1), (CollectionItemEx{true, 2500, 1, 5}));
    EXPECT_EQ(items.at(2), (CollectionItemEx{true, 3500, 2, 5}));
    EXPECT_EQ(items.at(6), (CollectionItemEx{false, -1, 6, 5}));
    EXPECT_EQ(items.at(10), (CollectionItemEx{false, 9500, 10, 5}));

    m_center->setCollectionRewardClaimed(5);  // set even though the items are not all owned
    EXPECT_EQ(m_center->getCollectionRewardStatus(5), 1);
    for (int item = 1; item <= 10; ++item) {
        m_center->setCollectionClaimed(9, item);
    }
    m_center->setCollectionRewardClaimed(9);
    // Items 1 to 10 give 2 + 4 + ... + 1024 = 2046, and the reward bit adds 2048.
    EXPECT_EQ(m_center->m_collections.m_collection_flags.at(9), 4094);
    EXPECT_EQ(DataSync(kIdentifier).getCommCollectionInfo(), m_center->m_collections);
    // A collection that does not exist reads as not claimed; the lookup must not throw.
    EXPECT_EQ(m_center->getCollectionRewardStatus(77), 0);
}

TEST_F(WalletTest, BonusPoolOperationsSaveTheWholePool) {
    // Clearing all four records first shows that changing a single value of one pool writes every
    // one of them again.
    for (const char* key : {"k6", "k7", "k8", "k9"}) {
        forget(key);
    }
    m_center->addBonusPoolBonus(4, 37);
    for (const char* key : {"k6", "k7", "k8", "k9"}) {
        EXPECT_EQ(stored(key).size(), 344u) << key;
    }
    m_center->setBonusPoolClaimedCount(4, 3);
    m_center->setBonusPoolLastTime(4, 1'800'000'000);
    // Set directly on the field, which saves nothing by itself; the next pool operation has to
    // carry it to the store.
    m_center->m_bonus_pool.m_bonus_count[4] = 9;
    // The bonus stands at 1000 + 37 = 1037 here, so adding INT32_MAX would overflow.
    m_center->addBonusPoolBonus(4, INT32_MAX);  // saturates rather than wrapping
    EXPECT_EQ(m_center->getBonusPoolBonus(4), INT32_MAX);
    EXPECT_EQ(DataSync(kIdentifier).getBonusPoolInfo(), m_center->m_bonus_pool);

    // Restores bonus, claimed count and time to a new player's values but leaves m_bonus_count
    // alone, hence the 9 below.
    m_center->resetBonusPool(4);
    EXPECT_EQ(m_center->getBonusPoolBonus(4), 1000);
    EXPECT_EQ(m_center->getBonusPoolClaimedCount(4), 0);
    EXPECT_EQ(m_center->getBonusPoolLastTime(4), 0);
    EXPECT_EQ(m_center->m_bonus_pool.m_bonus_count[4], 9);
    EXPECT_EQ(DataSync(kIdentifier).getBonusPoolInfo(), m_center->m_bonus_pool);
}

TEST_F(WalletTest, BonusPoolPlacementOdds) {
    // claimed count -> N; true exactly when r % N + 1 == N.
    const std::pair<int, long> odds[] = {{0, 2}, {1, 9}, {2, 27}, {3, 81}, {5, 3}, {-1, 3}};
    for (const auto& [claimed, n] : odds) {
        m_center->setBonusPoolClaimedCount(2, claimed);
        // Three full cycles of N hold exactly three winning rolls. For claimed 1, N is 9 and the
        // rolls 0 to 26 win at 8, 17 and 26.
        ScriptedRandom random(everyValueBelow(n * 3));
        int wins = 0;
        for (long i = 0; i < n * 3; ++i) {
            wins += m_center->canPlaceBonusPool(2) ? 1 : 0;
        }
        EXPECT_EQ(wins, 3) << "claimed " << claimed;
    }
    m_center->setBonusPoolClaimedCount(2, 4);
    ScriptedRandom random(everyValueBelow(100));
    for (int i = 0; i < 100; ++i) {
        EXPECT_FALSE(m_center->canPlaceBonusPool(2));
    }
    // No roll was taken at all, so a claimed count of 4 is refused before the draw and the result
    // does not hang on the values.
    EXPECT_EQ(random.drawn(), 0u);
}

TEST_F(WalletTest, BonusTimeStampsLiveInTheStore) {
    m_center->setLastBonusCollectTime(1'800'000'100);
    m_center->setLastDailyBonusTime(-1);
    // Read through a second DataSync, so the value comes from the store and not from the center's
    // memory.
    EXPECT_EQ(DataSync(kIdentifier).getCommLastCollectBonusTime(), 1'800'000'100);
    EXPECT_EQ(m_center->getLastDailyBonusTime(), -1);
}

TEST_F(WalletTest, TheNetworkClockRunsOnDeviceTime) {
    engine::ManualClock clock(1'000'000.0);
    // Must come before setNetworkTime(), which notes the device time of that moment as
    // currentOpenTime.
    engine::setClock(&clock);
    DataCenterEx::setNetworkTime(1'800'000'000);
    EXPECT_EQ(DataCenterEx::currentOpenTime, 1'000'000);
    clock.advance(125.7);
    // Network time plus the device time elapsed since it was set: 1800000000 + 125.7, with the
    // fraction dropped.
    EXPECT_EQ(DataCenterEx::currentServerTime(), 1'800'000'125);
    // The clock is a local variable, so the global pointer to it has to be cleared before the test
    // returns.
    engine::setClock(nullptr);

    DataCenterEx::setConfigServerHost("http://127.0.0.1:4567");
    EXPECT_EQ(DataCenterEx::CHECK_TIME_URL, "http://127.0.0.1:4567/bingo/android.conf");
    // The host is static and outlives this test, so the default is put back for the tests that run
    // later in the process.
    DataCenterEx::setConfigServerHost(DataCenterEx::kDefaultConfigServerHost);
}

}  // namespace
