/*
 * Puts a yes/no box on the running scene and, after yes, reports the purchase index through
 * HostCallBridge from a worker thread that first sleeps for the set delay. The workers collect in
 * one list under a mutex until waitForCompletions joins them.
 */
#include "store/DesktopPurchaseFlow.h"

#include "app/HostCallBridge.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/services/Log.h"
#include "store/PurchaseConfirmLayer.h"

DesktopPurchaseFlow& DesktopPurchaseFlow::shared() {
    // Never destroyed, like the platform host that owns the flow's requests.
    static auto* flow = new DesktopPurchaseFlow();
    return *flow;
}

void DesktopPurchaseFlow::request(int index) {
    engine::Scene* scene = engine::Director::getInstance()->runningScene();
    if (scene == nullptr) {
        engine::log("desktop purchase %d: no screen to confirm it on, nothing bought", index);
        return;
    }
    if (scene->getChildByTag(PurchaseConfirmLayer::kTag) != nullptr) {
        engine::log("desktop purchase %d: another purchase is waiting for its answer", index);
        return;
    }
    auto box = PurchaseConfirmLayer::create(index, [this, index] { complete(index); });
    scene->addChild(box.get(), PurchaseConfirmLayer::kZOrder, PurchaseConfirmLayer::kTag);
}

void DesktopPurchaseFlow::complete(int index) {
    engine::log("desktop purchase %d: confirmed, completing", index);
    std::lock_guard<std::mutex> lock(m_mutex);
    // The delay is copied into the worker, so a later setCompletionDelay does not change
    // completions already started.
    m_workers.emplace_back([index, delay = m_delay] {
        std::this_thread::sleep_for(delay);
        HostCallBridge::purchaseCompleted(index);
    });
}

void DesktopPurchaseFlow::waitForCompletions() {
    // The list is swapped out under the lock but joined outside it, so complete() never waits for
    // a join; a worker added meanwhile is left for the next call.
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        workers.swap(m_workers);
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
}
