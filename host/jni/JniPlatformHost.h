#pragma once

#include "JniSupport.h"
#include "app/PlatformAPI.h"

// The platform host inside the Android app: each operation calls the static Java method of the same
// name on com/vantorek/bingo/U. A method the class does not have is skipped after one log line.
class JniPlatformHost : public PlatformHost {
public:
    static constexpr const char* kHostClass = bingojni::kHostClassName;

    // The process's instance (JNI_OnLoad installs it as PlatformAPI's host).
    static JniPlatformHost& shared();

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
};
