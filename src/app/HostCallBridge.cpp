#include "app/HostCallBridge.h"

#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>

#include "app/PlatformAPI.h"
#include "data/DataCenterEx.h"
#include "engine/core/TaskQueue.h"
#include "engine/services/Log.h"

namespace {

// Runs `work` on the game thread: now when already there, else at the start of the next frame.
template <typename Work>
void onGameThread(Work work) {
    engine::TaskQueue& queue = engine::TaskQueue::shared();
    if (queue.isGameThread()) {
        work();
    } else {
        queue.post(std::move(work));
    }
}

// The answer slot shared by a waiting host thread and the task that fills it; either may finish first.
struct SummaryAnswer {
    std::mutex mutex;
    std::condition_variable ready;
    std::optional<std::string> text;
};

}  // namespace

void HostCallBridge::purchaseCompleted(int index) {
    onGameThread([index] { PlatformAPI::paymentFinish(index); });
}

void HostCallBridge::freeCreditsGranted(int amount) {
    onGameThread([amount] { PlatformAPI::freeCreditFinish(amount); });
}

std::optional<std::string> HostCallBridge::playerSummary(std::chrono::milliseconds wait) {
    engine::TaskQueue& queue = engine::TaskQueue::shared();
    if (queue.isGameThread()) {
        return summaryText(*DataCenterEx::sharedCenter());
    }
    auto answer = std::make_shared<SummaryAnswer>();
    queue.post([answer] {
        std::string text = summaryText(*DataCenterEx::sharedCenter());
        {
            std::lock_guard lock(answer->mutex);
            answer->text = std::move(text);
        }
        answer->ready.notify_all();
    });
    std::unique_lock lock(answer->mutex);
    if (!answer->ready.wait_for(lock, wait, [&] { return answer->text.has_value(); })) {
        engine::log("jni:summary not answered by the game thread in time");
        return std::nullopt;
    }
    return answer->text;
}

std::string HostCallBridge::summaryText(const DataCenterEx& center) {
    const int64_t xp = center.getXpCount();
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "xp=%llu,coin=%llu,credit=%llu,level=%d,power=%llu",
                  static_cast<unsigned long long>(xp),
                  static_cast<unsigned long long>(center.getCoinsCount()),
                  static_cast<unsigned long long>(center.getCreditCount()), center.getLevel(xp) + 1,
                  static_cast<unsigned long long>(center.getPowerupCount()));
    return buffer;
}
