/*
 * Drives the configuration server over real HTTP on loopback, then checks the reader of its key =
 * value file. Each server test gets a fresh server and a manual clock, because replies carry the
 * clock's time. The tests change the server through its setters while it runs and read status and
 * body back through get(). Where a reply must stay open, the client runs on its own thread and the
 * test polls the server's counters before it goes on.
 */
#include "ConfigServer.h"
#include "HttplibListener.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <rapidjson/document.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>
#include <utility>

#include "engine/services/Clock.h"

namespace {

class ConfigServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setClock(&m_clock);
        // Port 0 lets the system pick a free port, so tests running side by side do not collide.
        ASSERT_TRUE(m_server.start(0));
    }
    void TearDown() override {
        // The server stops before the clock is taken away, so no handler can ask for the time in
        // between.
        m_server.stop();
        engine::setClock(nullptr);
    }

    // A failed or timed-out request gives an empty result, which callers must test before they
    // read it. The timeouts keep a silent server from blocking the test for good.
    httplib::Result get(const char* path = "/bingo/android.conf") {
        httplib::Client client("127.0.0.1", m_server.port());
        client.set_connection_timeout(2, 0);
        client.set_read_timeout(5, 0);
        return client.Get(path);
    }

    // Declared before the server and so destroyed after it.
    engine::ManualClock m_clock{1'700'000'123.75};
    configserver::ConfigServer m_server{configserver::makeHttplibListener};
};

TEST_F(ConfigServerTest, ServesTheLiveTimeAndTheSevenKeysInOrder) {
    EXPECT_GT(m_server.port(), 0);
    EXPECT_EQ(m_server.hostUrl(), "http://127.0.0.1:" + std::to_string(m_server.port()));

    auto first = get();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 200);
    rapidjson::Document document;
    document.Parse(first->body.c_str());
    ASSERT_TRUE(document.IsObject());
    std::vector<std::string> names;
    // The members are walked in the order in which they were parsed, so this compares the order of
    // the keys as well as their names.
    for (const auto& member : std::as_const(document).GetObject()) {
        names.push_back(member.name.GetString());
    }
    std::vector<std::string> expected = {"currentTime"};
    for (const auto& key : configserver::configKeys()) {
        expected.push_back(key);
    }
    EXPECT_EQ(names, expected);
    // The fraction is dropped: 1700000123.75 is served as 1700000123. After 3600 s more it is
    // 1700003723, which shows that the time is read for each reply and not once at the start.
    EXPECT_EQ(document["currentTime"].GetInt64(), 1'700'000'123);
    EXPECT_EQ(document["tapjoy_probability"].GetInt64(), 50);

    m_clock.advance(3600);
    auto later = get();
    ASSERT_TRUE(later);
    document.Parse(later->body.c_str());
    EXPECT_EQ(document["currentTime"].GetInt64(), 1'700'003'723);
    EXPECT_EQ(m_server.requestCount(), 2);
}

TEST_F(ConfigServerTest, OtherPathsAreNotFound) {
    auto reply = get("/bingo/ios.conf");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 404);
    // Only requests for the configuration path are counted.
    EXPECT_EQ(m_server.requestCount(), 0);
}

TEST_F(ConfigServerTest, ValuesCanBeChangedOrLeftOutWhileServing) {
    configserver::ConfigValues values;
    values.serveCurrentTime = false;
    values.set("show_ads", 2);
    values.set("block_percent", -7);
    m_server.setValues(values);
    auto reply = get();
    ASSERT_TRUE(reply);
    // The whole body is compared, so a key that was not set, or a leftover currentTime, would fail
    // here.
    EXPECT_EQ(reply->body, R"({"show_ads":2,"block_percent":-7})");
}

