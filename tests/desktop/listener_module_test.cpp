// The program's embedded configuration server serves through the listener module it opens
// (ListenerModule.h), and a module that cannot be had leaves the server unable to start, with one log
// line naming the module.

#include <gtest/gtest.h>
#include <httplib.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <string>

#include "ConfigServer.h"
#include "ListenerModule.h"
#include "engine_services/support/LogCapture.h"

namespace {

// Goes the whole way: the module is opened, the server listens through it, and a real HTTP client
// fetches the configuration.
TEST(ListenerModule, TheBuiltModuleServesTheConfiguration) {
    configserver::ConfigServer server(listenerModule(builtListenerModule()));
    ASSERT_TRUE(server.start(0));
    // The port is read from the server after start, which was given 0 rather than a fixed number.
    httplib::Client client("127.0.0.1", server.port());
    client.set_read_timeout(5, 0);
    auto reply = client.Get("/bingo/android.conf");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    rapidjson::Document document;
    document.Parse(reply->body.c_str());
    // Must hold before the members are read, since looking one up in a document that is not an
    // object is an error in RapidJSON.
    ASSERT_TRUE(document.IsObject()) << reply->body;
    EXPECT_TRUE(document.HasMember("currentTime"));
    EXPECT_EQ(document["block_percent"].GetInt64(), 30);
    EXPECT_EQ(server.requestCount(), 1);
}

TEST(ListenerModule, NoModuleOrNoEntryMeansNoServerAndALogLineNamingIt) {
    // Two different failures: a path where there is no file, and a real library, the C maths one,
    // which lacks the entry function.
    const struct {
        std::string module;
        std::string logged;
    } cases[] = {
        {"/no/such/folder/libbingo-http-listener.so",
         "configuration server: cannot open /no/such/folder/libbingo-http-listener.so"},
        {"libm.so.6", "configuration server: libm.so.6 has no bingo_new_http_listener"},
    };
    for (const auto& c : cases) {
        // A new capture for each case, made before the server, so one case's log line cannot
        // satisfy the other.
        test_support::LogCapture log;
        configserver::ConfigServer server(listenerModule(c.module));
        EXPECT_FALSE(server.start(0)) << c.module;
        EXPECT_FALSE(server.running());
        const auto lines = log.lines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(c.logged) != std::string::npos;
        })) << c.module;
    }
}

}  // namespace
