#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ConfigServer.h"
#include "HttplibListener.h"
#include "app/ConnectErrorDlgLayer.h"
#include "app/GameApplication.h"
#include "engine/core/TaskQueue.h"
#include "engine/services/HttpClient.h"
#include "engine/ui/LabelBMFont.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Sprite.h"
#include "lobby/NetworkTime.h"
#include "lobby/SelectLevelSceneLayer.h"
#include "support/HttpSettle.h"
#include "support/LobbyFixture.h"
#include "support/TestScale.h"

namespace {

using Lobby = SelectLevelSceneLayer;

// The lobby after a trip to the background: its timers wait for a fresh server time.
class LobbyNetworkTimeTest : public LobbyFixture {
protected:
    void SetUp() override {
        LobbyFixture::SetUp();
        ASSERT_TRUE(m_server.start(0));
        m_savedUrl = DataCenterEx::CHECK_TIME_URL;
        DataCenterEx::setConfigServerHost(m_server.hostUrl());
        // A pool with a diamond, so that its badge shows what the clock does.
        center().setBonusPoolClaimedCount(2, 1);
        center().setBonusPoolLastTime(2, DataCenterEx::currentServerTime() - 100);
        setDisplayedLevel(4);
        GameApplication::needRefreshTime = true;
    }
    void TearDown() override {
        m_server.stop();
        settleHttpRequests(std::chrono::seconds(15));
        DataCenterEx::CHECK_TIME_URL = m_savedUrl;
        LobbyFixture::TearDown();
    }

