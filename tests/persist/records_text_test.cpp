/*
 * Pins the JSON texts of the save records in both directions. The writers must give an exact byte
 * sequence, and the readers must cope with reordered, oversized, damaged or deeply nested input. A
 * reader returns no record when the text as a whole is unusable, while a member it cannot use
 * merely leaves its field at the default. Round trips then tie writers and readers together.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "persist/SaveRecords.h"

namespace {

using namespace SaveRecords;

TEST(SaveRecordTexts, AreWrittenInTheFixedOrderWithoutSpaces) {
    ProfileInfo profile;
    profile.m_coin = 800;
    profile.m_credit = 20;
    EXPECT_EQ(profileText(profile), R"({"xp":0,"coin":800,"credit":20})");

    // Each field gets a different value, so two swapped fields would show in the text; the
    // negative last one shows that the sign is written.
    PowerupsInfo p;
    p.powerup_xp = 1;
    p.powerup_coin = 2;
    p.powerup_credit = 3;
    p.powerup_timer = 4;
    p.powerup_payout2 = 5;
    p.powerup_chest = 6;
    p.powerup_free1 = 7;
    p.powerup_free2 = 8;
    p.powerup_free3 = 9;
    p.powerup_free4 = 10;
    p.powerup_instantwin = -11;
    EXPECT_EQ(powerupsText(p),
              R"({"powerup_xp":1,"powerup_coin":2,"powerup_credit":3,"powerup_timer":4,"powerup_payout2":5,)"
              R"("powerup_chest":6,"powerup_free1":7,"powerup_free2":8,"powerup_free3":9,"powerup_free4":10,)"
              R"("powerup_instantwin":-11})");

    EXPECT_EQ(timeText("collect_bonus_time", 0), R"({"collect_bonus_time":0})");
    EXPECT_EQ(timeText("collect_daily_bonus_time", -5), R"({"collect_daily_bonus_time":-5})");

    CollectionInfo none;  // absent stages are written as 0
    std::string expected = "{";
    for (int s = 1; s <= 12; ++s) {
        // The std::string operand is what makes + join text here; the conditional alone yields a
        // plain character pointer.
        expected += (s > 1 ? "," : "") + std::string("\"collection") + std::to_string(s) + "\":0";
    }
    EXPECT_EQ(collectionsText(none), expected + "}");
    // Only stages 2 and 12 are given; the other ten must still appear, as 0.
    EXPECT_EQ(stageMapText("bpbc", {{2, 7}, {12, -1}}),
              R"({"bpbc1":0,"bpbc2":7,"bpbc3":0,"bpbc4":0,"bpbc5":0,"bpbc6":0,"bpbc7":0,"bpbc8":0,"bpbc9":0,)"
              R"("bpbc10":0,"bpbc11":0,"bpbc12":-1})");
}

TEST(SaveRecordTexts, ThePowerupTextOfAFreshPlayerFitsOneBlock) {
    // 192 bytes of names and punctuation plus one digit per count.
    EXPECT_EQ(powerupsText(PowerupsInfo{}).size(), 192u + 11u);
}

// isObject tells whether the reader should return a record at all; when it is false, expected is
// not looked at.
struct ReadCase {
    const char* name;
    std::string text;
    bool isObject;
    ProfileInfo expected;
};

TEST(SaveRecordTexts, ProfileReaderFollowsTheMemberRules) {
    // Expected values are in the order xp, coin, credit. Fields are signed 64-bit:
    // 18446744073709551615 is 2^64 - 1, and the same bits read as signed give -1. A string, a
    // fraction or a number wider than 64 bits leaves its field at 0 without spoiling the record.
    const ReadCase cases[] = {
        {"all members", R"({"xp":5,"coin":6,"credit":7})", true, {5, 6, 7}},
        {"other order, unknown names", R"({"credit":7,"zz":1,"xp":5})", true, {5, 0, 7}},
        {"duplicates keep the last", R"({"coin":1,"coin":2})", true, {0, 2, 0}},
        {"above 2^32", R"({"coin":4294967296123})", true, {0, 4294967296123LL, 0}},
        {"int64 extremes",
         R"({"xp":9223372036854775807,"coin":-9223372036854775808})",
         true,
         {INT64_MAX, INT64_MIN, 0}},
        {"uint64 wraps", R"({"coin":18446744073709551615})", true, {0, -1, 0}},
        {"non-integers ignored", R"({"xp":1.5,"coin":"9","credit":1e30})", true, {0, 0, 0}},
        {"wider than 64 bits ignored", R"({"coin":123456789012345678901234567890})", true, {0, 0, 0}},
        {"not an object", "[1,2]", false, {}},
        {"not JSON", "xp=1", false, {}},
        {"trailing garbage", R"({"xp":1}x)", false, {}},
        {"empty", "", false, {}},
    };
    for (const ReadCase& c : cases) {
        const std::optional<ProfileInfo> read = profileFromText(c.text);
        ASSERT_EQ(read.has_value(), c.isObject) << c.name;
        if (read) {
            EXPECT_EQ(*read, c.expected) << c.name;
        }
    }
}

TEST(SaveRecordTexts, ThirtyTwoBitFieldsAreCutToTheirWidth) {
    std::map<int, int32_t> values;
    // The low 32 bits are kept: 4294967297 is 2^32 + 1 and becomes 1, and 2147483648 is 2^31 and
    // becomes INT32_MIN. Names count only when the prefix is followed by a stage from 1 to 12
    // without a leading zero, so bpb13, bpb0, bpb01, bpbc3 and bare bpb add nothing.
    ASSERT_TRUE(stageMapFromText("k8", "bpb",
                                 R"({"bpb1":4294967297,"bpb2":-1,"bpb12":2147483648,"bpb13":5,)"
                                 R"("bpb0":5,"bpb01":5,"bpbc3":5,"bpb":5})",
                                 values));
    const std::map<int, int32_t> expected = {{1, 1}, {2, -1}, {12, INT32_MIN}};
    EXPECT_EQ(values, expected);

    // One below INT32_MIN wraps to INT32_MAX. The next two lines separate an object lacking the
    // member, which reads as 0, from a text that is not JSON, which gives no value.
    EXPECT_EQ(timeFromText("k4", "collect_bonus_time", R"({"collect_bonus_time":-2147483649})"), INT32_MAX);
    EXPECT_EQ(timeFromText("k4", "collect_bonus_time", R"({"other":3})"), 0);
    EXPECT_EQ(timeFromText("k4", "collect_bonus_time", "nope"), std::nullopt);

    const std::optional<CollectionInfo> collections =
        collectionsFromText(R"({"collection3":4094,"collection7":8589934594})");
    ASSERT_TRUE(collections);
    // 8589934594 is 2 * 2^32 + 2, so 2 remains. Stages absent from the text get no entry, although
    // the writer would print them as 0.
    const std::map<int, int32_t> flags = {{3, 4094}, {7, 2}};
    EXPECT_EQ(collections->m_collection_flags, flags);
}

TEST(SaveRecordTexts, DeeplyNestedTextsAreRefusedWithoutExhaustingTheStack) {
    // A damaged text can hold anything; a recursive parse of this many open brackets overflows the stack.
    const std::size_t depth = 300'000;
    const std::string arrays(depth, '[');
    std::string objects;
    // 37,500 objects, each opened as the value of the one before and none closed.
    for (std::size_t i = 0; i < depth / 8; ++i) {
        objects += "{\"xp\":";
    }
    // The valid xp in front must not be returned: a text that fails later on is refused whole.
    const std::string wrapped = R"({"xp":1,"coin":)" + arrays + "}";
    const std::string* const texts[] = {&arrays, &objects, &wrapped};
    for (const std::string* text : texts) {
        EXPECT_EQ(profileFromText(*text), std::nullopt);
        EXPECT_EQ(powerupsFromText(*text), std::nullopt);
        EXPECT_EQ(collectionsFromText(*text), std::nullopt);
        EXPECT_EQ(timeFromText("k4", "collect_bonus_time", *text), std::nullopt);
        std::map<int, int32_t> values;
        EXPECT_FALSE(stageMapFromText("k6", "bpt", *text, values));
        EXPECT_TRUE(values.empty());
    }
    // A member nested a little is skipped; nesting far beyond anything saved makes the text unusable.
    const auto nestedCoin = [](std::size_t levels) {
        return R"({"xp":7,"coin":)" + std::string(levels, '[') + std::string(levels, ']') + "}";
    };
    // The brackets balance, so both texts are well-formed and only the depth decides. At 50 levels
    // coin is an array, not an integer, and stays 0 while xp is still read.
    EXPECT_EQ(profileFromText(nestedCoin(50)), (ProfileInfo{7, 0, 0}));
    EXPECT_EQ(profileFromText(nestedCoin(1000)), std::nullopt);
}

TEST(SaveRecordTexts, AZeroByteInATextMakesItUnusable) {
    // The zero byte is appended as a char because a string built from a literal alone would end
    // before it.
    EXPECT_EQ(profileFromText(std::string(R"({"xp":1})") + '\0'), std::nullopt);
    EXPECT_EQ(profileFromText(std::string(R"({"xp":1)") + '\0' + "}"), std::nullopt);
    // An escaped zero inside a name is just a name that matches nothing.
    EXPECT_EQ(profileFromText(R"({"xp\u0000":1,"coin":2})"), (ProfileInfo{0, 2, 0}));
}

TEST(SaveRecordTexts, RoundTripThroughTextKeepsEveryField) {
    PowerupsInfo p;
    // This is 2^32, which would come back as 0 if the field were cut to 32 bits.
    p.powerup_xp = 4294967296LL;
    p.powerup_coin = -3;
    p.powerup_credit = 1;
    p.powerup_chest = 2;
    p.powerup_payout2 = 3;
    p.powerup_free1 = 4;
    p.powerup_free2 = 5;
    p.powerup_free3 = 6;
    p.powerup_free4 = 7;
    p.powerup_instantwin = 8;
    p.powerup_timer = 9;
    EXPECT_EQ(powerupsFromText(powerupsText(p)), p);

    ProfileInfo profile{9000000000LL, 5000000000LL, -1};
    EXPECT_EQ(profileFromText(profileText(profile)), profile);
}

}  // namespace
