#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

class DataCenterEx;

// The work behind the three callbacks the Java host makes (a, b and c of com.vantorek.bingo.C).
// The host may call from any thread; the player's data belongs to the game thread, so every call is
// carried out there: inline when it arrives on the game thread, otherwise handed over through the
// engine's task queue, which the director drains at the start of each frame. There is no game thread
// before the game has started (AppHost binds it once the data folder is open), so a call that comes
// that early is handed over too. A purchase or grant handed over is first made durable in the pending
// grants (PendingGrants), so that a kill before its frame loses nothing; each is booked exactly once.
class HostCallBridge {
public:
    // How long a summary request from another thread waits for the game thread's answer. The host's
    // thread must not hang on a game thread that has stopped (app in the background, game ended).
    static constexpr std::chrono::milliseconds kSummaryWait{2000};
    // At most this many handed-over grants are booked in one frame, so that a storm of reports spreads
    // over frames instead of stalling one.
    static constexpr size_t kGrantsPerFrame = 64;

    // a(index): a store purchase has completed (PlatformAPI::paymentFinish on the game thread).
    static void purchaseCompleted(int index);
    // b(amount): the host grants free credits (PlatformAPI::freeCreditFinish on the game thread).
    static void freeCreditsGranted(int amount);
    // Game thread, at the start: books every grant other threads have handed over and those a previous
    // run left (later ones follow in the frames, kGrantsPerFrame at a time).
    static void bookPendingGrants();
    // c(): the summary text, read on the game thread. From another thread it waits up to `wait` for
    // the next frame; when no frame comes in that time it gives nullopt (the host then gets null, the
    // same answer as when no JNI environment is available) and the late answer is dropped.
    static std::optional<std::string> playerSummary(std::chrono::milliseconds wait = kSummaryWait);

    // "xp=%llu,coin=%llu,credit=%llu,level=%d,power=%llu" of the player's data (at most 122 characters).
    static std::string summaryText(const DataCenterEx& center);
};