TEST_F(ConfigServerTest, AnswersWithAGivenStatusOrRawBodyUntilReset) {
    m_server.setStatus(500);
    m_server.setRawBody(std::string("not json {"));
    auto broken = get();
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->status, 500);
    EXPECT_EQ(broken->body, "not json {");

    m_server.reset();
    auto healthy = get();
    ASSERT_TRUE(healthy);
    EXPECT_EQ(healthy->status, 200);
    // rfind with position 0 looks only at the start of the text, so this means "begins with".
    EXPECT_EQ(healthy->body.rfind("{\"currentTime\":", 0), 0u);
}

TEST_F(ConfigServerTest, StopCutsADelayedReplyShort) {
    // An hour's delay: stop() must not wait for it (the client sees the connection close).
    m_server.setDelay(3600);
    std::thread client([this] { get(); });
    // Waits until the request is in the server. Stopping earlier would test a server with nothing
    // to cut short.
    while (m_server.requestCount() == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    m_server.stop();
    client.join();
    EXPECT_FALSE(m_server.running());
    EXPECT_EQ(m_server.port(), 0);
}

TEST_F(ConfigServerTest, HeldRepliesAreCountedUntilReleasedAndAnswerWithTheTimeOfTheirRelease) {
    // A client that waits for its replies before its clock moves on leaves out exactly these.
    m_server.holdReplies();
    EXPECT_EQ(m_server.heldRequests(), 0);
    int status = 0;
    std::string body;
    std::thread client([&] {
        if (auto reply = get()) {
            status = reply->status;
            body = reply->body;
        }
    });
    while (m_server.heldRequests() == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(m_server.heldRequests(), 1);
    m_clock.advance(10);
    // Released: on its way at once, before its handler has even woken.
    m_server.releaseReplies();
    EXPECT_EQ(m_server.heldRequests(), 0);
    // The client thread writes status and body; they may be read only after this join.
    client.join();
    EXPECT_EQ(status, 200);
    // The clock stood at 1700000123.75 when the request came and was moved on by 10 before the
    // release, hence 133.
    EXPECT_EQ(body.rfind("{\"currentTime\":1700000133,", 0), 0u) << body;
}

TEST_F(ConfigServerTest, ABusyPortIsReported) {
    configserver::ConfigServer second{configserver::makeHttplibListener};
    EXPECT_FALSE(second.start(m_server.port()));
    EXPECT_FALSE(second.running());
}

TEST(ConfigFileTest, ReadsKeyValueLinesAndRejectsUnknownKeysOrNonIntegers) {
    const std::string path = ::testing::TempDir() + "config_server_test.conf";
    struct Case {
        const char* text;
        bool ok;
    };
    const Case cases[] = {
        {"# start-up switches\nshow_ads = 3\n\n  tapjoy_probability=100   # always\nblock_percent = -2\n",
         true},
        {"show_ads = three\n", false},
        {"show_ads = 3.5\n", false},
        {"showads = 3\n", false},
        {"show_ads\n", false},
        {"show_ads =\n", false},
    };
    for (const auto& testCase : cases) {
        {
            // The inner block closes the stream, so the text is on disk before it is loaded.
            std::ofstream out(path);
            out << testCase.text;
        }
        configserver::ConfigValues values = configserver::ConfigValues::defaults();
        std::string error;
        EXPECT_EQ(configserver::loadConfigFile(path, values, error), testCase.ok) << testCase.text;
        if (testCase.ok) {
            EXPECT_EQ(values.get("show_ads"), 3);
            EXPECT_EQ(values.get("tapjoy_probability"), 100);
            EXPECT_EQ(values.get("block_percent"), -2);
            // Not in the file, so it keeps its default.
            EXPECT_EQ(values.get("need_rate"), 1);
        } else {
            EXPECT_NE(error.find(":1:"), std::string::npos) << error;
        }
    }
    // With the file gone, the same path now serves as the missing-file case.
    std::remove(path.c_str());
    configserver::ConfigValues values;
    std::string error;
    EXPECT_FALSE(configserver::loadConfigFile(path, values, error));
}

}  // namespace