    // Frames (with real time for the replies to come) until the network time is fresh again.
    void waitForFreshTime() {
        const auto deadline =
            std::chrono::steady_clock::now() + test_support::guard(std::chrono::seconds(20));
        while (GameApplication::needRefreshTime && std::chrono::steady_clock::now() < deadline) {
            harness().runFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_FALSE(GameApplication::needRefreshTime) << "the time never came";
        harness().runFrame();
    }

    // Frames (with real time for the reply to come) until the lobby has no request out.
    void waitForReply(Lobby* lobby) {
        const auto deadline =
            std::chrono::steady_clock::now() + test_support::guard(std::chrono::seconds(20));
        while (lobby->isFetchingTime() && std::chrono::steady_clock::now() < deadline) {
            harness().runFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_FALSE(lobby->isFetchingTime()) << "no answer to the time request";
        harness().runFrame();
    }

    std::string badgeText(Lobby* lobby) {
        auto* label =
            dynamic_cast<engine::LabelBMFont*>(lobby->timerBadge(2)->getChildByTag(Lobby::kBadgeLabelTag));
        return label ? label->string() : "";
    }

    bool errorShown(Lobby* lobby) { return lobby->errorDialog()->isShowing(); }

    // Taps the dialog's try-again button once its box has grown to full size.
    void tapTryAgain(Lobby* lobby) {
        harness().runSeconds(0.5);
        engine::Node* item = lobby->errorDialog()->menu()->children().front().get();
        const engine::Size size = item->contentSize();
        const engine::Vec2 centre = item->convertToWorldSpace({size.width / 2, size.height / 2});
        harness().tap(centre.x, centre.y);
    }

    configserver::ConfigServer m_server{configserver::makeHttplibListener};
    std::string m_savedUrl;
};

TEST_F(LobbyNetworkTimeTest, AnAnswerRefreshesTheClockAndRestartsTheTimers) {
    Lobby* lobby = showLobby(1);
    EXPECT_EQ(badgeText(lobby), "Loading...");
    harness().runSeconds(1.0);
    // The first tick finds the time stale: it stops, shows the loading text and asks the server.
    EXPECT_EQ(lobby->bonusLabel()->string(), "Loading...");
    EXPECT_FALSE(lobby->collectButton()->isVisible());
    EXPECT_EQ(lobby->timeRequestCount(), 1);
    ASSERT_FALSE(harness().httpRequests().empty());
    EXPECT_EQ(harness().httpRequests().back().url, m_server.hostUrl() + "/bingo/android.conf");
    waitForReply(lobby);
    EXPECT_FALSE(GameApplication::needRefreshTime);
    EXPECT_EQ(DataCenterEx::currentOpenTime, static_cast<int32_t>(harness().clock().seconds()));
    EXPECT_FALSE(errorShown(lobby));
    harness().runSeconds(1.0);
    EXPECT_NE(badgeText(lobby), "Loading...");
    EXPECT_NE(lobby->bonusLabel()->string(), "Loading...");
    EXPECT_EQ(lobby->timeRequestCount(), 1);
}

TEST_F(LobbyNetworkTimeTest, ARefusedConnectionShowsTheErrorDialogAndTryAgainAsksAgain) {
    const int port = m_server.port();
    m_server.stop();
    Lobby* lobby = showLobby(1);
    harness().runSeconds(1.0);
    waitForReply(lobby);
    EXPECT_TRUE(errorShown(lobby));
    EXPECT_TRUE(GameApplication::needRefreshTime);
    // Nothing else asks while the dialog waits, and the timers keep their loading text.
    harness().runSeconds(3.0);
    EXPECT_EQ(lobby->timeRequestCount(), 1);
    EXPECT_EQ(lobby->bonusLabel()->string(), "Loading...");
    EXPECT_EQ(badgeText(lobby), "Loading...");

    // Try again while still refused: the dialog comes back, it is never left unanswerable.
    tapTryAgain(lobby);
    EXPECT_FALSE(errorShown(lobby));
    EXPECT_EQ(lobby->timeRequestCount(), 2);
    waitForReply(lobby);
    EXPECT_TRUE(errorShown(lobby));

    ASSERT_TRUE(m_server.start(port));
    tapTryAgain(lobby);
    EXPECT_EQ(lobby->timeRequestCount(), 3);
    waitForReply(lobby);
    EXPECT_FALSE(errorShown(lobby));
    EXPECT_FALSE(GameApplication::needRefreshTime);
    harness().runSeconds(1.0);
    EXPECT_NE(lobby->bonusLabel()->string(), "Loading...");
}

TEST_F(LobbyNetworkTimeTest, AServerThatNeverAnswersTimesOutIntoTheErrorDialog) {
    NetworkTime::setTimeouts(1, 1);
    m_server.holdReplies();
    Lobby* lobby = showLobby(1);
    harness().runSeconds(1.0);
    waitForReply(lobby);
    EXPECT_TRUE(errorShown(lobby));
    m_server.releaseReplies();
    tapTryAgain(lobby);
    waitForReply(lobby);
    EXPECT_FALSE(errorShown(lobby));
    EXPECT_FALSE(GameApplication::needRefreshTime);
}

TEST_F(LobbyNetworkTimeTest, RepliesWithoutAUsableTimeAreAskedAgainWithoutADialog) {
    struct Case {
        const char* name;
        int status;
        std::optional<std::string> body;
    };
    const Case cases[] = {
        {"not JSON", 200, std::string("<html>busy</html>")},
        {"no currentTime", 200, std::string("{\"show_ads\":1}")},
        {"a time that is not a number", 200, std::string("{\"currentTime\":\"soon\"}")},
        {"server error", 503, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameApplication::needRefreshTime = true;
        m_server.reset();
        m_server.setStatus(c.status);
        m_server.setRawBody(c.body);
        Lobby* lobby = showLobby(1);
        harness().runSeconds(1.0);
        waitForReply(lobby);
        EXPECT_FALSE(errorShown(lobby));
        EXPECT_TRUE(GameApplication::needRefreshTime);
        EXPECT_EQ(lobby->bonusLabel()->string(), "Loading...");
        // The tick runs again and, the time still stale, asks once more.
        harness().runSeconds(1.0);
        EXPECT_EQ(lobby->timeRequestCount(), 2);
        // Once the server answers properly, the timers run.
        m_server.reset();
        waitForFreshTime();
        harness().runSeconds(1.0);
        EXPECT_NE(lobby->bonusLabel()->string(), "Loading...");
    }
}

TEST_F(LobbyNetworkTimeTest, AReplyForALobbyThatHasGoneIsDropped) {
    m_server.setDelay(0.3);
    Lobby* lobby = showLobby(1);
    harness().runSeconds(1.0);
    ASSERT_TRUE(lobby->isFetchingTime());
    // A new lobby replaces this one before the answer arrives (and has no need to ask itself).
    showLobby(2);
    GameApplication::needRefreshTime = false;
    DataCenterEx::currentNetworkTime = 12345;
    const auto deadline = std::chrono::steady_clock::now() + test_support::guard(std::chrono::seconds(10));
    while (engine::HttpClient::shared().pendingRequests() > 0 &&
           std::chrono::steady_clock::now() < deadline) {
        harness().runFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    harness().runFrame();
    // The old lobby's answer reached nobody: the clock is as it was (and nothing crashed under ASan).
    EXPECT_EQ(DataCenterEx::currentNetworkTime, 12345);
    EXPECT_NE(running<Lobby>(), nullptr);
}

}  // namespace
