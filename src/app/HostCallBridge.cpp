#include "app/HostCallBridge.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>

#include "app/PlatformAPI.h"
#include "data/DataCenterEx.h"
#include "engine/core/TaskQueue.h"
#include "engine/services/Log.h"
#include "engine/services/Settings.h"
#include "store/PendingGrants.h"
#include "store/PurchaseBooking.h"

namespace {

// The answer slot shared by a waiting host thread and the task that fills it; either may finish first.
struct SummaryAnswer {
    std::mutex mutex;
    std::condition_variable ready;
    std::optional<std::string> text;
};

// One booking task waits in the queue at a time, however many host threads report at once: set when it
// is posted, cleared when it starts (a report after that posts the next one).
std::atomic<bool> g_bookingQueued{false};

void queueBooking() {
    if (!g_bookingQueued.exchange(true)) {
        engine::TaskQueue::shared().post([] {
            g_bookingQueued = false;
            if (PurchaseBooking::bookPendingGrants(*DataCenterEx::sharedCenter(), PendingGrants::shared(),
                                                   PlatformAPI::getPaymentObserver(),
                                                   HostCallBridge::kGrantsPerFrame)) {
                // More than a frame's share, or booked grants waiting to leave the file: the next frame.
                queueBooking();
            }
        });
    }
}

// A grant reported on the game thread is booked at once and returns once its booking is durable. Any
// other thread (or any thread before the game has started and so has a game thread) makes it durable
// in the pending grants first and returns only then; the next frames, or the next start, book it.
template <typename Book>
void grant(PendingGrants::Kind kind, int32_t value, Book book) {
    engine::TaskQueue& queue = engine::TaskQueue::shared();
    if (queue.isGameThread()) {
        book();
        engine::Settings::shared().waitDurable();
        return;
    }
    PendingGrants::shared().add(kind, value);
    queueBooking();
}

}  // namespace

void HostCallBridge::purchaseCompleted(int index) {
    grant(PendingGrants::Kind::Purchase, index, [index] { PlatformAPI::paymentFinish(index); });
}

void HostCallBridge::freeCreditsGranted(int amount) {
    grant(PendingGrants::Kind::FreeCredits, amount, [amount] { PlatformAPI::freeCreditFinish(amount); });
}

void HostCallBridge::bookPendingGrants() {
    if (PurchaseBooking::bookPendingGrants(*DataCenterEx::sharedCenter(), PendingGrants::shared(),
                                           PlatformAPI::getPaymentObserver())) {
        queueBooking();
    }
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
