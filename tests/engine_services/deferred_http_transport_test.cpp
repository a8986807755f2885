/*
 * Checks a transport that holds requests back until the host opens it and only then makes the real
 * one. Since perform() blocks while a request is held, the tests run it on a second thread and
 * play the host on their own. EchoTransport takes the place of the network: its replies show that
 * the request went through unchanged, and its counter shows whether one went out at all. A held
 * request ends in one of three ways: handed on, cancelled, or failed for want of a transport.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>

#include "engine/services/DeferredHttpTransport.h"
#include "support/TestScale.h"

namespace {

using engine::DeferredHttpTransport;
using engine::HttpRequest;
using engine::HttpResponse;
using engine::HttpTransport;

// Answers every request with 200 and the URL it was asked for, counting them.
class EchoTransport final : public HttpTransport {
public:
    HttpResponse perform(const HttpRequest& request, const std::atomic<bool>&) override {
        ++performed;
        HttpResponse response;
        response.status = 200;
        response.body = request.url;
        response.tag = request.tag;
        return response;
    }
    // Atomic because the test reads it while another thread may be inside perform().
    std::atomic<int> performed{0};
};

HttpRequest requestFor(const std::string& url) {
    HttpRequest request;
    request.url = url;
    request.tag = "tag:" + url;
    return request;
}

// Guards against a hang only; the waits below end as soon as the state is reached.
const auto kHangGuard = std::chrono::duration<double>(test_support::guardSeconds(30));

TEST(DeferredHttpTransport, HoldsRequestsUntilOpenedThenHandsThemToTheTransportItMakesOnce) {
    auto echo = std::make_shared<EchoTransport>();
    int made = 0;
    DeferredHttpTransport deferred([&] {
        ++made;
        return echo;
    });
    std::atomic<bool> cancelled{false};
    // The task uses deferred and cancelled by reference. Both are declared earlier, and the
    // future's destructor waits for the task, so they outlive it.
    auto held =
        std::async(std::launch::async, [&] { return deferred.perform(requestFor("http://a/"), cancelled); });
    // Nothing is made, nor sent, before the host opens the transport.
    EXPECT_EQ(held.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    EXPECT_EQ(made, 0);
    EXPECT_EQ(echo->performed.load(), 0);
    EXPECT_FALSE(deferred.opened());

    deferred.open();
    // The second call must change nothing; the count of transports made is still 1 at the end.
    deferred.open();
    ASSERT_EQ(held.wait_for(kHangGuard), std::future_status::ready);
    const HttpResponse first = held.get();
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(first.body, "http://a/");
    EXPECT_EQ(first.tag, "tag:http://a/");
    // Once open, requests go straight through the one transport made.
    EXPECT_EQ(deferred.perform(requestFor("http://b/"), cancelled).body, "http://b/");
    EXPECT_EQ(made, 1);
    EXPECT_EQ(echo->performed.load(), 2);
    EXPECT_TRUE(deferred.opened());
}

TEST(DeferredHttpTransport, ARequestHeldBackEndsWhenCancelledAndNoneGoesOutWithoutATransport) {
    struct Case {
        const char* name;
        bool cancel;       // cancel the held request instead of opening
        bool noTransport;  // the opener makes nothing
        const char* error;
    };
    const Case cases[] = {{"cancelled while held", true, false, "cancelled"},
                          {"opener makes no transport", false, true, "no HTTP transport"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto echo = std::make_shared<EchoTransport>();
        DeferredHttpTransport deferred(
            [&]() -> std::shared_ptr<HttpTransport> { return c.noTransport ? nullptr : echo; });
        std::atomic<bool> cancelled{false};
        auto held = std::async(std::launch::async,
                               [&] { return deferred.perform(requestFor("http://c/"), cancelled); });
        // Either step may come before the other thread has entered perform() or after it; the
        // outcome must be the same.
        if (c.cancel)
            cancelled = true;
        else
            deferred.open();
        ASSERT_EQ(held.wait_for(kHangGuard), std::future_status::ready);
        const HttpResponse response = held.get();
        EXPECT_EQ(response.status, -1);
        EXPECT_EQ(response.error, c.error);
        // No transport ever saw this request, so the deferred one has to put the tag into the
        // failed reply itself.
        EXPECT_EQ(response.tag, "tag:http://c/");
        EXPECT_EQ(echo->performed.load(), 0);
    }
}

}  // namespace
