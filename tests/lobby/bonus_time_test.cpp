/*
 * Checks the time arithmetic behind the bonuses. Start and current time are passed in as seconds,
 * so the tests need no clock or fixture. Many cases sit one second apart on either side of a
 * limit.
 */
#include "lobby/BonusTime.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(BonusTimeTest, RemainingTimeIsClampedAtBothEnds) {
    struct Case {
        int32_t start, now, left;
    };
    const int32_t span = BonusTime::kPoolOpenSeconds;
    // The difference between these extremes does not fit in 32 bits, yet max to min must read as
    // no time passed and min to max as all of it.
    const int32_t max = std::numeric_limits<int32_t>::max();
    const int32_t min = std::numeric_limits<int32_t>::min();
    for (const Case c : {Case{1000, 1000, span}, Case{1000, 1001, span - 1}, Case{1000, 1000 + span - 1, 1},
                         Case{1000, 1000 + span, 0}, Case{1000, 1000 + 5 * span, 0},
                         // A clock that reads earlier than the start counts no time as passed.
                         Case{1000, 10, span}, Case{max, min, span}, Case{min, max, 0}}) {
        EXPECT_EQ(BonusTime::remaining(c.start, c.now, span), c.left) << c.start << " " << c.now;
    }
}

TEST(BonusTimeTest, CountdownsReadHoursMinutesSecondsInTwoDigitsEach) {
    EXPECT_EQ(BonusTime::hhmmss(BonusTime::kPoolOpenSeconds), "12:00:00");
    EXPECT_EQ(BonusTime::hhmmss(10800 - 1), "02:59:59");
    EXPECT_EQ(BonusTime::hhmmss(1), "00:00:01");
    EXPECT_EQ(BonusTime::hhmmss(0), "00:00:00");
    EXPECT_EQ(BonusTime::hhmmss(-30), "00:00:00");
    // Hours are not wrapped or cut to two digits: 360061 s is 100 h, 1 min and 1 s.
    EXPECT_EQ(BonusTime::hhmmss(100 * 3600 + 61), "100:01:01");
}

TEST(BonusTimeTest, TheCollectBonusIsReadyThreeHoursAfterItWasTaken) {
    const int32_t now = 1'700'000'000;
    struct Case {
        int32_t last;
        bool ready;
        const char* text;
    };
    // A last time of 0 counts as ready. One 60 s ahead of now counts as no time passed and shows
    // the full 3 hours.
    for (const Case c :
         {Case{0, true, ""}, Case{now, false, "03:00:00"}, Case{now - 10799, false, "00:00:01"},
          Case{now - 10800, true, ""}, Case{now + 60, false, "03:00:00"}}) {
        const BonusTime::CollectBonus bonus = BonusTime::collectBonus(c.last, now);
        EXPECT_EQ(bonus.ready, c.ready) << c.last;
        EXPECT_EQ(bonus.text, c.text) << c.last;
    }
}

TEST(BonusTimeTest, APoolBadgeCountsDownTwelveHoursAndWaitsForAFreshTime) {
    using Show = BonusTime::PoolBadge::Show;
    const int32_t now = 1'700'000'000;
    struct Case {
        int32_t claimed, start;
        bool stale;
        Show show;
        const char* text;
    };
    // Staleness is decided before the countdown: the same start 43199 s ago shows the loading text
    // when stale and one second left when fresh.
    for (const Case c :
         {Case{0, now, false, Show::Hidden, ""}, Case{2, now - 43199, true, Show::Loading, "Loading..."},
          Case{2, now - 43199, false, Show::Countdown, "00:00:01"},
          Case{2, now - 43200, false, Show::Expired, ""},
          Case{4, now - 3600, false, Show::Countdown, "11:00:00"}}) {
        const BonusTime::PoolBadge badge = BonusTime::poolBadge(c.claimed, c.start, now, c.stale);
        EXPECT_EQ(badge.show, c.show) << c.claimed << " " << c.start;
        EXPECT_EQ(badge.text, c.text) << c.claimed << " " << c.start;
    }
}

}  // namespace
