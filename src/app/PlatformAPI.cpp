#include "app/PlatformAPI.h"

#include "app/DesktopPlatformHost.h"
#include "app/HostCallBridge.h"
#include "engine/services/Log.h"
#include "store/DesktopPurchaseFlow.h"

MPaymentObserver* PlatformAPI::m_pObserver = nullptr;

namespace {

PlatformHost* g_installedHost = nullptr;

PlatformHost& defaultHost() {
    // Never destroyed: the bridge may be used while static objects are being torn down.
    static DesktopPlatformHost* host = [] {
        auto* desktop = new DesktopPlatformHost();
        // No platform store here: the game asks for a yes, then completes the purchase from another
        // thread, handed over and booked the way the phone's store callback is.
        desktop->setPurchaseHandler([](int index) { DesktopPurchaseFlow::shared().request(index); });
        desktop->setMachineIdentifierFallback(true);
        return desktop;
    }();
    return *host;
}

PlatformHost& hostFor(const char* javaMethod) {
    engine::log("jni:%s", javaMethod);
    return PlatformAPI::host();
}

}  // namespace

void PlatformAPI::setHost(PlatformHost* host) {
    g_installedHost = host;
}

PlatformHost& PlatformAPI::host() {
    return g_installedHost ? *g_installedHost : defaultHost();
}

void PlatformAPI::buyIAP(int index) {
    hostFor("buyProduct").buyProduct(index);
}

void PlatformAPI::showRateDlg(int flag) {
    hostFor("showRateDlg").showRateDlg(flag);
}

void PlatformAPI::setMultiTouchEnable(bool on) {
    hostFor("setMultiTouchEnable").setMultiTouchEnable(on ? 1 : 0);
}

void PlatformAPI::eventLog(const std::string& eventId) {
    hostFor("umenOnEvent").umenOnEvent(eventId);
}

void PlatformAPI::initTapjoy() {
    hostFor("initTapjoy").initTapjoy();
}

void PlatformAPI::feedback() {
    hostFor("feedback").feedback();
}

void PlatformAPI::onClickPokerADS() {
    hostFor("clickPokerAds").clickPokerAds();
}

void PlatformAPI::onClickSlotADS() {
    hostFor("clickSlotsAds").clickSlotsAds();
}

void PlatformAPI::onClickFreeCredit() {
    hostFor("showTapjoy").showTapjoy();
}

std::string PlatformAPI::getKey() {
    return hostFor("getImei").getImei();
}

void PlatformAPI::initUMENG() {}

void PlatformAPI::startChartboostSDK() {}

void PlatformAPI::showChartboostAds() {}

void PlatformAPI::setPaymentObserver(MPaymentObserver* observer) {
    m_pObserver = observer;
}

MPaymentObserver* PlatformAPI::getPaymentObserver() {
    return m_pObserver;
}
