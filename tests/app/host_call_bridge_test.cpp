/*
 * Checks the bridge that carries calls from host threads to the player's balances. On the game
 * thread calls run at once; from other threads they wait in the task queue and are booked as it
 * drains, a bounded share per frame. The bridge tests work on one shared data centre, so each
 * compares with the balances it read at its start. The queue is drained by the test itself or by a
 * GameThread, which is the bound thread while it lives.
 */
#include "app/HostCallBridge.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <regex>
#include <thread>
#include <vector>

#include "app/PlatformAPI.h"
#include "data/DataCenterEx.h"
#include "engine/core/TaskQueue.h"
#include "persist/DataSync.h"

namespace {

// Digits only, with no minus sign, so a balance printed as a signed negative number does not
// match.
const std::regex kSummaryFormat("xp=[0-9]+,coin=[0-9]+,credit=[0-9]+,level=[0-9]+,power=[0-9]+");

struct Summary {
    unsigned long long xp = 0, coin = 0, credit = 0, power = 0;
    int level = 0;
};

Summary parse(const std::string& text) {
    Summary s;
    // sscanf returns how many fields it could read; fewer than 5 means that the text broke off or
    // a name differed.
    EXPECT_EQ(std::sscanf(text.c_str(), "xp=%llu,coin=%llu,credit=%llu,level=%d,power=%llu", &s.xp, &s.coin,
                          &s.credit, &s.level, &s.power),
              5)
        << text;
    return s;
}

TEST(SummaryTextTest, FollowsTheHostFormat) {
    DataSync sync("summary-test");
    DataCenterEx center(&sync);
    // The order is XP, coins, credits. The power figure sums the single powerups: 11 + 10 = 21.
    center.m_profile = ProfileInfo{0, 800, 20};
    center.m_powerups = PowerupsInfo{};
    center.m_powerups.powerup_free1 = 11;
    center.m_powerups.powerup_timer = 10;
    EXPECT_EQ(HostCallBridge::summaryText(center), "xp=0,coin=800,credit=20,level=1,power=21");

    // Balances are printed as unsigned 64-bit numbers; the longest text still fits 122 characters.
    center.m_profile = ProfileInfo{INT64_MAX, -1, INT64_MIN};
    // Negative balances wrap around: -1 prints as 2^64 - 1 and INT64_MIN as 2^63.
    const std::string longest = HostCallBridge::summaryText(center);
    EXPECT_TRUE(std::regex_match(longest, kSummaryFormat)) << longest;
    EXPECT_NE(longest.find("coin=18446744073709551615,credit=9223372036854775808,"), std::string::npos)
        << longest;
    EXPECT_LE(longest.size(), 122u);
}

// A stand-in for the director's frame loop: binds itself as the game thread and drains the queue.
class GameThread {
public:
    GameThread() {
        // Started in the constructor's body and not in the member list, because the thread uses
        // the two flags declared after it, which must be initialised first.
        m_thread = std::thread([this] {
            engine::TaskQueue::shared().bindGameThread();
            m_bound = true;
            while (!m_stop) {
                engine::TaskQueue::shared().drain();
                std::this_thread::yield();
            }
            // Takes the tasks that were queued between the last pass of the loop and the stop.
            engine::TaskQueue::shared().drain();
        });
        // Returns only once the new thread is bound. Until then the test's thread would still
        // count as the game thread.
        while (!m_bound) {
            std::this_thread::yield();
        }
    }
    ~GameThread() {
        m_stop = true;
        // The join comes before the test's thread is bound again, so two threads never act as the
        // game thread at once.
        m_thread.join();
        engine::TaskQueue::shared().bindGameThread();
    }

private:
    std::thread m_thread;
    std::atomic<bool> m_bound{false};
    std::atomic<bool> m_stop{false};
};

class HostCallBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformAPI::setPaymentObserver(nullptr);
        engine::TaskQueue::shared().bindGameThread();
        // Throws out what an earlier test left in the queue, since the tests below count its
        // tasks.
        engine::TaskQueue::shared().drain();
        DataCenterEx::sharedCenter();
    }
};

