/*
 * Exercises the static PlatformAPI calls against a desktop host that records what reaches it. The
 * fixture installs the host and a log sink before each test and removes both afterwards, because
 * PlatformAPI and the sink are process-wide state. Calls are then checked from both ends: the
 * host's recorded call list and the captured log lines. The last test uses no fixture and checks
 * what answers when no host is set.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "app/DesktopPlatformHost.h"
#include "app/PlatformAPI.h"
#include "engine/services/Log.h"

namespace {

class PlatformApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformAPI::setHost(&m_host);
        engine::setLogSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_log.push_back(line);
        });
    }
    // The sink captures this and the host is a member, so both must be uninstalled before the
    // fixture is destroyed.
    void TearDown() override {
        engine::setLogSink(nullptr);
        PlatformAPI::setHost(nullptr);
    }
    DesktopPlatformHost m_host;
    std::mutex m_mutex;
    std::vector<std::string> m_log;
};

TEST_F(PlatformApiTest, EachCallReachesItsHostMethodWithItsArgument) {
    PlatformAPI::buyIAP(111);
    PlatformAPI::showRateDlg(3);
    PlatformAPI::setMultiTouchEnable(true);
    PlatformAPI::setMultiTouchEnable(false);
    PlatformAPI::eventLog("BTN_SELECT_STAGE_12");
    PlatformAPI::eventLog("");
    PlatformAPI::initTapjoy();
    PlatformAPI::feedback();
    PlatformAPI::onClickPokerADS();
    PlatformAPI::onClickSlotADS();
    PlatformAPI::onClickFreeCredit();
    PlatformAPI::initUMENG();  // no-ops: nothing reaches the host
    PlatformAPI::startChartboostSDK();
    PlatformAPI::showChartboostAds();
    // The whole list is compared, so order counts and an extra call would fail. Booleans are
    // recorded as 1 or 0, and an empty event name is still forwarded.
    const std::vector<std::string> expected = {
        "buyProduct:111",
        "showRateDlg:3",
        "setMultiTouchEnable:1",
        "setMultiTouchEnable:0",
        "umenOnEvent:BTN_SELECT_STAGE_12",
        "umenOnEvent:",
        "initTapjoy",
        "feedback",
        "clickPokerAds",
        "clickSlotsAds",
        "showTapjoy",
    };
    EXPECT_EQ(m_host.calls(), expected);
    // Taken only after the last PlatformAPI call: the sink locks this same non-recursive mutex, so
    // a call that logs on this thread would block here.
    std::lock_guard<std::mutex> lock(m_mutex);
    EXPECT_EQ(m_log.front(), "jni:buyProduct");
    EXPECT_NE(std::find(m_log.begin(), m_log.end(), "jni:showTapjoy"), m_log.end());
}

TEST_F(PlatformApiTest, TheKeyIsTheConfiguredIdentifierAndIsNeverLogged) {
    EXPECT_EQ(PlatformAPI::getKey(), "");
    m_host.setDeviceIdentifier("356938035643809");
    EXPECT_EQ(PlatformAPI::getKey(), "356938035643809");
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const std::string& line : m_log) {
        EXPECT_EQ(line.find("356938035643809"), std::string::npos) << line;
    }
}

TEST_F(PlatformApiTest, PurchasesGoToTheInstalledHandler) {
    std::vector<int> completed;
    m_host.setPurchaseHandler([&](int index) { completed.push_back(index); });
    PlatformAPI::buyIAP(5);
    PlatformAPI::buyIAP(1112);
    EXPECT_EQ(completed, (std::vector<int>{5, 1112}));
}

class CountingObserver : public MPaymentObserver {
public:
    void onBuyItemSuccess(int index) override { last = index; }
    void onBuyItemFailded(int) override {}
    int last = 0;
};

// The observer lives on the stack, so the pointer is cleared before the test ends. The first check
// relies on no earlier test having left one set.
TEST_F(PlatformApiTest, PaymentObserverIsStoredNotOwned) {
    EXPECT_EQ(PlatformAPI::getPaymentObserver(), nullptr);
    CountingObserver observer;
    PlatformAPI::setPaymentObserver(&observer);
    EXPECT_EQ(PlatformAPI::getPaymentObserver(), &observer);
    EXPECT_EQ(PlatformAPI::m_pObserver, &observer);
    PlatformAPI::setPaymentObserver(nullptr);
    EXPECT_EQ(PlatformAPI::getPaymentObserver(), nullptr);
}

TEST(PlatformApiDefault, WithoutAnInstalledHostTheDesktopHostAnswers) {
    PlatformAPI::setHost(nullptr);
    PlatformHost& host = PlatformAPI::host();
    EXPECT_NE(dynamic_cast<DesktopPlatformHost*>(&host), nullptr);
    EXPECT_EQ(&PlatformAPI::host(), &host);
}

}  // namespace
