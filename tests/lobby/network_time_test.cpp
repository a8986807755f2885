// Reading the server clock out of a refetched configuration reply.
#include "lobby/NetworkTime.h"

#include <gtest/gtest.h>

#include <string>

#include "app/GameApplication.h"
#include "data/DataCenterEx.h"
#include "engine/backend/headless/HeadlessHarness.h"
#include "engine/services/HttpTypes.h"

namespace {

// The clock values and the stale flag are static, so they outlive a test. They are saved before
// and put back after, to keep one test's reply from setting the time for the next.
class NetworkTimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedTime = DataCenterEx::currentNetworkTime;
        m_savedOpen = DataCenterEx::currentOpenTime;
        m_savedStale = GameApplication::needRefreshTime;
    }
    void TearDown() override {
        DataCenterEx::currentNetworkTime = m_savedTime;
        DataCenterEx::currentOpenTime = m_savedOpen;
        GameApplication::needRefreshTime = m_savedStale;
    }

    // Supplies the local clock that the open time is compared with.
    engine::HeadlessHarness m_harness;
    int32_t m_savedTime = 0, m_savedOpen = 0;
    bool m_savedStale = false;
};

TEST_F(NetworkTimeTest, OnlyAnIntegerCurrentTimeInAnOkReplyRefreshesTheClock) {
    struct Case {
        const char* name;
        int status;
        std::string body;
        bool fresh;
        int32_t time;
    };
    // A reply counts only with status 200 and a top-level integer that fits int32_t: 4294967296 is
    // 2^32 and is refused, while -5 passes. Of two equal keys the first wins, and a key inside a
    // nested object is ignored. The time column is not read for refused replies.
    const Case cases[] = {
        {"plain", 200, R"({"currentTime":1700001234})", true, 1700001234},
        {"among others", 200, R"({"need_rate":1,"currentTime":1700000001,"show_ads":2})", true, 1700000001},
        {"first of two", 200, R"({"currentTime":1700000005,"currentTime":1700000009})", true, 1700000005},
        {"negative", 200, R"({"currentTime":-5})", true, -5},
        {"nested object before it", 200, R"({"x":{"currentTime":1},"currentTime":1700000002})", true,
         1700000002},
        {"too large", 200, R"({"currentTime":4294967296})", false, 0},
        {"a string", 200, R"({"currentTime":"1700000000"})", false, 0},
        {"a fraction", 200, R"({"currentTime":1700000000.5})", false, 0},
        {"missing", 200, R"({"need_rate":1})", false, 0},
        {"an array", 200, R"([1700000000])", false, 0},
        {"not JSON", 200, "<html>gateway</html>", false, 0},
        {"empty", 200, "", false, 0},
        {"server error", 503, R"({"currentTime":1700000000})", false, 0},
        {"no connection", -1, "", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 42 and 7 appear in no reply, so a refused one that still wrote a value would show. The
        // flag starts as true so that clearing it can be seen.
        DataCenterEx::currentNetworkTime = 42;
        DataCenterEx::currentOpenTime = 7;
        GameApplication::needRefreshTime = true;
        engine::HttpResponse response;
        response.status = c.status;
        response.body = c.body;
        EXPECT_EQ(NetworkTime::applyReply(response), c.fresh);
        EXPECT_EQ(GameApplication::needRefreshTime, !c.fresh);
        if (c.fresh) {
            EXPECT_EQ(DataCenterEx::currentNetworkTime, c.time);
            // The open time is the local clock at the moment of the reply, stored beside the
            // server's time.
            EXPECT_EQ(DataCenterEx::currentOpenTime, static_cast<int32_t>(m_harness.clock().now()));
        } else {
            // A refused reply must leave the old pair whole, not half updated.
            EXPECT_EQ(DataCenterEx::currentNetworkTime, 42);
            EXPECT_EQ(DataCenterEx::currentOpenTime, 7);
        }
    }
}

}  // namespace
