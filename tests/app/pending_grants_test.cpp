#include "store/PendingGrants.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/PlatformAPI.h"
#include "data/DataCenterEx.h"
#include "engine/services/Log.h"
#include "engine/services/Settings.h"
#include "persist/DataSync.h"
#include "store/PurchaseBooking.h"

namespace {

using Kind = PendingGrants::Kind;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& contents) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
}

std::vector<int32_t> valuesOf(const std::vector<PendingGrants::Grant>& grants) {
    std::vector<int32_t> values;
    for (const auto& grant : grants) {
        values.push_back(grant.value);
    }
    return values;
}

class PendingGrantsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "bingo-grants-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        engine::setLogSink([this](const std::string& line) { m_log.push_back(line); });
    }
    void TearDown() override {
        engine::setLogSink(nullptr);
        engine::Settings::shared().close();
        std::filesystem::remove_all(m_folder);
    }
    std::string file() const { return m_folder + "/" + PendingGrants::kFileName; }

    std::string m_folder;
    std::vector<std::string> m_log;
};

TEST_F(PendingGrantsTest, AGrantIsInTheFileWhenAddReturnsAndComesBackAtTheNextOpen) {
    {
        PendingGrants grants;
        ASSERT_TRUE(grants.open(m_folder));
        const size_t empty = readFile(file()).size();
        EXPECT_TRUE(grants.add(Kind::Purchase, 3));
        EXPECT_EQ(readFile(file()).size(), empty + 20);
        EXPECT_TRUE(grants.add(Kind::FreeCredits, -7));
        EXPECT_TRUE(grants.add(Kind::Purchase, INT32_MIN));
    }
    // A new process: all three, in order, with what they are.
    PendingGrants next;
    ASSERT_TRUE(next.open(m_folder));
    const auto taken = next.take(0);
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(valuesOf(taken), (std::vector<int32_t>{3, -7, INT32_MIN}));
    EXPECT_EQ(taken[1].kind, Kind::FreeCredits);
    EXPECT_LT(taken[0].sequence, taken[1].sequence);
    EXPECT_LT(taken[1].sequence, taken[2].sequence);
    EXPECT_TRUE(next.take(0).empty()) << "taken grants are never handed out twice";

    // Forgotten once booked: the file is empty again, and the sequence keeps growing past them.
    next.forget(taken.back().sequence);
    EXPECT_EQ(readFile(file()).size(), 20u);
    EXPECT_TRUE(next.add(Kind::Purchase, 11));
    PendingGrants third;
    ASSERT_TRUE(third.open(m_folder));
    const auto later = third.take(taken.back().sequence);
    ASSERT_EQ(later.size(), 1u);
    EXPECT_GT(later[0].sequence, taken.back().sequence);
}

TEST_F(PendingGrantsTest, GrantsAddedBeforeTheFolderIsKnownAreWrittenWhenItIs) {
    PendingGrants grants;
    EXPECT_FALSE(grants.add(Kind::Purchase, 1));
    EXPECT_FALSE(grants.add(Kind::FreeCredits, 9));
    ASSERT_TRUE(grants.open(m_folder));
    PendingGrants next;
    ASSERT_TRUE(next.open(m_folder));
    EXPECT_EQ(valuesOf(next.take(0)), (std::vector<int32_t>{1, 9}));
}

TEST_F(PendingGrantsTest, AGrantInAFileAtOrBelowTheBookedMarkIsNotHandedOutAgain) {
    {
        PendingGrants grants;
        ASSERT_TRUE(grants.open(m_folder));
        for (int32_t v : {1, 2, 3}) {
            grants.add(Kind::Purchase, v);
        }
    }
    PendingGrants next;
    ASSERT_TRUE(next.open(m_folder));
    // The previous run booked the first two and was killed before they left the file.
    const auto taken = next.take(2);
    EXPECT_EQ(valuesOf(taken), (std::vector<int32_t>{3}));
    next.forget(3);
    PendingGrants third;
    ASSERT_TRUE(third.open(m_folder));
    EXPECT_TRUE(third.take(3).empty());
}

TEST_F(PendingGrantsTest, AMarkAheadOfTheFileMovesThisRunsGrantsPastIt) {
    // A previous run booked up to 50 but its file lost them (its writes failed).
    PendingGrants grants;
    ASSERT_TRUE(grants.open(m_folder));
    grants.add(Kind::Purchase, 4);
    const auto taken = grants.take(50);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_GT(taken[0].sequence, 50u);
    // Killed before booking it: the next start must still see it as not booked.
    PendingGrants next;
    ASSERT_TRUE(next.open(m_folder));
    EXPECT_EQ(valuesOf(next.take(50)), (std::vector<int32_t>{4}));
}

