// Feeds arbitrary replies to the configuration check's response handler: whatever the server sends
// (any status, any body), the handler must never crash, hang or read out of bounds, and must end in one
// of its two defined outcomes: the configuration taken, or the connection-error dialog with nothing
// stored. The first two input bytes choose the status, the rest is the body.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/CheckNetworkSceneLayer.h"
#include "app/ConfigReply.h"
#include "app/PlatformAPI.h"
#include "data/DataCenterEx.h"
#include "engine/backend/headless/HeadlessHarness.h"
#include "engine/core/TaskQueue.h"
#include "engine/services/HttpClient.h"
#include "engine/services/Log.h"

namespace {

// The request the layer sends when it is built never leaves the process.
class NoNetwork final : public engine::HttpTransport {
public:
    engine::HttpResponse perform(const engine::HttpRequest&, const std::atomic<bool>&) override { return {}; }
};

// Platform calls made when a configuration is taken go nowhere (a recording host would grow forever).
class SilentHost final : public PlatformHost {
public:
    void buyProduct(int) override {}
    void showRateDlg(int) override {}
    void setMultiTouchEnable(int) override {}
    void umenOnEvent(const std::string&) override {}
    void initTapjoy() override {}
    void feedback() override {}
    void clickPokerAds() override {}
    void clickSlotsAds() override {}
    void showTapjoy() override {}
    std::string getImei() override { return {}; }
};

struct Statics {
    int32_t values[9];
    static Statics read() {
        return {{DataCenterEx::currentNetworkTime, DataCenterEx::need_rate, DataCenterEx::show_tapjoy_version,
                 DataCenterEx::tapjoy_probability, DataCenterEx::show_promo_offer_id, DataCenterEx::show_ads,
                 DataCenterEx::block_percent, DataCenterEx::tapjoy_min_level, DataCenterEx::currentOpenTime}};
    }
    bool operator==(const Statics&) const = default;
};

int statusFrom(uint8_t high, uint8_t low) {
    // Mostly 200 (so the body is read), often -1, otherwise any status a server could send.
    switch (high % 4) {
        case 0:
        case 1:
            return 200;
        case 2:
            return -1;
        default:
            return 100 + ((high / 4) * 256 + low) % 500;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // One log line per bad reply is right for the game and far too slow for millions of inputs.
    engine::setLogSink([](const std::string&) {});
    static auto* harness = new engine::HeadlessHarness();
    (void)harness;
    static SilentHost host;
    PlatformAPI::setHost(&host);
    engine::HttpClient::shared().setTransport(std::make_shared<NoNetwork>());
    // The 42 loads are never finished, so the scene never moves on and every input meets a fresh check.
    CheckNetworkSceneLayer::setTextureLoader(
        [](const std::string&, engine::Ref*, CheckNetworkSceneLayer::TextureCallback) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::HttpResponse response;
    response.status = size >= 2 ? statusFrom(data[0], data[1]) : 200;
    if (size >= 2) {
        response.body.assign(reinterpret_cast<const char*>(data) + 2, size - 2);
    }

    const Statics before = Statics::read();
    {
        engine::RefPtr<CheckNetworkSceneLayer> layer = CheckNetworkSceneLayer::create();
        layer->repsonedCallBack(layer.get(), response);
        const bool received = layer->isConfigReceived();
        const bool dialog = layer->dialog()->isShowing();
        if (received == dialog) {
            __builtin_trap();  // exactly one of the two outcomes
        }
        if (received && response.status != 200) {
            __builtin_trap();
        }
        if (dialog && !(Statics::read() == before)) {
            __builtin_trap();  // a refused reply must not have stored anything
        }
        if (received && response.body.size() > kMaxConfigReplyBytes) {
            __builtin_trap();
        }
    }
    // The layer's own request comes back as a task aimed at the departed layer: it is dropped.
    while (engine::HttpClient::shared().pendingRequests() > 0) {
        engine::TaskQueue::shared().drain();
    }
    // The client keeps a log of every request for tests to read; here it would only grow.
    engine::HttpClient::shared().clearRequestLog();
    return 0;
}