TEST_F(HostCallBridgeTest, OnTheGameThreadCallsRunInline) {
    DataCenterEx& center = *DataCenterEx::sharedCenter();
    const int64_t credits = center.getCreditCount();
    HostCallBridge::purchaseCompleted(1);
    HostCallBridge::freeCreditsGranted(5);
    // Purchase 1 brings 30 credits and the grant 5.
    EXPECT_EQ(center.getCreditCount(), credits + 35);
    EXPECT_EQ(engine::TaskQueue::shared().pending(), 0u);
    // A wait of zero is enough here, because on the game thread the answer is made inside the
    // call.
    auto summary = HostCallBridge::playerSummary(std::chrono::milliseconds(0));
    ASSERT_TRUE(summary.has_value());
    EXPECT_EQ(*summary, HostCallBridge::summaryText(center));
}

TEST_F(HostCallBridgeTest, OffTheGameThreadWorkWaitsForTheNextFrame) {
    DataCenterEx& center = *DataCenterEx::sharedCenter();
    const int64_t coins = center.getCoinsCount();
    std::thread host([] {
        HostCallBridge::purchaseCompleted(11);
        // No frame runs while this thread waits: the answer gives up and the late request is harmless.
        EXPECT_FALSE(HostCallBridge::playerSummary(std::chrono::milliseconds(20)).has_value());
    });
    host.join();
    EXPECT_EQ(center.getCoinsCount(), coins);
    // Two tasks: the booking and the summary request whose caller has already given up. Until this
    // drain the coins are unchanged.
    EXPECT_EQ(engine::TaskQueue::shared().drain(), 2u);
    EXPECT_EQ(center.getCoinsCount(), coins + 3000);
}

TEST_F(HostCallBridgeTest, ABurstOfReportsQueuesOneBookingAndSpreadsOverFrames) {
    DataCenterEx& center = *DataCenterEx::sharedCenter();
    const int64_t credits = center.getCreditCount();
    constexpr int kReports = 300;
    std::thread host([] {
        for (int i = 0; i < kReports; ++i) {
            HostCallBridge::purchaseCompleted(1);  // 30 credits each
        }
    });
    host.join();
    EXPECT_EQ(engine::TaskQueue::shared().pending(), 1u) << "one booking task for the whole burst";
    int frames = 0;
    // Each pass is one frame. The limit of 100 ends the loop if bookings stop coming, and the
    // check after it then fails.
    for (int64_t booked = 0; booked < kReports * 30 && frames < 100; ++frames) {
        engine::TaskQueue::shared().drain();
        const int64_t now = center.getCreditCount() - credits;
        EXPECT_LE(now - booked, static_cast<int64_t>(HostCallBridge::kGrantsPerFrame) * 30)
            << "frame " << frames << " booked more than its share";
        booked = now;
    }
    EXPECT_EQ(center.getCreditCount(), credits + kReports * 30);
    // Division rounded up: with a share of 64, say, 300 reports would need (300 + 63) / 64 = 5
    // frames.
    EXPECT_GE(frames, static_cast<int>((kReports + HostCallBridge::kGrantsPerFrame - 1) /
                                       HostCallBridge::kGrantsPerFrame));
}

