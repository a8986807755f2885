#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/PlatformAPI.h"

// A platform host that does nothing and answers `imei` as the device identifier; tests override the
// calls they watch.
class SilentPlatformHost : public PlatformHost {
public:
    explicit SilentPlatformHost(std::string imei) : m_imei(std::move(imei)) {}

    void buyProduct(int) override {}
    void showRateDlg(int) override {}
    void setMultiTouchEnable(int) override {}
    void umenOnEvent(const std::string&) override {}
    void initTapjoy() override {}
    void feedback() override {}
    void clickPokerAds() override {}
    void clickSlotsAds() override {}
    void showTapjoy() override {}
    std::string getImei() override { return m_imei; }

private:
    std::string m_imei;
};

// A platform host that remembers every call as "method:argument" ("method" alone without one), in
// order (game thread only).
class RecordingPlatformHost : public SilentPlatformHost {
public:
    using SilentPlatformHost::SilentPlatformHost;

    std::vector<std::string> calls;
    // Counts exact matches, argument included: "buyProduct:1" does not count "buyProduct:11".
    int count(const std::string& call) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }

    void buyProduct(int index) override { calls.push_back("buyProduct:" + std::to_string(index)); }
    void showRateDlg(int flag) override { calls.push_back("showRateDlg:" + std::to_string(flag)); }
    // The number is recorded as passed, so on = 1 gives "setMultiTouchEnable:1".
    void setMultiTouchEnable(int on) override {
        calls.push_back("setMultiTouchEnable:" + std::to_string(on));
    }
    void umenOnEvent(const std::string& id) override { calls.push_back("umenOnEvent:" + id); }
    void initTapjoy() override { calls.push_back("initTapjoy"); }
    void feedback() override { calls.push_back("feedback"); }
    void clickPokerAds() override { calls.push_back("clickPokerAds"); }
    void clickSlotsAds() override { calls.push_back("clickSlotsAds"); }
    void showTapjoy() override { calls.push_back("showTapjoy"); }
    std::string getImei() override {
        calls.push_back("getImei");
        // Recording does not change the answer: the caller still gets the identifier given to the
        // constructor.
        return SilentPlatformHost::getImei();
    }
};
