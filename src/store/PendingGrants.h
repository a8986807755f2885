#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// What the Java host has reported as paid for or granted (C.a, C.b) and the game thread has not booked
// yet. A report that cannot be booked at once is added here, and added durably: the file
// "pending_grants" in the data folder is synced before add() returns, so that a kill before the next
// frame loses nothing. Booking (PurchaseBooking::bookPendingGrants) takes the grants out in order; the
// settings store's "grants_booked" mark, written in the same flush as the grant, says which ones a kill
// right after booking has already booked. File layout: README.md, "Java host interface".
//
// Any thread. The lock guards the grants and the file's handle and is held for a write() at most, never
// across a sync: an add() writes its record, then waits for a sync that covers it, and the adds that
// arrive together share one (the first waiter syncs for all of them: group commit). A rewrite of the
// file writes and syncs its new copy without the lock and takes it only to switch files.
class PendingGrants {
public:
    static constexpr const char* kFileName = "pending_grants";

    enum class Kind : uint32_t { Purchase = 1, FreeCredits = 2 };

    struct Grant {
        uint64_t sequence = 0;  // gives the order; grows for the life of the data folder
        Kind kind = Kind::Purchase;
        int32_t value = 0;  // the purchase index or the amount
    };

    // The process's record (its file is opened by AppHost::setDataFolder).
    static PendingGrants& shared();

    PendingGrants() = default;
    ~PendingGrants();
    PendingGrants(const PendingGrants&) = delete;
    PendingGrants& operator=(const PendingGrants&) = delete;

    // Reads (or creates) the file in `folder` and writes to it the grants added before. A damaged file
    // is repaired: intact records are kept, the rest is dropped with one log line. False when the file
    // cannot be used; grants are then kept in memory only. Only the first call opens a file.
    bool open(const std::string& folder);

    // Adds a grant. True once it is durable; false when it is in memory only (no file open yet, or the
    // write failed), in which case it is still booked in this process.
    bool add(Kind kind, int32_t value);

    // The grants to book now, in order, marking them as taken: those added in this process and not yet
    // taken, and those read from the file whose sequence is above `bookedMark` (the settings store's mark
    // of what a previous run booked), at most `limit` of them. Later calls never return a grant twice.
    std::vector<Grant> take(uint64_t bookedMark, size_t limit = SIZE_MAX);
    // Whether grants are waiting to be taken.
    bool hasUntaken();

    // The grants up to `sequence` are booked and durable: they leave the file. A mark from the settings
    // store above every sequence in the file also moves the file's sequence on past it.
    void forget(uint64_t sequence);

    // The grants up to `sequence` are booked in the settings flush numbered `flush`: forgetBooked() lets
    // them leave the file once that flush is durable (a power cut before then keeps them for the next
    // start). Game thread.
    void forgetOnceDurable(uint64_t sequence, uint64_t flush);
    // Forgets what forgetOnceDurable() left waiting when `durableFlushes` covers its flush; the file is
    // rewritten on a thread of its own (its syncs never hold up a frame). Returns true while something
    // is still waiting.
    bool forgetBooked(uint64_t durableFlushes);
    // Waits until a rewrite handed to that thread is done.
    void waitForRewrite();

    // The number of syncs add() has made (tests and benchmarks count how many adds shared each).
    uint64_t syncs();

private:
    struct Entry {
        Grant grant;
        bool fromFile = false;
        bool taken = false;
        bool inFile = false;
    };
    struct File;

    // Writes the record with the lock held; 0 when it failed, otherwise the write's ticket.
    uint64_t writeRecordLocked(const Grant& grant);
    // Waits (the lock released while syncing) until the write with `ticket` is synced; false when the
    // sync failed.
    bool waitSyncedLocked(std::unique_lock<std::mutex>& lock, uint64_t ticket);
    // Writes the whole file anew (a temporary file, synced, renamed over it, the folder synced), the
    // lock released while it syncs. True when every grant it holds is durable.
    bool rewrite(std::unique_lock<std::mutex>& lock);
    // Drops the booked grants up to `sequence` (the lock held); true when any of them is in the file.
    bool eraseBooked(uint64_t sequence);
    // The same for the first open, when no other thread can use the file yet.
    bool rewriteAtOpenLocked();
    std::string contentsLocked() const;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_folder;
    std::shared_ptr<File> m_file;
    bool m_opened = false;
    // The file was read (or found missing) at open: it may be written.
    bool m_usable = false;
    bool m_heldLogged = false;
    uint64_t m_lastSequence = 0;
    std::vector<Entry> m_entries;

    // Group commit: tickets count the records written; those up to m_syncedTicket are synced.
    uint64_t m_writtenTicket = 0;
    uint64_t m_syncedTicket = 0;
    uint64_t m_failedTicket = 0;  // the writes up to this one were lost with a failed sync
    bool m_syncing = false;
    uint64_t m_syncs = 0;
    // A rewrite is writing its copy; the records written meanwhile are also kept here for it.
    bool m_rewriting = false;
    std::string m_rewriteTail;
    // Bumped by each switch of files: a sync of the previous file does not cover the new one.
    uint64_t m_fileVersion = 0;
    bool m_folderSyncPending = false;

    uint64_t m_forgetSequence = 0;
    uint64_t m_forgetAfterFlush = 0;

    // The thread that rewrites the file for forgetBooked(); one at a time.
    std::thread m_rewriter;
    bool m_rewriterRunning = false;
};
