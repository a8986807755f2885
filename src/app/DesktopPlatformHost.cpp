/*
 * Stands in for the platform by writing each request to the log and to m_calls through record().
 * Most methods do nothing more. The two exceptions are buyProduct, which passes the index on to an
 * installed handler, and getImei, which answers with the set identifier or, if allowed, one read
 * from the machine's files.
 */
#include "app/DesktopPlatformHost.h"

#include <fstream>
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
    // Recorded before the handler runs, so any host calls the handler makes appear after the
    // purchase that caused them.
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
    // An identifier that was set wins over the machine's; with the fallback off, an empty one is
    // returned as it is.
    if (m_identifier.empty() && m_machineFallback) {
        return machineIdentifier();
    }
    return m_identifier;
}

std::string DesktopPlatformHost::machineIdentifier() {
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::ifstream in(path);
        if (!in) {
            continue;
        }
        // A machine id is 32 hex digits; read a little more to see a malformed file, never a huge one.
        std::string text(64, '\0');
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        // A short file ends the read early, and gcount() drops the unused NUL padding: 32 digits
        // and a newline give 33 characters, which the cut below reduces to 32.
        text.resize(static_cast<size_t>(in.gcount()));
        const auto end = text.find_first_of(" \t\r\n");
        text = text.substr(0, end);
        if (!text.empty()) {
            return text;
        }
    }
    return {};
}
