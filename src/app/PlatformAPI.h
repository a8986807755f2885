#pragma once

#include <string>

// How purchase results reach the user interface (the title bar implements it).
class MPaymentObserver {
public:
    // A purchase or a reward has been booked; index is the purchase index, or -1 for a booking without one.
    virtual void onBuyItemSuccess(int index) = 0;
    // Kept for the host's interface; nothing native calls it.
    virtual void onBuyItemFailded(int index) = 0;
    // Kept for the host's interface; nothing native calls it.
    virtual void onFreeCoinsFinish(int /*amount*/) {}
    // Declared last, so that the three operations keep their slot order.
    virtual ~MPaymentObserver() = default;
};

// The platform side of the bridge: one operation per static Java method of com/vantorek/bingo/U.
// Android installs a JNI host; the desktop build and the tests use DesktopPlatformHost or their own.
// A host logs its own lookup and completion lines; PlatformAPI logs "jni:<method>" before each call.
class PlatformHost {
public:
    virtual ~PlatformHost() = default;

    virtual void buyProduct(int index) = 0;
    virtual void showRateDlg(int flag) = 0;
    virtual void setMultiTouchEnable(int on) = 0;
    virtual void umenOnEvent(const std::string& eventId) = 0;
    virtual void initTapjoy() = 0;
    virtual void feedback() = 0;
    virtual void clickPokerAds() = 0;
    virtual void clickSlotsAds() = 0;
    virtual void showTapjoy() = 0;
    // The device identifier; empty when the host has none.
    virtual std::string getImei() = 0;
};

// The game's only door to the platform. Every call forwards to the installed host
// (the process's DesktopPlatformHost until setHost installs another). Game thread only.
class PlatformAPI {
public:
    static void buyIAP(int index);
    static void showRateDlg(int flag);
    static void setMultiTouchEnable(bool on);
    static void eventLog(const std::string& eventId);
    static void initTapjoy();
    static void feedback();
    static void onClickPokerADS();
    static void onClickSlotADS();
    static void onClickFreeCredit();
    static std::string getKey();

    // Analytics and the ad service start on the host's side; these stay as no-ops.
    static void initUMENG();
    static void startChartboostSDK();
    static void showChartboostAds();

    static void setPaymentObserver(MPaymentObserver* observer);
    static MPaymentObserver* getPaymentObserver();

    // Purchase completion and free credits reported by the host. Defined with the purchase booking
    // (src/store).
    static void paymentFinish(int index);
    static void freeCreditFinish(int amount);

    // Installs the platform host (not owned); nullptr returns to the process's desktop host.
    static void setHost(PlatformHost* host);
    static PlatformHost& host();

    static MPaymentObserver* m_pObserver;
};
