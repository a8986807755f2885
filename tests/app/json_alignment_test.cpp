// RapidJSON documents (the configuration server builds its replies with them) keep every value aligned
// for the doubles and 64-bit integers it may hold, on 32-bit machines too.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <cstdint>
#include <string>

namespace {

void expectAligned(const rapidjson::Value& value, const std::string& where, int& checked) {
    ++checked;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&value) % alignof(rapidjson::Value), 0u) << where;
    if (value.IsObject()) {
        for (const auto& member : value.GetObject()) {
            expectAligned(member.name, where + "." + member.name.GetString() + " (name)", checked);
            expectAligned(member.value, where + "." + member.name.GetString(), checked);
        }
    } else if (value.IsArray()) {
        for (rapidjson::SizeType i = 0; i < value.Size(); ++i) {
            expectAligned(value[i], where + "[" + std::to_string(i) + "]", checked);
        }
    }
}

TEST(JsonAlignment, EveryValueOfADocumentIsAlignedForWhatItHolds) {
    // Strings too long to live inside their value are allocated from the pool, in odd sizes, between
    // the member and element tables.
    const char* text = R"({
        "currentTime": 1766563200123,
        "a longer key than fits": "a string long enough for the pool",
        "list": [1.5, "another long string value!", {"nested member name": 2.25}, 9007199254740993],
        "odd": "seventeen chars!!", "x": {"y": [true, null, -0.5]}
    })";
    for (bool insitu : {false, true}) {
        SCOPED_TRACE(insitu ? "in situ" : "copied");
        std::string buffer = text;
        rapidjson::Document document;
        if (insitu) {
            document.ParseInsitu(buffer.data());
        } else {
            document.Parse(buffer.c_str());
        }
        ASSERT_FALSE(document.HasParseError());
        // Members added afterwards come from the same pool.
        document.AddMember("added later, also long", rapidjson::Value(3.75), document.GetAllocator());
        int checked = 0;
        expectAligned(document, "$", checked);
        EXPECT_EQ(checked, 24);
        EXPECT_EQ(document["list"][3].GetInt64(), 9007199254740993);
    }
}

}  // namespace
