#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// What the Java host has reported as paid for or granted (C.a, C.b) and the game thread has not booked
// yet. A report that cannot be booked at once is added here, and added durably: the file
// "pending_grants" in the data folder is synced before add() returns, so that a kill before the next
// frame loses nothing. Booking (PurchaseBooking::bookPendingGrants) takes the grants out in order; the
// settings store's "grants_booked" mark, written in the same flush as the grant, says which ones a kill
// right after booking has already booked. File layout: README.md, "Java host interface".
//
// Any thread: every operation takes the one lock.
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
    // of what a previous run booked). Later calls never return a grant twice.
    std::vector<Grant> take(uint64_t bookedMark);

    // The grants up to `sequence` are booked and durable: they leave the file. A mark from the settings
    // store above every sequence in the file also moves the file's sequence on past it.
    void forget(uint64_t sequence);

private:
    struct Entry {
        Grant grant;
        bool fromFile = false;
        bool taken = false;
        bool durable = false;
    };

    bool writeRecordLocked(const Grant& grant);
    bool rewriteLocked();

    std::mutex m_mutex;
    std::string m_folder;
    int m_fd = -1;
    bool m_opened = false;
    // The file was read (or found missing) at open: it may be written.
    bool m_usable = false;
    bool m_heldLogged = false;
    uint64_t m_lastSequence = 0;
    std::vector<Entry> m_entries;
};