TEST_F(HostCallBridgeTest, SixteenHostThreadsBookEveryCallExactlyOnce) {
    constexpr int kThreads = 16;
    constexpr int kCallsPerThread = 1000;
    // Three tables read by the same position: index, credits, coins. The last four indexes, 7, -1,
    // INT_MIN and INT_MAX, grant nothing.
    const int purchaseIndexes[] = {1,  2,  3,  4,    5,    6, 11, 22,      33,
                                   44, 55, 66, 1111, 1112, 7, -1, INT_MIN, INT_MAX};
    const int64_t creditGrant[] = {30, 50, 110, 250, 700, 2000, 0, 0, 0, 0, 0, 0, 1600, 420, 0, 0, 0, 0};
    const int64_t coinGrant[] = {0,     0,      0,      0, 0, 0, 3000, 6400, 16000,
                                 40000, 160000, 400000, 0, 0, 0, 0,    0,    0};
    constexpr int kIndexes = sizeof purchaseIndexes / sizeof purchaseIndexes[0];

    // What every thread will book, worked out beforehand.
    int64_t expectedCredits = 0;
    int64_t expectedCoins = 0;
    int64_t expectedPowerups = 0;
    for (int t = 0; t < kThreads; ++t) {
        for (int k = 0; k < kCallsPerThread; ++k) {
            if (k % 3 == 0) {
                // k moves in steps of 3 here, so one thread meets only 6 of the 18 indexes. Adding
                // t shifts the start, and threads 0, 1 and 2 together cover them all. The host
                // threads below must use the same formulas.
                const int i = (t + k) % kIndexes;
                expectedCredits += creditGrant[i];
                expectedCoins += coinGrant[i];
            } else if (k % 3 == 1) {
                // Runs from -5 to 34. Amounts of zero or less book nothing: k = 1 gives -4 and
                // adds 0, k = 7 gives 2 and adds 2.
                const int amount = (k % 40) - 5;
                expectedCredits += amount > 0 ? amount : 0;
            }
        }
        expectedPowerups += 15;  // one elite pack per thread
    }

    DataCenterEx& center = *DataCenterEx::sharedCenter();
    // Read before the GameThread starts; from then on the balances belong to that thread, and the
    // test sees them only through summaries.
    const int64_t credits = center.getCreditCount();
    const int64_t coins = center.getCoinsCount();
    const int64_t powerups = center.getPowerupCount();

    // Host threads only count what goes wrong, in atomics, and the test's own thread checks the
    // counts once they have ended.
    std::atomic<int> badSummaries{0};
    std::atomic<int> missingSummaries{0};
    {
        GameThread game;
        std::vector<std::thread> hosts;
        for (int t = 0; t < kThreads; ++t) {
            // t is copied, because the loop changes it while the threads run.
            hosts.emplace_back([&, t] {
                HostCallBridge::purchaseCompleted(111);
                for (int k = 0; k < kCallsPerThread; ++k) {
                    if (k % 3 == 0) {
                        HostCallBridge::purchaseCompleted(purchaseIndexes[(t + k) % kIndexes]);
                    } else if (k % 3 == 1) {
                        HostCallBridge::freeCreditsGranted((k % 40) - 5);
                    } else {
                        auto text = HostCallBridge::playerSummary();
                        if (!text) {
                            ++missingSummaries;
                        } else if (!std::regex_match(*text, kSummaryFormat)) {
                            ++badSummaries;
                        }
                    }
                }
            });
        }
        for (auto& host : hosts) {
            host.join();
        }
        // The bookings spread over frames (a bounded share each): the summary reaches the total once the
        // last of them is booked.
        Summary s;
        // If the credits never reach the total, the deadline ends the loop and the checks below
        // report the numbers last seen.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        do {
            auto final = HostCallBridge::playerSummary();
            ASSERT_TRUE(final.has_value());
            s = parse(*final);
        } while (static_cast<int64_t>(s.credit) != credits + expectedCredits &&
                 std::chrono::steady_clock::now() < deadline);
        EXPECT_EQ(static_cast<int64_t>(s.credit), credits + expectedCredits);
        EXPECT_EQ(static_cast<int64_t>(s.coin), coins + expectedCoins);
        EXPECT_EQ(static_cast<int64_t>(s.power), powerups + expectedPowerups);
    }
    EXPECT_EQ(badSummaries.load(), 0);
    EXPECT_EQ(missingSummaries.load(), 0);
    // The GameThread was joined at the end of the block, so the balances can be read directly
    // again and must agree with the summary.
    EXPECT_EQ(center.getCreditCount(), credits + expectedCredits);
    EXPECT_EQ(center.getCoinsCount(), coins + expectedCoins);
    EXPECT_EQ(center.getPowerupCount(), powerups + expectedPowerups);
}

}  // namespace
