/*
 * Feeds reply bodies to applyConfigReply and checks both the outcome it returns and the values it
 * leaves in eight static members of DataCenterEx. Each row of the case table runs as its own test:
 * the fixture saves the statics, overwrites them with known values and puts the saved ones back
 * afterwards. The test body compares the outcome with the row's counts, then reads the statics
 * back and compares them as one value.
 */
#include "app/ConfigReply.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "data/DataCenterEx.h"

namespace {

// The cases, kBefore and readStatics fill this by position, and with eight fields of one type a
// swapped pair still compiles, so keep the order the same everywhere.
struct Statics {
    int32_t currentTime, needRate, tapjoyVersion, tapjoyProbability, promo, showAds, blockPercent,
        tapjoyMinLevel;
    bool operator==(const Statics&) const = default;
};

Statics readStatics() {
    return {DataCenterEx::currentNetworkTime,  DataCenterEx::need_rate,
            DataCenterEx::show_tapjoy_version, DataCenterEx::tapjoy_probability,
            DataCenterEx::show_promo_offer_id, DataCenterEx::show_ads,
            DataCenterEx::block_percent,       DataCenterEx::tapjoy_min_level};
}

// Must cover the same members as readStatics, or a change made by one test would leak into the
// next.
void writeStatics(const Statics& s) {
    DataCenterEx::currentNetworkTime = s.currentTime;
    DataCenterEx::need_rate = s.needRate;
    DataCenterEx::show_tapjoy_version = s.tapjoyVersion;
    DataCenterEx::tapjoy_probability = s.tapjoyProbability;
    DataCenterEx::show_promo_offer_id = s.promo;
    DataCenterEx::show_ads = s.showAds;
    DataCenterEx::block_percent = s.blockPercent;
    DataCenterEx::tapjoy_min_level = s.tapjoyMinLevel;
}

// Eight different numbers, so a key stored in the wrong static shows up as a mismatch.
constexpr Statics kBefore{11, 12, 13, 14, 15, 16, 17, 18};

struct ReplyCase {
    const char* name;
    std::string body;
    bool accepted;
    // Counts stored members, not distinct names: show_ads sent twice gives 2.
    int stored;
    // Counts known names whose value is not an integer in the int32_t range; unknown names add to
    // neither count.
    int rejected;
    Statics after;
};

// Googletest finds this by argument-dependent lookup and prints the name instead of the body,
// which can run to 60000 characters.
void PrintTo(const ReplyCase& c, std::ostream* out) {
    *out << c.name;
}

class ConfigReplyTest : public ::testing::TestWithParam<ReplyCase> {
protected:
    void SetUp() override {
        m_saved = readStatics();
        writeStatics(kBefore);
    }
    void TearDown() override { writeStatics(m_saved); }
    Statics m_saved{};
};

TEST_P(ConfigReplyTest, StoresKnownIntegerMembersOnly) {
    const ReplyCase& c = GetParam();
    ConfigReplyOutcome outcome = applyConfigReply(c.body);
    EXPECT_EQ(outcome.accepted, c.accepted);
    EXPECT_EQ(outcome.stored, c.stored);
    EXPECT_EQ(outcome.rejected, c.rejected);
    // Derived instead of listed: a rejected time leaves 11 in place and so expects false. A case
    // that sends 11 itself would break this.
    EXPECT_EQ(outcome.storedCurrentTime, c.after.currentTime != kBefore.currentTime);
    EXPECT_TRUE(readStatics() == c.after);
}

const ReplyCase kCases[] = {
    {"AllEightKeys",
     R"({"currentTime":1700000000,"need_rate":1,"show_tapjoy_version":2,"tapjoy_probability":30,)"
     R"("show_promo_offer_id":4,"show_ads":3,"block_percent":25,"tapjoy_min_level":6})",
     true,
     8,
     0,
     {1700000000, 1, 2, 30, 4, 3, 25, 6}},
    {"OnlyTimeAndAds",
     R"({"currentTime":1700000001,"show_ads":2})",
     true,
     2,
     0,
     {1700000001, 12, 13, 14, 15, 2, 17, 18}},
    {"RepeatedKeyKeepsTheLast",
     R"({"show_ads":1,"show_ads":3})",
     true,
     2,
     0,
     {11, 12, 13, 14, 15, 3, 17, 18}},
    {"UnknownNamesSkipped", R"({"showAds":1,"show_ads ":2,"":3,"extra":{"show_ads":1}})", true, 0, 0,
     kBefore},
    {"NameWithANulIsNotAPrefixMatch", std::string("{\"show_ads\\u0000x\":1}"), true, 0, 0, kBefore},
    {"NonIntegerValuesKept",
     R"({"show_ads":"2","need_rate":true,"block_percent":2.5,"tapjoy_min_level":null,"currentTime":[1]})",
     true, 0, 5, kBefore},
    {"OutOfRangeKept",
     R"({"currentTime":4294967296,"show_ads":-2147483649,"need_rate":2147483647})",
     true,
     1,
     2,
     {11, 2147483647, 13, 14, 15, 16, 17, 18}},
    {"NegativeStored", R"({"block_percent":-5})", true, 1, 0, {11, 12, 13, 14, 15, 16, -5, 18}},
    {"EmptyObject", "{}", true, 0, 0, kBefore},
    {"EmptyBody", "", false, 0, 0, kBefore},
    {"NotJson", "<html>502 Bad Gateway</html>", false, 0, 0, kBefore},
    {"TruncatedObject", R"({"show_ads":2,"need_rate")", false, 0, 0, kBefore},
    {"TrailingGarbage", R"({"show_ads":2} x)", false, 0, 0, kBefore},
    {"ArrayNotObject", R"([{"show_ads":2}])", false, 0, 0, kBefore},
    {"NumberNotObject", "42", false, 0, 0, kBefore},
    {"DeepNesting", std::string(60000, '['), false, 0, 0, kBefore},
    {"DeepNestingInsideTheObject", R"({"show_ads":2,"x":)" + std::string(60000, '['), false, 0, 0, kBefore},
    {"RawZeroByte", std::string("{\"show_ads\":2}\0{\"need_rate\":1}", 30), false, 0, 0, kBefore},
    {"TooLarge", "{\"show_ads\":2," + std::string(kMaxConfigReplyBytes, ' ') + "}", false, 0, 0, kBefore},
};

// The case name becomes part of the test name, so it must be unique and hold just letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Replies, ConfigReplyTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
