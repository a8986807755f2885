#include "app/DesktopPlatformHost.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "app/PlatformAPI.h"
#include "data/DataCenterEx.h"
#include "engine/core/TaskQueue.h"

namespace {

class BookingObserver : public MPaymentObserver {
public:
    void onBuyItemSuccess(int index) override { booked.push_back(index); }
    void onBuyItemFailded(int) override {}
    std::vector<int> booked;
};

TEST(DesktopHostTest, TheProcessHostCompletesAPurchaseAtOnceThroughPaymentFinish) {
    engine::TaskQueue::shared().bindGameThread();
    PlatformAPI::setHost(nullptr);
    DataCenterEx& center = *DataCenterEx::sharedCenter();
    BookingObserver observer;
    PlatformAPI::setPaymentObserver(&observer);
    const int64_t credits = center.getCreditCount();
    const int64_t coins = center.getCoinsCount();

    PlatformAPI::buyIAP(2);
    PlatformAPI::buyIAP(22);
    PlatformAPI::buyIAP(9999);
    PlatformAPI::setPaymentObserver(nullptr);

    EXPECT_EQ(center.getCreditCount(), credits + 50);
    EXPECT_EQ(center.getCoinsCount(), coins + 6400);
    EXPECT_EQ(observer.booked, (std::vector<int>{2, 22, 9999}));
    EXPECT_EQ(engine::TaskQueue::shared().pending(), 0u);
}

TEST(DesktopHostTest, TheDeviceIdIsTheSettingElseTheMachineId) {
    DesktopPlatformHost host;
    EXPECT_EQ(host.getImei(), "");
    host.setMachineIdentifierFallback(true);
    EXPECT_EQ(host.getImei(), DesktopPlatformHost::machineIdentifier());
    host.setDeviceIdentifier("356938035643809");
    EXPECT_EQ(host.getImei(), "356938035643809");

    std::ifstream machineId("/etc/machine-id");
    std::string expected;
    if (!(machineId >> expected)) {
        GTEST_SKIP() << "no /etc/machine-id here";
    }
    EXPECT_EQ(DesktopPlatformHost::machineIdentifier(), expected);
}

}  // namespace
