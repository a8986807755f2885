#pragma once

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

// How the desktop build completes a real-money purchase: the confirmation box over the running scene,
// then, on yes, the completion a moment later from another thread, through the same hand-over to the
// game thread as the phone's store callback (C.a). No money is involved.
class DesktopPurchaseFlow {
public:
    static constexpr std::chrono::milliseconds kDefaultDelay{400};

    static DesktopPurchaseFlow& shared();

    // Game thread: asks the player (nothing happens without a running scene, one log line).
    void request(int index);
    // How long the completion waits after yes (tests set 0).
    void setCompletionDelay(std::chrono::milliseconds delay) { m_delay = delay; }
    // Waits for every completion started so far to have been handed over.
    void waitForCompletions();

private:
    void complete(int index);

    std::chrono::milliseconds m_delay = kDefaultDelay;
    std::mutex m_mutex;
    std::vector<std::thread> m_workers;
};
