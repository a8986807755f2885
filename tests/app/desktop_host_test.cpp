#include "app/DesktopPlatformHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "app/PlatformAPI.h"
#include "data/DataCenterEx.h"
#include "engine/backend/headless/HeadlessHarness.h"
#include "engine/core/Scene.h"
#include "engine/core/TaskQueue.h"
#include "store/DesktopPurchaseFlow.h"
#include "store/PurchaseConfirmLayer.h"

namespace {

class BookingObserver : public MPaymentObserver {
public:
    // Keeps the order of bookings. A refused purchase is seen by its absence from this list.
    void onBuyItemSuccess(int index) override { booked.push_back(index); }
    void onBuyItemFailded(int) override {}
    std::vector<int> booked;
};

// The process host asks in the game before a real-money purchase; yes completes it from another
// thread through the same hand-over as the phone's store callback, and it is booked on the next frame.
TEST(DesktopHostTest, TheProcessHostConfirmsInTheGameThenCompletesFromAnotherThread) {
    engine::HeadlessHarness harness;
    auto scene = engine::Scene::create();
    harness.director().runWithScene(scene.get());
    harness.runFrame();
    PlatformAPI::setHost(nullptr);
    // No delay keeps the test fast. The flow is shared by the whole process, so the default is put
    // back at the end.
    DesktopPurchaseFlow::shared().setCompletionDelay(std::chrono::milliseconds(0));
    DataCenterEx& center = *DataCenterEx::sharedCenter();
    BookingObserver observer;
    PlatformAPI::setPaymentObserver(&observer);
    const int64_t credits = center.getCreditCount();
    const int64_t coins = center.getCoinsCount();

    struct Case {
        int index;
        bool yes;
        const char* question;
    };
    // Item 22 is refused once and accepted once, so its 6400 coins must arrive a single time. 9999
    // gets the general question and is still reported as booked, but adds no credits or coins.
    for (const Case c : {Case{2, true, "Buy 50 credits?"}, Case{22, false, "Buy 6400 coins?"},
                         Case{22, true, "Buy 6400 coins?"}, Case{9999, true, "Buy this item?"}}) {
        PlatformAPI::buyIAP(c.index);
        harness.runFrame();
        auto* box = dynamic_cast<PurchaseConfirmLayer*>(scene->getChildByTag(PurchaseConfirmLayer::kTag));
        ASSERT_NE(box, nullptr) << c.index;
        EXPECT_EQ(box->index(), c.index);
        const std::vector<std::string> texts = harness.drawnTexts();
        EXPECT_NE(std::find(texts.begin(), texts.end(), c.question), texts.end()) << c.question;
        // The box is modal: a second request waits for this one's answer.
        PlatformAPI::buyIAP(1);
        // The yes button is hit at x 385 and the no button at x 575, both at y 225; a new layout
        // of the box needs new numbers here.
        harness.tap(c.yes ? 385 : 575, 225);
        EXPECT_EQ(scene->getChildByTag(PurchaseConfirmLayer::kTag), nullptr);
        // Order matters: the wait lets the other thread finish its hand-over, and the frame after
        // it does the booking on this thread.
        DesktopPurchaseFlow::shared().waitForCompletions();
        harness.runFrame();
    }
    // The observer is a local object, so it is unregistered before it goes out of scope.
    PlatformAPI::setPaymentObserver(nullptr);

    EXPECT_EQ(center.getCreditCount(), credits + 50);
    EXPECT_EQ(center.getCoinsCount(), coins + 6400);
    // The request for item 1, made while each box was open, must leave no trace here.
    EXPECT_EQ(observer.booked, (std::vector<int>{2, 22, 9999}));
    EXPECT_EQ(engine::TaskQueue::shared().pending(), 0u);
    DesktopPurchaseFlow::shared().setCompletionDelay(DesktopPurchaseFlow::kDefaultDelay);
}

TEST(DesktopHostTest, WithoutAScreenAPurchaseRequestBuysNothing) {
    engine::HeadlessHarness harness;
    PlatformAPI::setHost(nullptr);
    DataCenterEx& center = *DataCenterEx::sharedCenter();
    const int64_t credits = center.getCreditCount();
    PlatformAPI::buyIAP(6);
    // Waiting and running a frame gives a wrongly started purchase time to be booked before the
    // balance is compared.
    DesktopPurchaseFlow::shared().waitForCompletions();
    harness.runFrame();
    EXPECT_EQ(center.getCreditCount(), credits);
}

TEST(DesktopHostTest, TheDeviceIdIsTheSettingElseTheMachineId) {
    DesktopPlatformHost host;
    // The order is the id that was set, then the machine id if that fallback is on, else an empty
    // string. The fallback stays on below, which shows that the set id wins.
    EXPECT_EQ(host.getImei(), "");
    host.setMachineIdentifierFallback(true);
    EXPECT_EQ(host.getImei(), DesktopPlatformHost::machineIdentifier());
    host.setDeviceIdentifier("356938035643809");
    EXPECT_EQ(host.getImei(), "356938035643809");

    std::ifstream machineId("/etc/machine-id");
    std::string expected;
    // Reading one word drops the line end. A missing or empty file skips just this last
    // comparison; the checks above have already run.
    if (!(machineId >> expected)) {
        GTEST_SKIP() << "no /etc/machine-id here";
    }
    EXPECT_EQ(DesktopPlatformHost::machineIdentifier(), expected);
}

}  // namespace
