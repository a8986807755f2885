#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/PlatformAPI.h"

// The platform host off Android: no store, offer wall or ads. Calls are logged by method name and
// remembered in calls(); the device identifier is whatever setDeviceIdentifier gave (never logged).
// The process's default host (PlatformAPI::host() before another is installed) completes purchases at
// once through PlatformAPI::paymentFinish and falls back to the machine id.
class DesktopPlatformHost : public PlatformHost {
public:
    using PurchaseHandler = std::function<void(int index)>;

    // The identifier getImei returns; empty by default, which gives the all-zero save key.
    void setDeviceIdentifier(const std::string& identifier);
    // With the fallback on, an empty identifier gives machineIdentifier() instead.
    void setMachineIdentifierFallback(bool on) { m_machineFallback = on; }
    // The machine's id (/etc/machine-id, else /var/lib/dbus/machine-id), trimmed; empty without one.
    static std::string machineIdentifier();
    // What a store purchase does here; without a handler the request is only logged.
    // The application routes it to PlatformAPI::paymentFinish so purchases complete at once.
    void setPurchaseHandler(PurchaseHandler handler);

    // Every call made so far, as "<method>" or "<method>:<argument>" (getImei's answer is not recorded).
    const std::vector<std::string>& calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }

    void buyProduct(int index) override;
    void showRateDlg(int flag) override;
    void setMultiTouchEnable(int on) override;
    void umenOnEvent(const std::string& eventId) override;
    void initTapjoy() override;
    void feedback() override;
    void clickPokerAds() override;
    void clickSlotsAds() override;
    void showTapjoy() override;
    std::string getImei() override;

private:
    void record(const std::string& call);

    std::string m_identifier;
    bool m_machineFallback = false;
    PurchaseHandler m_purchaseHandler;
    std::vector<std::string> m_calls;
};
