#include "app/DesktopPlatformHost.h"

#include <utility>

#include "engine/services/Log.h"

void DesktopPlatformHost::setDeviceIdentifier(const std::string& identifier) {
    m_identifier = identifier;
}

void DesktopPlatformHost::setPurchaseHandler(PurchaseHandler handler) {
    m_purchaseHandler = std::move(handler);
}

void DesktopPlatformHost::record(const std::string& call) {
    engine::log("desktop host: %s", call.c_str());
    m_calls.push_back(call);
}

void DesktopPlatformHost::buyProduct(int index) {
    record("buyProduct:" + std::to_string(index));
    if (m_purchaseHandler) {
        m_purchaseHandler(index);
    }
}

void DesktopPlatformHost::showRateDlg(int flag) {
    record("showRateDlg:" + std::to_string(flag));
}

void DesktopPlatformHost::setMultiTouchEnable(int on) {
    record("setMultiTouchEnable:" + std::to_string(on));
}

void DesktopPlatformHost::umenOnEvent(const std::string& eventId) {
    record("umenOnEvent:" + eventId);
}

void DesktopPlatformHost::initTapjoy() {
    record("initTapjoy");
}

void DesktopPlatformHost::feedback() {
    record("feedback");
}

void DesktopPlatformHost::clickPokerAds() {
    record("clickPokerAds");
}

void DesktopPlatformHost::clickSlotsAds() {
    record("clickSlotsAds");
}

void DesktopPlatformHost::showTapjoy() {
    record("showTapjoy");
}

std::string DesktopPlatformHost::getImei() {
    // The identifier is the save key's source: record the call, never the value.
    record("getImei");
    return m_identifier;
}