// Damage costs the damaged records only; a torn last write (never reported durable) is dropped.
TEST_F(PendingGrantsTest, ADamagedFileKeepsItsIntactRecords) {
    {
        PendingGrants grants;
        ASSERT_TRUE(grants.open(m_folder));
        for (int32_t v : {10, 20, 30}) {
            grants.add(Kind::FreeCredits, v);
        }
    }
    const std::string intact = readFile(file());
    ASSERT_EQ(intact.size(), 20u + 3 * 20);
    struct Case {
        const char* what;
        std::string contents;
        std::vector<int32_t> kept;
    };
    std::string flippedMiddle = intact;
    flippedMiddle[20 + 20 + 9] ^= 0x10;
    std::string badHeader = intact;
    badHeader[2] ^= 0x01;
    std::string badKind = intact;
    badKind[20 + 8] = 9;
    const Case cases[] = {
        {"a flipped bit in the middle record", flippedMiddle, {10, 30}},
        {"a damaged header", badHeader, {10, 20, 30}},
        {"a torn last write", intact.substr(0, intact.size() - 7), {10, 20}},
        {"an unknown kind", badKind, {20, 30}},
        {"no header at all", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(file(), c.contents);
        m_log.clear();
        {
            PendingGrants grants;
            ASSERT_TRUE(grants.open(m_folder));
            EXPECT_EQ(m_log.size(), 1u);
            // The repaired file takes new grants after the kept ones.
            EXPECT_TRUE(grants.add(Kind::FreeCredits, 99));
        }
        PendingGrants reread;
        ASSERT_TRUE(reread.open(m_folder));
        std::vector<int32_t> expected = c.kept;
        expected.push_back(99);
        EXPECT_EQ(valuesOf(reread.take(0)), expected);
    }
}

// The booking and its mark are one flush: the grants leave the file only once it is durable, and a
// start after a kill between the two books nothing twice.
TEST_F(PendingGrantsTest, BookingWritesTheMarkWithTheGrantsAndEmptiesTheFile) {
    engine::Settings& settings = engine::Settings::shared();
    ASSERT_TRUE(settings.open(m_folder));
    DataSync sync("pending-grants-test");
    DataCenterEx center(&sync);
    const int64_t credits = center.getCreditCount();
    const int64_t coins = center.getCoinsCount();
    const int64_t powerups = center.getPowerupCount();

    PendingGrants grants;
    ASSERT_TRUE(grants.open(m_folder));
    grants.add(Kind::Purchase, 3);     // 110 credits
    grants.add(Kind::FreeCredits, 5);  // 5 credits
    grants.add(Kind::Purchase, 11);    // 3000 coins
    grants.add(Kind::Purchase, 111);   // 15 elite powerups
    const std::string withGrants = readFile(file());
    PurchaseBooking::bookPendingGrants(center, grants, nullptr);
    EXPECT_EQ(center.getCreditCount(), credits + 115);
    EXPECT_EQ(center.getCoinsCount(), coins + 3000);
    EXPECT_EQ(center.getPowerupCount(), powerups + 15);
    EXPECT_EQ(settings.getString(PurchaseBooking::kBookedMarkKey), "4");
    // Written, not yet known durable: a power cut could still undo the booking, so the grants stay in
    // the file until it is; the booking called once it is durable takes them out.
    EXPECT_TRUE(settings.waitDurable());
    EXPECT_FALSE(PurchaseBooking::bookPendingGrants(center, grants, nullptr)) << "nothing more to do";
    grants.waitForRewrite();  // the file is rewritten off the game thread
    EXPECT_EQ(readFile(file()).size(), 20u);

    // A kill after the flush but before the file was emptied: the next start finds the grants in the
    // file and the mark in the store, and books none of them again.
    writeFile(file(), withGrants);
    settings.close();
    ASSERT_TRUE(settings.open(m_folder));
    DataSync nextSync("pending-grants-test");
    DataCenterEx next(&nextSync);
    EXPECT_EQ(next.getCreditCount(), credits + 115);
    PendingGrants nextGrants;
    ASSERT_TRUE(nextGrants.open(m_folder));
    PurchaseBooking::bookPendingGrants(next, nextGrants, nullptr);
    EXPECT_EQ(next.getCreditCount(), credits + 115);
    EXPECT_EQ(next.getCoinsCount(), coins + 3000);
    EXPECT_EQ(next.getPowerupCount(), powerups + 15);
    // They leave the file with the next booking that is durable.
    nextGrants.add(Kind::FreeCredits, 1);
    PurchaseBooking::bookPendingGrants(next, nextGrants, nullptr);
    EXPECT_EQ(next.getCreditCount(), credits + 116);
    ASSERT_TRUE(settings.waitDurable());
    PurchaseBooking::bookPendingGrants(next, nextGrants, nullptr);
    nextGrants.waitForRewrite();
    EXPECT_EQ(readFile(file()).size(), 20u) << "the booked grants left the file";
}

TEST_F(PendingGrantsTest, AGrantStaysInTheFileWhileItsBookingIsNotDurable) {
    // The settings store is not open: the booking happens in memory, but nothing is durable.
    DataSync sync("pending-grants-test");
    DataCenterEx center(&sync);
    const int64_t credits = center.getCreditCount();
    PendingGrants grants;
    ASSERT_TRUE(grants.open(m_folder));
    grants.add(Kind::Purchase, 1);
    PurchaseBooking::bookPendingGrants(center, grants, nullptr);
    EXPECT_EQ(center.getCreditCount(), credits + 30);
    PurchaseBooking::bookPendingGrants(center, grants, nullptr);
    EXPECT_EQ(center.getCreditCount(), credits + 30) << "booked once in this process";
    PendingGrants next;
    ASSERT_TRUE(next.open(m_folder));
    EXPECT_EQ(valuesOf(next.take(0)), (std::vector<int32_t>{1})) << "still there for the next start";
}

}  // namespace
